// The program's PSP on the host: the simulated DOS's current process, asked
// of it as a program would (INT 21h 62h). Needs a simulated DOS installed.
#include "platform/host/simulated_pc.h"
#include "platform/program_image.h"
#include "platform/program_name.h"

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

// In this file, which every engine link pulls in for the PSP, rather than
// in one of its own that a static link could leave out. The same walk as
// the DOS side's string instructions, through the simulated PC's memory.
namespace platform {

namespace {

constexpr uint16_t nameLength = 8, blockName = 8, environmentOffset = 0x2C, environmentLimit = 0x8000;

// The running program's name: upper case, zeros behind it.
void runningName(uint16_t psp, uint8_t source, uint8_t* name) {
    for (uint16_t i = 0; i < nameLength; ++i) name[i] = 0;
    uint16_t segment = static_cast<uint16_t>(psp - 1);
    uint16_t at = blockName;
    if (source == NoProgramName) return;
    if (source == PathProgramName) {
        segment = readFarWord(psp, environmentOffset);
        at = 0;
        while (!(readFarByte(segment, at) == 0 && readFarByte(segment, static_cast<uint16_t>(at + 1)) == 0))
            if (++at >= environmentLimit) return;
        if (readFarWord(segment, static_cast<uint16_t>(at + 2)) == 0) return;
        at = static_cast<uint16_t>(at + 4);
        uint16_t start = at;
        for (uint8_t c; at < environmentLimit && (c = readFarByte(segment, at)) != 0; ++at)
            if (c == '\\') start = static_cast<uint16_t>(at + 1);
        at = start;
    }
    for (uint16_t i = 0; i < nameLength; ++i) {
        uint8_t c = readFarByte(segment, static_cast<uint16_t>(at + i));
        if (c == '.' || c <= ' ') return;
        name[i] = c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - ('a' - 'A')) : c;
    }
}

}  // namespace

uint8_t programNameSource = NoProgramName;
FarPointer currentProcessWord = {0, 0};

uint16_t leadingProgramWords(uint16_t storeSegment, uint16_t header, uint16_t psp) {
    constexpr uint8_t programEvent = 0xF1;
    uint8_t name[nameLength + 1] = {};
    if (psp == 0) psp = readFarWord(currentProcessWord.segment, currentProcessWord.offset);
    runningName(psp, programNameSource, name);
    uint16_t count = readFarWord(storeSegment, static_cast<uint16_t>(header + 3));
    uint16_t at = static_cast<uint16_t>(header + 5);
    uint16_t words = 0, flags = 0;
    while (count > 0 && readFarByte(storeSegment, static_cast<uint16_t>(at + 1)) == programEvent) {
        if (words == 0) flags = foreignMacro;
        uint8_t length = readFarByte(storeSegment, at);
        bool same = name[0] != 0 && length >= 1 && length <= nameLength && (length == nameLength || name[length] == 0);
        for (uint8_t i = 0; same && i < length; ++i)
            same = readFarByte(storeSegment, static_cast<uint16_t>(at + 2 + i)) == name[i];
        if (same) flags = 0;
        uint16_t taken = static_cast<uint16_t>(1 + (length + 1) / 2);
        if (taken > count) taken = count;
        words = static_cast<uint16_t>(words + taken);
        count = static_cast<uint16_t>(count - taken);
        at = static_cast<uint16_t>(at + 2 * taken);
    }
    return static_cast<uint16_t>(words | flags);
}

}  // namespace platform
