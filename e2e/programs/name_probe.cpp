// NAMEPROB.EXE: the engine's test of program names on a real DOS, run on
// itself: NAMEPROB is its own name, 8 characters. It lays macros with
// program events out in its own data and asks platform::leadingProgramWords
// about each, its name read from its memory control block (source 1) and
// from the path behind its environment (source 2), with its PSP given and
// with the PSP DOS keeps current at InDOS + 0Fh; then no source at all
// (0). It writes "S C RRRR" lines to the file named on its command line:
// source, case letter, result (words, 8000h when foreign).
#include "platform/machine.h"
#include "platform/program_name.h"
#include "program_support.h"

#include <stdint.h>

namespace {

using testprogram::appendNumber;
using testprogram::appendText;
using testprogram::writeWholeFile;

// A macro on F5 whose events are the words given; a key after them.
struct Record {
    uint8_t scanCode, character, shiftMask;
    uint16_t eventCount;
    uint16_t events[12];
} __attribute__((packed));

constexpr uint16_t keyA = 0x1E61;
const Record records[] = {
    {0x3F, 0, 0, 6, {0xF108, 0x414E, 0x454D, 0x5250, 0x424F, keyA}},                              // a: NAMEPROB
    {0x3F, 0, 0, 5, {0xF107, 0x414E, 0x454D, 0x5250, 0x004F}},                                    // b: NAMEPRO
    {0x3F, 0, 0, 10, {0xF105, 0x544F, 0x4548, 0x0052, 0xF108, 0x414E, 0x454D, 0x5250, 0x424F, keyA}},  // c: OTHER, NAMEPROB
    {0x3F, 0, 0, 1, {keyA}},                                                                      // d: no program
    {0x3F, 0, 0, 3, {0xF104, 0x414E, 0x454D}},                                                    // e: NAME
};

}  // namespace

int programMain(int argc, char** argv) {
    if (argc < 2) return 1;
    platform::dosCall(0x6200);
    uint16_t psp = platform::dosCallRegisters.bx;
    platform::dosCall(0x3400);
    platform::currentProcessWord = {static_cast<uint16_t>(platform::dosCallRegisters.bx + 0x0F),
                                    platform::dosCallRegisters.es};
    static char report[400];
    char* at = report;
    struct Run {
        uint8_t source;
        bool pspGiven;
    };
    const Run runs[] = {{1, true}, {1, false}, {2, true}, {2, false}, {0, true}};
    for (const Run& run : runs) {
        platform::programNameSource = run.source;
        for (unsigned i = 0; i < sizeof records / sizeof records[0]; ++i) {
            uint16_t result = platform::leadingProgramWords(platform::dataSegment(), platform::nearOffset(&records[i]),
                                                            run.pspGiven ? psp : 0);
            at = appendNumber(at, run.source, 10, 1);
            at = appendText(at, run.pspGiven ? " " : "+");
            *at++ = static_cast<char>('a' + i);
            at = appendText(at, " ");
            at = appendNumber(at, result, 16, 4);
            at = appendText(at, "\r\n");
        }
    }
    return writeWholeFile(argv[1], report, static_cast<uint32_t>(at - report)) ? 0 : 1;
}
