// The machine seam on the host: every operation goes to the simulated PC.
#include "platform/host/simulated_pc.h"
#include "platform/keyboard_buffer.h"
#include "platform/machine.h"

#include <string>

namespace platform {

namespace {

constexpr uint8_t dosInterrupt = 0x21;
constexpr uint8_t keyboardServiceInterrupt = 0x16;
constexpr uint8_t videoServiceInterrupt = 0x10;

// Every operation of the seam is called from C++ code, which on a real CPU
// would just have addressed its stack through ESP.
host::SimulatedPc& pc() {
    host::SimulatedPc& machine = host::SimulatedPc::instance();
    if (machine.stackPointerHigh() != 0)
        throw host::MachineFault("C++ code ran with the upper half of ESP set: its next stack access passes "
                                 "the 64 KiB limit and faults on a real CPU");
    if (machine.directionFlag())
        throw host::MachineFault("C++ code ran with the direction flag set: its string instructions run backwards");
    return machine;
}

// What the DOS side's call stub does when the callee returns.
void afterForeignCode() { host::SimulatedPc::instance().clearForeignProcessorState(); }

// Foreign code and the idle wait run on the stack an interrupt entry
// interrupted, as on DOS, and come back to the entry's stack with
// interrupts disabled; outside an entry they run where the caller is.
// The flags such a call pushes carry the interrupt flag of the frame.
template <typename Call>
void offEntryStack(const Registers* frame, Call call) {
    host::SimulatedPc& machine = pc();
    const bool fromEntry = machine.onEntryStack();
    {
        host::EntryStackScope scope(machine, false);
        if (fromEntry && frame) machine.setInterruptFlag((frame->flags & interruptFlag) != 0);
        call(machine);
    }
    if (fromEntry) machine.setInterruptFlag(false);
}

}  // namespace

uint8_t readFarByte(uint16_t segment, uint16_t offset) { return pc().readByte(segment, offset); }
uint16_t readFarWord(uint16_t segment, uint16_t offset) { return pc().readWord(segment, offset); }
void writeFarByte(uint16_t segment, uint16_t offset, uint8_t value) {
    pc().writeByte(segment, offset, value);
    pc().programWrote(segment, offset);
}
void writeFarWord(uint16_t segment, uint16_t offset, uint16_t value) {
    pc().writeWord(segment, offset, value);
    pc().programWrote(segment, offset);
}

void copyFromFar(void* target, uint16_t segment, uint16_t offset, uint16_t count) {
    uint8_t* bytes = static_cast<uint8_t*>(target);
    for (uint16_t index = 0; index < count; ++index) {
        bytes[index] = pc().readByte(segment, static_cast<uint16_t>(offset + index));
    }
}

void copyToFar(uint16_t segment, uint16_t offset, const void* source, uint16_t count) {
    const uint8_t* bytes = static_cast<const uint8_t*>(source);
    for (uint16_t index = 0; index < count; ++index) {
        pc().writeByte(segment, static_cast<uint16_t>(offset + index), bytes[index]);
        pc().programWrote(segment, static_cast<uint16_t>(offset + index));
    }
}

bool findKeyRecord(uint16_t segment, uint16_t& at, uint16_t limit, uint16_t key) {
    constexpr uint32_t headerBytes = 5;
    host::SimulatedPc& machine = pc();
    for (;;) {
        const uint16_t found = machine.readWord(segment, at);
        const uint32_t end = at + headerBytes + 2u * machine.readWord(segment, static_cast<uint16_t>(at + 3));
        if (found == 0 || end > 0xFFFF || end > limit) return false;
        if (found == key) return true;
        at = static_cast<uint16_t>(end);
    }
}

uint16_t takeKeyboardBuffer(uint16_t* keys, uint16_t count, bool refill) {
    constexpr uint16_t biosData = 0x40, head = 0x1A, tail = 0x1C, breakFlag = 0x71, firstSlot = 0x80, slotsEnd = 0x82;
    host::SimulatedPc& machine = pc();
    uint16_t slot = machine.readWord(biosData, head);
    bool breakWord = (machine.readByte(biosData, breakFlag) & 0x80) && slot != machine.readWord(biosData, tail) &&
                     machine.readWord(biosData, slot) == 0;
    for (; breakWord; breakWord = false) {
        slot = static_cast<uint16_t>(slot + 2);
        if (slot >= machine.readWord(biosData, slotsEnd)) slot = machine.readWord(biosData, firstSlot);
    }
    for (; slot != machine.readWord(biosData, tail) && count < keyboardBufferRoom; ++count) {
        keys[count] = machine.readWord(biosData, slot);
        slot = static_cast<uint16_t>(slot + 2);
        if (slot >= machine.readWord(biosData, slotsEnd)) slot = machine.readWord(biosData, firstSlot);
    }
    machine.writeWord(biosData, head, slot);
    if (refill) {
        slot = machine.readWord(biosData, firstSlot);
        machine.writeWord(biosData, head, slot);
        const uint16_t holds = static_cast<uint16_t>((machine.readWord(biosData, slotsEnd) - slot) / 2 - 1);
        for (uint16_t index = 0; index < count && index < holds; ++index, slot = static_cast<uint16_t>(slot + 2))
            machine.writeWord(biosData, slot, keys[index]);
        machine.writeWord(biosData, tail, slot);
        machine.writeByte(biosData, breakFlag, 0);
    }
    return count;
}

uint16_t dataSegment() { return host::programDataSegment; }
uint16_t nearOffset(const void* pointer) { return pc().nearOffset(pointer); }

void callInterrupt(uint8_t number, Registers& registers) {
    offEntryStack(&registers, [&](host::SimulatedPc& machine) { machine.callInterrupt(number, registers); });
    afterForeignCode();
}

void callVector(FarPointer vector, Registers& registers) {
    offEntryStack(&registers, [&](host::SimulatedPc& machine) { machine.callVector(vector, registers); });
    afterForeignCode();
}

// The same INT 21h as the DOS side's stub, on the simulated DOS: the block
// in, what DOS left back into it.
DosCallRegisters dosCallRegisters = {};

namespace {

// The DOS side's lean stubs issue their INT on the stack they run on.
void requireOffEntryStack(const char* call) {
    if (pc().onEntryStack())
        throw host::MachineFault(std::string(call) + " from an interrupt entry's own stack: the service saves the "
                                 "caller's registers there and enables interrupts");
}

}  // namespace

bool dosCall(uint16_t ax) {
    requireOffEntryStack("INT 21h");
    DosCallRegisters& block = dosCallRegisters;
    Registers registers = {};
    registers.ax = ax;
    registers.bx = block.bx;
    registers.cx = block.cx;
    registers.dx = block.dx;
    registers.ds = block.ds;
    registers.es = block.es;
    pc().callInterrupt(dosInterrupt, registers);
    afterForeignCode();
    block.ax = registers.ax;
    block.bx = registers.bx;
    block.cx = registers.cx;
    block.dx = registers.dx;
    block.es = registers.es;
    block.di = registers.di;
    return (registers.flags & carryFlag) == 0;
}

uint32_t callKeyboardService(uint16_t ax) {
    requireOffEntryStack("INT 16h");
    Registers registers = {};
    registers.ax = ax;
    registers.ds = registers.es = dataSegment();
    pc().callInterrupt(keyboardServiceInterrupt, registers);
    afterForeignCode();
    return (static_cast<uint32_t>(registers.flags) << 16) | registers.ax;
}

uint32_t callVideoService(uint16_t ax, uint16_t bx) {
    requireOffEntryStack("INT 10h");
    Registers registers = {};
    registers.ax = ax;
    registers.bx = bx;
    registers.ds = registers.es = dataSegment();
    pc().callInterrupt(videoServiceInterrupt, registers);
    afterForeignCode();
    return (static_cast<uint32_t>(registers.dx) << 16) | registers.ax;
}

uint8_t readPort(uint16_t port) { return pc().readPort(port); }
void writePort(uint16_t port, uint8_t value) { pc().writePort(port, value); }

void disableInterrupts() { pc().setInterruptFlag(false); }
void enableInterrupts() {
    host::SimulatedPc& machine = pc();
    if (machine.onEntryStack())
        throw host::MachineFault("interrupts enabled on an interrupt entry's own stack: the handlers of what "
                                 "comes in (the BIOS, drivers, older resident programs) would run there");
    machine.setInterruptFlag(true);
}

void idleWait() {
    offEntryStack(nullptr, [](host::SimulatedPc& machine) { machine.waitForInterrupt(); });
}

FarPointer getVector(uint8_t number) { return pc().vector(number); }
void setVector(uint8_t number, FarPointer handler) { pc().setVector(number, handler); }
FarPointer readVectorTable(uint8_t number) { return pc().vector(number); }
void writeVectorTable(uint8_t number, FarPointer handler) { pc().setVector(number, handler); }

}  // namespace platform
