// Stand-ins for other people's resident programs on INT 09h, written for
// the tests: what a keyboard driver that takes its time and a program that
// eats keys do to the handlers around them.
#include "platform/host/bios_data_area.h"
#include "platform/host/simulated_pc.h"

namespace host {

void SimulatedPc::hookSlowKeyboardHandler(int ticks) {
    const FarPointer previous = vector(0x09);
    setVector(0x09, addNativeHandler([this, previous, ticks](Registers& registers) {
        // sti, then work for a while: ticks come in, keys typed meanwhile
        // wait until the BIOS has acknowledged the keyboard.
        interruptFlag_ = true;
        passTicks(ticks);
        // pushf; call far: the flags pushed carry the interrupt flag it
        // enabled, so the previous handler's IRET enables interrupts here.
        Registers chained = registers;
        callVector(previous, chained);
    }));
}

void SimulatedPc::hookEarlyAcknowledgingKeyboardHandler() {
    const FarPointer previous = vector(0x09);
    setVector(0x09, addNativeHandler([this, previous](Registers& registers) {
        writePort(0x20, 0x20);
        Registers chained = registers;
        callVector(previous, chained);
    }));
}

void SimulatedPc::hookKeyEater(uint16_t eaten) {
    const FarPointer previous = vector(0x09);
    setVector(0x09, addNativeHandler([this, previous, eaten](Registers& registers) {
        Registers chained = registers;
        callVector(previous, chained);
        const uint16_t head = readWord(bda::segment, bda::bufferHead);
        if (head == readWord(bda::segment, bda::bufferTail) || readWord(bda::segment, head) != eaten) return;
        uint16_t next = static_cast<uint16_t>(head + 2);
        if (next >= readWord(bda::segment, bda::bufferEnd)) next = readWord(bda::segment, bda::bufferStart);
        writeWord(bda::segment, bda::bufferHead, next);
        ++eatenKeyCount_;
    }));
}

}  // namespace host
