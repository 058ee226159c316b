// KEYLOG.EXE: a program that reads the keyboard the way DOS programs do,
// for the engine's end-to-end tests. Once it reads it writes a mark file,
// the output file's name with the extension .RDY (LOG.TXT: LOG.RDY); it
// keeps every key word with the timer tick it arrived at, and writes them
// to a file when the stop key comes, one "KKKK T" line per key: the BIOS
// key word in hexadecimal and the tick, counted from the first key. Beside
// it, the output file's name with the extension .FLG holds the BIOS shift
// flags (0040:0017) when it began to read and when the stop key came, as
// "SS EE", so a test sees what a macro did to the shift state.
//
//   KEYLOG style stopword file     log until the key word stopword (hex)
//   KEYLOG style -count file       read count keys as fast as possible and
//                                  write "keys N ticks T" (no per-key log)
//
// Styles: POLL (status 01h until a key waits, then read 00h), BLOCK (read
// 00h, which waits), EXT (status 11h, then read 10h), EXTBLOCK (read 10h).
#include "platform/console.h"
#include "platform/file_io.h"
#include "platform/machine.h"
#include "program_support.h"

#include <stdint.h>
#include <string.h>

namespace {

using testprogram::appendNumber;
using testprogram::besideName;
using testprogram::biosDataSegment;
using testprogram::parseNumber;
using testprogram::sameText;
using testprogram::tickCount;
using testprogram::writeWholeFile;

constexpr uint16_t shiftFlagsOffset = 0x17;
constexpr int capacity = 3000;

struct Style {
    const char* name;
    uint8_t status;  // 0: the read itself waits
    uint8_t read;
};

const Style styles[] = {
    {"POLL", 0x01, 0x00},
    {"BLOCK", 0x00, 0x00},
    {"EXT", 0x11, 0x10},
    {"EXTBLOCK", 0x00, 0x10},
};

uint16_t keys[capacity];
uint16_t ticks[capacity];

// INT 16h straight from the program, as any DOS program calls it.
bool keyWaiting(uint8_t function) {
    uint16_t ax = static_cast<uint16_t>(function << 8);
    uint8_t none;
    asm volatile("int $0x16" : "+a"(ax), "=@ccz"(none) : : "cc", "memory");
    return !none;
}

uint16_t readKey(uint8_t function) {
    uint16_t ax = static_cast<uint16_t>(function << 8);
    asm volatile("int $0x16" : "+a"(ax) : : "cc", "memory");
    return ax;
}

uint16_t nextKey(const Style& style) {
    if (style.status != 0)
        while (!keyWaiting(style.status)) {
        }
    return readKey(style.read);
}

void markReady(const char* outputName) {
    char name[80];
    besideName(outputName, ".RDY", name, sizeof name);
    platform::FileHandle ready = platform::createFile(name);
    if (ready != platform::invalidFile) platform::closeFile(ready);
}

uint8_t shiftFlags() { return platform::readFarByte(biosDataSegment, shiftFlagsOffset); }

// At most 12 bytes a line: "KKKK T\r\n" with T up to five digits.
char logText[capacity * 12];

int logUntil(const Style& style, uint16_t stopWord, const char* name) {
    uint8_t flagsAtStart = shiftFlags();
    markReady(name);
    int count = 0;
    for (;;) {
        uint16_t key = nextKey(style);
        uint16_t tick = tickCount();
        if (key == stopWord) break;
        if (count < capacity) {
            keys[count] = key;
            ticks[count] = tick;
            ++count;
        }
    }
    char* at = logText;
    for (int i = 0; i < count; ++i) {
        at = appendNumber(at, keys[i], 16, 4);
        *at++ = ' ';
        at = appendNumber(at, static_cast<uint16_t>(ticks[i] - ticks[0]), 10, 1);
        *at++ = '\r';
        *at++ = '\n';
    }
    char flagsName[80];
    besideName(name, ".FLG", flagsName, sizeof flagsName);
    char flags[8];
    char* end = appendNumber(flags, flagsAtStart, 16, 2);
    *end++ = ' ';
    end = appendNumber(end, shiftFlags(), 16, 2);
    *end++ = '\r';
    *end++ = '\n';
    if (!writeWholeFile(flagsName, flags, static_cast<uint32_t>(end - flags))) return 1;
    return writeWholeFile(name, logText, static_cast<uint32_t>(at - logText)) ? 0 : 1;
}

// The keys come as fast as the program takes them: counted between the
// tick of the first key and that of the last.
int readFast(const Style& style, uint32_t count, const char* name) {
    markReady(name);
    uint16_t first = 0;
    uint16_t last = 0;
    for (uint32_t i = 0; i < count; ++i) {
        nextKey(style);
        last = tickCount();
        if (i == 0) first = last;
    }
    char* at = logText;
    memcpy(at, "keys ", 5);
    at = appendNumber(at + 5, count, 10, 1);
    memcpy(at, " ticks ", 7);
    at = appendNumber(at + 7, static_cast<uint16_t>(last - first), 10, 1);
    *at++ = '\r';
    *at++ = '\n';
    return writeWholeFile(name, logText, static_cast<uint32_t>(at - logText)) ? 0 : 1;
}

}  // namespace

int programMain(int argc, char** argv) {
    if (argc == 4) {
        for (const Style& style : styles) {
            if (!sameText(argv[1], style.name)) continue;
            if (argv[2][0] == '-') return readFast(style, parseNumber(argv[2] + 1, 10), argv[3]);
            return logUntil(style, static_cast<uint16_t>(parseNumber(argv[2], 16)), argv[3]);
        }
    }
    platform::writeConsoleText("Usage:  KEYLOG POLL|BLOCK|EXT|EXTBLOCK stopword|-count file\n");
    return 1;
}
