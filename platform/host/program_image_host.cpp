// The program's PSP on the host: the simulated DOS's current process, asked
// of it as a program would (INT 21h 62h). Needs a simulated DOS installed.
#include "platform/host/simulated_pc.h"
#include "platform/program_image.h"

namespace platform {

uint16_t programPrefixSegment() {
    constexpr uint8_t getPspFunction = 0x62;
    Registers registers = {};
    registers.ax = makeWord(getPspFunction, 0);
    host::SimulatedPc::instance().callInterrupt(0x21, registers);
    return registers.bx;
}

uint16_t imageParagraphs() {
    constexpr uint16_t blockSizeOffset = 3;  // in the memory control block
    return host::SimulatedPc::instance().readWord(static_cast<uint16_t>(programPrefixSegment() - 1), blockSizeOffset);
}

uint16_t residentParagraphs() {
    uint16_t image = imageParagraphs();
    return static_cast<uint16_t>(image - image / 4);
}

}  // namespace platform

namespace platform {

bool sameProgramAt(uint16_t segment) { return segment == dataSegment(); }

}  // namespace platform
