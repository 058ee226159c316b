#include "runner/child_program.h"

#include "common/text.h"
#include "engine/dos_calls.h"
#include "engine/popup_dos_state.h"
#include "platform/program_image.h"
#include "runner/program_search.h"

namespace {

constexpr uint8_t dosInterrupt = 0x21;
constexpr uint8_t parseNameFunction = 0x29;  // AL 1: skip leading separators
constexpr uint8_t skipLeadingSeparators = 0x01;
constexpr uint8_t executeFunction = 0x4B;    // AL 0: load and execute
constexpr uint8_t exitCodeFunction = 0x4D;
constexpr uint16_t environmentSegmentOffset = 0x2C;  // in the PSP
constexpr uint16_t commandTailOffset = 0x80;         // in the PSP
// The PSP holds the tail at 80h: a length byte, at most 126 characters and
// the CR behind them.
constexpr uint16_t longestTail = 126;
constexpr char tailEnd = '\r';
// An unopened FCB: drive, name and extension, then the fields DOS fills.
constexpr uint16_t fcbBytes = 37;

// Static, not on the stack: the start-up's stack below engineStack is only
// 128 bytes, for the frames of this call.
char ownTail[1 + longestTail + 1];
char programPath[programPathBytes];
char commandTail[1 + longestTail + 1];
uint8_t firstFcb[fcbBytes];
uint8_t secondFcb[fcbBytes];
ExecParameterBlock execBlock;

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Where the word starting at or after at ends, split as the start-up splits
// the tail into arguments: blanks and tabs separate, double quotes group.
uint16_t skipWord(uint16_t at, uint16_t length) {
    while (at < length && isBlank(ownTail[1 + at])) ++at;
    bool quoted = false;
    for (; at < length; ++at) {
        char c = ownTail[1 + at];
        if (!quoted && isBlank(c)) break;
        if (c == '"') quoted = !quoted;
    }
    return at;
}

// The child's tail: our own after the program's name, as it stands. Not
// inlined, nor is parseFcbs: their frames must be gone before the EXEC
// call, whose frames stay in place below the popup's stack top.
__attribute__((noinline)) void buildCommandTail(uint16_t wordsBefore) {
    uint16_t length = 0;
    while (length < static_cast<uint8_t>(ownTail[0]) && length < longestTail && ownTail[1 + length] != tailEnd)
        ++length;
    uint16_t at = 0;
    for (uint16_t word = 0; word <= wordsBefore; ++word) at = skipWord(at, length);
    uint16_t count = static_cast<uint16_t>(length - at);
    for (uint16_t i = 0; i < count; ++i) commandTail[1 + i] = ownTail[1 + at + i];
    commandTail[0] = static_cast<char>(count);
    commandTail[1 + count] = tailEnd;
}

// INT 21h 29h into fcb from the tail at offset from; returns where DOS
// stopped, for the next name.
uint16_t parseFcb(uint16_t from, uint8_t* fcb) {
    platform::Registers registers = {};
    registers.ax = platform::makeWord(parseNameFunction, skipLeadingSeparators);
    registers.ds = registers.es = platform::dataSegment();
    registers.si = from;
    registers.di = platform::nearOffset(fcb);
    platform::callInterrupt(dosInterrupt, registers);
    return registers.si;
}

// The two FCBs from the child's first two names, as a shell fills them.
__attribute__((noinline)) void parseFcbs() {
    for (uint16_t i = 0; i < fcbBytes; ++i) firstFcb[i] = secondFcb[i] = 0;
    uint16_t next = parseFcb(platform::nearOffset(commandTail + 1), firstFcb);
    parseFcb(next, secondFcb);
}

}  // namespace

void keepOwnCommandTail() {
    platform::copyFromFar(ownTail, platform::programPrefixSegment(), commandTailOffset, sizeof ownTail);
}

bool prepareChildProgram(const char* name, uint16_t wordsBefore) {
    uint16_t psp = platform::programPrefixSegment();
    if (!findProgram(name, platform::readFarWord(psp, environmentSegmentOffset), programPath)) return false;
    buildCommandTail(wordsBefore);
    parseFcbs();
    return true;
}

bool runChildProgram(platform::FarPointer* inherited, uint8_t& exitCode) {
    platform::FarPointer tail = farAddress(commandTail);
    platform::FarPointer fcb1 = farAddress(firstFcb);
    platform::FarPointer fcb2 = farAddress(secondFcb);
    execBlock.environmentSegment = 0;
    execBlock.commandTailOffset = tail.offset;
    execBlock.commandTailSegment = tail.segment;
    execBlock.firstFcbOffset = fcb1.offset;
    execBlock.firstFcbSegment = fcb1.segment;
    execBlock.secondFcbOffset = fcb2.offset;
    execBlock.secondFcbSegment = fcb2.segment;

    platform::DosCallRegisters& dos = platform::dosCallRegisters;
    dos.ds = dos.es = platform::dataSegment();
    dos.dx = platform::nearOffset(programPath);
    dos.bx = platform::nearOffset(&execBlock);
    // EXEC copies INT 23h and 24h as they stand into the child's PSP, and
    // DOS sets them from there whenever the child ends: the child's are
    // what we inherited. Ours come back when EXEC has returned, and DOS
    // has put the inherited ones back from the child's PSP.
    giveBackBreakAndErrorHandling(inherited, guardedDosHandlers);
    bool started = platform::dosCall(platform::makeWord(executeFunction, 0));
    takeBreakAndErrorHandling(inherited, guardedDosHandlers);
    if (!started) return false;

    platform::dosCall(platform::makeWord(exitCodeFunction, 0));
    exitCode = platform::lowByte(dos.ax);
    return true;
}
