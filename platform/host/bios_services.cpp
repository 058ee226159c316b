// The smaller BIOS services: print screen (INT 05h), the disk (INT 13h),
// which a test can make take time, equipment and memory size, and the
// vectors whose BIOS handler only returns (1Bh, 1Ch, 28h).
#include "platform/host/bios_data_area.h"
#include "platform/host/simulated_pc.h"

namespace host {

namespace {

constexpr uint8_t printing = 1;
constexpr uint8_t printDone = 0;
constexpr uint8_t printFailed = 0xFF;
constexpr uint8_t unsupportedFunction = 0x86;

}  // namespace

void SimulatedPc::printScreenService(Registers&) {
    // A print screen already running is not started again.
    if (readByte(bda::printScreenSegment, 0) == printing) return;
    writeByte(bda::printScreenSegment, 0, printing);
    ++printScreenCount_;
    passTicks(printScreenTicks_);
    writeByte(bda::printScreenSegment, 0, printerFailing_ ? printFailed : printDone);
}

void SimulatedPc::diskService(Registers& registers) {
    ++diskCallCount_;
    passTicks(diskCallTicks_);
    // Success: AH = 0, carry clear; the BIOS returns with interrupts enabled.
    registers.ax = platform::lowByte(registers.ax);
    registers.flags = static_cast<uint16_t>((registers.flags & ~platform::carryFlag) | platform::interruptFlag);
}

void SimulatedPc::installBios() {
    installPlaceholderVectors();
    installBiosVector(0x05, 0, [this](Registers& r) { printScreenService(r); });
    installBiosVector(0x08, 1, [this](Registers& r) { timerInterrupt(r); });
    installBiosVector(0x09, 2, [this](Registers& r) { keyboardInterrupt(r); });
    installBiosVector(0x10, 3, [this](Registers& r) { videoService(r); });
    installBiosVector(0x11, 4, [this](Registers& r) { r.ax = readWord(bda::segment, bda::equipment); });
    installBiosVector(0x12, 5, [this](Registers& r) { r.ax = readWord(bda::segment, bda::memorySize); });
    installBiosVector(0x13, 6, [this](Registers& r) { diskService(r); });
    installBiosVector(0x15, 7, [](Registers& r) {
        r.ax = platform::makeWord(unsupportedFunction, platform::lowByte(r.ax));
        r.flags = static_cast<uint16_t>(r.flags | platform::carryFlag);
    });
    installBiosVector(0x16, 8, [this](Registers& r) { keyboardService(r); });
    installBiosVector(0x1A, 9, [this](Registers& r) { timeOfDayService(r); });
    installBiosVector(0x1B, 10, [](Registers&) {});  // Ctrl+Break: nobody listens yet
    installBiosVector(0x1C, 11, [](Registers&) {});  // user timer tick
    installBiosVector(0x28, 12, [](Registers&) {});  // DOS idle
}

void SimulatedPc::initialiseBiosDataArea() {
    writeWord(bda::segment, bda::printerPorts, 0x0378);
    writeWord(bda::segment, bda::equipment, 0x0021);  // a diskette drive, 80x25 colour
    writeWord(bda::segment, bda::memorySize, 640);
    writeWord(bda::segment, bda::bufferHead, bda::bufferFirstSlot);
    writeWord(bda::segment, bda::bufferTail, bda::bufferFirstSlot);
    writeWord(bda::segment, bda::bufferStart, bda::bufferFirstSlot);
    writeWord(bda::segment, bda::bufferEnd, bda::bufferPastEnd);
    writeByte(bda::segment, bda::modeControl, 0x29);
    writeByte(bda::segment, bda::keyboardStatus3, bda::enhancedKeyboard);
    writeByte(bda::printScreenSegment, 0, printDone);
}

}  // namespace host
