#include "runner/child_program.h"

#include "common/text.h"
#include "engine/dos_calls.h"
#include "platform/program_image.h"
#include "runner/program_search.h"

namespace {

constexpr uint8_t dosInterrupt = 0x21;
constexpr uint8_t executeFunction = 0x4B;  // AL 0: load and execute
constexpr uint8_t exitCodeFunction = 0x4D;
constexpr uint16_t environmentSegmentOffset = 0x2C;  // in the PSP
constexpr uint16_t firstFcbOffset = 0x5C;
constexpr uint16_t secondFcbOffset = 0x6C;
// The PSP holds the tail at 80h: a length byte, at most 126 characters and
// the CR behind them.
constexpr uint16_t longestTail = 126;
constexpr char tailEnd = '\r';

// Static, not on the stack: the start-up's stack below engineStack is only
// 128 bytes, for the frames of this call.
char programPath[programPathBytes];
char commandTail[1 + longestTail + 1];
ExecParameterBlock execBlock;

bool buildCommandTail(int count, char* const* arguments) {
    uint16_t length = 0;
    for (int i = 0; i < count; ++i) {
        uint32_t argumentLength = textLength(arguments[i]);
        if (length + 1 + argumentLength > longestTail) return false;
        commandTail[1 + length++] = ' ';
        for (uint32_t k = 0; k < argumentLength; ++k) commandTail[1 + length++] = arguments[i][k];
    }
    commandTail[0] = static_cast<char>(length);
    commandTail[1 + length] = tailEnd;
    return true;
}

}  // namespace

bool runChildProgram(const char* name, int count, char* const* arguments, uint8_t& exitCode) {
    uint16_t psp = platform::programPrefixSegment();
    if (!findProgram(name, platform::readFarWord(psp, environmentSegmentOffset), programPath)) return false;
    if (!buildCommandTail(count, arguments)) return false;

    platform::FarPointer tail = farAddress(commandTail);
    execBlock.environmentSegment = 0;
    execBlock.commandTailOffset = tail.offset;
    execBlock.commandTailSegment = tail.segment;
    // Our own FCBs, as the shell parsed them for us.
    execBlock.firstFcbOffset = firstFcbOffset;
    execBlock.firstFcbSegment = psp;
    execBlock.secondFcbOffset = secondFcbOffset;
    execBlock.secondFcbSegment = psp;

    platform::Registers registers = {};
    registers.ax = platform::makeWord(executeFunction, 0);
    registers.ds = registers.es = platform::dataSegment();
    registers.dx = platform::nearOffset(programPath);
    registers.bx = platform::nearOffset(&execBlock);
    platform::callInterrupt(dosInterrupt, registers);
    if (registers.flags & platform::carryFlag) return false;

    platform::Registers result = {};
    result.ax = platform::makeWord(exitCodeFunction, 0);
    result.ds = result.es = platform::dataSegment();
    platform::callInterrupt(dosInterrupt, result);
    exitCode = platform::lowByte(result.ax);
    return true;
}
