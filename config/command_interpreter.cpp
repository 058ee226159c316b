#include "config/command_interpreter.h"

#include <stdint.h>

#include "config/bios_call.h"

namespace {

constexpr uint8_t getPspSegment = 0x62;  // BX = the PSP segment (DOS 3 and later)
constexpr uint8_t execute = 0x4B;        // AL 00h: load and run
constexpr uint8_t loadAndRun = 0x00;

// In the PSP.
constexpr uint16_t environmentSegmentOffset = 0x2C;
constexpr uint16_t firstFcbOffset = 0x5C;
constexpr uint16_t secondFcbOffset = 0x6C;
// DOS environments are at most 32 KiB.
constexpr uint16_t environmentLimit = 0x8000;

constexpr char comspecName[] = "COMSPEC=";
constexpr int pathCapacity = 80;
// Length byte, text, CR; the length does not count the CR.
constexpr char clearScreenTail[] = "\x07 /C cls\r";
static_assert(sizeof clearScreenTail - 3 == 7, "the length byte counts the text before the CR");

// INT 21h 4B00h's parameter block.
struct ExecParameters {
    uint16_t environmentSegment;  // 0: the child gets a copy of ours
    platform::FarPointer commandTail;
    platform::FarPointer firstFcb;
    platform::FarPointer secondFcb;
};
static_assert(sizeof(ExecParameters) == 14, "DOS reads 14 bytes");

char interpreterPath[pathCapacity];
ExecParameters execParameters;

uint16_t pspSegment() { return callService(dosService, registersFor(platform::makeWord(getPspSegment, 0))).bx; }

// Looks for "COMSPEC=" at the start of each "NAME=value" string and copies
// the value; false when there is none or it does not fit.
bool findInterpreter(uint16_t environment) {
    if (environment == 0) return false;
    uint16_t at = 0;
    while (at < environmentLimit && platform::readFarByte(environment, at) != 0) {
        uint16_t matched = 0;
        while (comspecName[matched] != 0 &&
               platform::readFarByte(environment, static_cast<uint16_t>(at + matched)) ==
                   static_cast<uint8_t>(comspecName[matched])) {
            ++matched;
        }
        if (comspecName[matched] == 0) {
            for (int length = 0; length < pathCapacity; ++length) {
                const char c = static_cast<char>(platform::readFarByte(environment, static_cast<uint16_t>(at + matched + length)));
                interpreterPath[length] = c;
                if (c == 0) return length > 0;
            }
            return false;
        }
        while (at < environmentLimit && platform::readFarByte(environment, at) != 0) ++at;
        ++at;
    }
    return false;
}

}  // namespace

void runClearScreenCommand() {
    const uint16_t psp = pspSegment();
    if (!findInterpreter(platform::readFarWord(psp, environmentSegmentOffset))) return;
    const uint16_t ours = platform::dataSegment();
    execParameters.environmentSegment = 0;
    execParameters.commandTail = {platform::nearOffset(clearScreenTail), ours};
    execParameters.firstFcb = {firstFcbOffset, psp};
    execParameters.secondFcb = {secondFcbOffset, psp};
    platform::Registers registers = registersFor(platform::makeWord(execute, loadAndRun));
    registers.dx = platform::nearOffset(interpreterPath);
    registers.bx = platform::nearOffset(&execParameters);
    platform::callInterrupt(dosService, registers);
}
