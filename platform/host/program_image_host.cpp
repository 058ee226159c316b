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

void moveDownAndKeep(uint16_t target, uint16_t source, uint16_t paragraphs, uint16_t& segmentWord,
                     uint16_t keepParagraphs) {
    host::SimulatedPc& pc = host::SimulatedPc::instance();
    constexpr uint32_t paragraphBytes = 16;
    pc.setInterruptFlag(false);
    for (uint32_t at = 0; at < uint32_t{paragraphs} * paragraphBytes; ++at) {
        const uint32_t from = uint32_t{source} * paragraphBytes + at;
        const uint32_t to = uint32_t{target} * paragraphBytes + at;
        pc.writeByte(static_cast<uint16_t>(to >> 4), static_cast<uint16_t>(to & 15),
                     pc.readByte(static_cast<uint16_t>(from >> 4), static_cast<uint16_t>(from & 15)));
    }
    segmentWord = target;
    pc.setInterruptFlag(true);
    Registers keep = {};
    keep.ax = 0x3100;
    keep.dx = keepParagraphs;
    pc.callInterrupt(0x21, keep);
    throw host::MachineFault("the keep call came back");
}

uint16_t residentParagraphs() {
    uint16_t image = imageParagraphs();
    return static_cast<uint16_t>(image - image / 4);
}

}  // namespace platform

namespace platform {

bool sameProgramAt(uint16_t segment) { return segment == dataSegment(); }

}  // namespace platform
