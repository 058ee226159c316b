// BUSY.EXE: a foreground program that only computes, for the figure of
// what the resident engine costs a program while it is idle.
//
//   BUSY ticks file    counts the iterations of a tight loop during the
//                      given number of timer ticks, from the start of a
//                      tick, and writes "iterations N ticks T"
#include "platform/console.h"
#include "program_support.h"

#include <stdint.h>

using testprogram::appendDecimal;
using testprogram::appendText;
using testprogram::tickCount;

int programMain(int argc, char** argv) {
    if (argc != 3) {
        platform::writeConsoleText("Usage:  BUSY ticks file\n");
        return 1;
    }
    uint16_t ticks = static_cast<uint16_t>(testprogram::parseNumber(argv[1], 10));
    uint16_t start = tickCount();
    while (tickCount() == start) {
    }
    start = tickCount();
    uint32_t iterations = 0;
    while (static_cast<uint16_t>(tickCount() - start) < ticks) ++iterations;

    char text[48];
    char* at = appendDecimal(appendText(text, "iterations "), iterations);
    at = appendDecimal(appendText(at, " ticks "), ticks);
    at = appendText(at, "\r\n");
    return testprogram::writeWholeFile(argv[2], text, static_cast<uint32_t>(at - text)) ? 0 : 1;
}
