// BUSY.EXE: a foreground program that only computes, for the figure of
// what the resident engine costs a program while it is idle.
//
//   BUSY ticks file    counts the iterations of a tight loop during the
//                      given number of timer ticks, from the start of a
//                      tick, and writes "iterations N ticks T"
#include "platform/console.h"
#include "platform/file_io.h"
#include "platform/machine.h"

#include <stdint.h>

namespace {

constexpr uint16_t biosDataSegment = 0x40;
constexpr uint16_t tickCountOffset = 0x6C;

uint16_t tickCount() { return platform::readFarWord(biosDataSegment, tickCountOffset); }

uint32_t parseDecimal(const char* text) {
    uint32_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) value = value * 10 + static_cast<uint32_t>(*text - '0');
    return value;
}

char* appendDecimal(char* at, uint32_t value) {
    char digits[11];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (count > 0) *at++ = digits[--count];
    return at;
}

}  // namespace

int programMain(int argc, char** argv) {
    if (argc != 3) {
        platform::writeConsoleText("Usage:  BUSY ticks file\n");
        return 1;
    }
    uint16_t ticks = static_cast<uint16_t>(parseDecimal(argv[1]));
    uint16_t start = tickCount();
    while (tickCount() == start) {
    }
    start = tickCount();
    uint32_t iterations = 0;
    while (static_cast<uint16_t>(tickCount() - start) < ticks) ++iterations;

    char text[48] = "iterations ";
    char* at = appendDecimal(text + 11, iterations);
    const char between[] = " ticks ";
    for (const char* c = between; *c != 0; ++c) *at++ = *c;
    at = appendDecimal(at, ticks);
    *at++ = '\r';
    *at++ = '\n';
    platform::FileHandle file = platform::createFile(argv[2]);
    if (file == platform::invalidFile) return 1;
    uint32_t length = static_cast<uint32_t>(at - text);
    bool written = platform::writeFile(file, text, length) == static_cast<int32_t>(length);
    return platform::closeFile(file) && written ? 0 : 1;
}
