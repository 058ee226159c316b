// ONEPASS.EXE: the yardstick for the converters' speed, and the clock that
// times them inside one DOSBox session.
//
//   ONEPASS READ file out    reads the file through DOS in 16 KiB parts,
//                            looks at every byte once (counts the bytes and
//                            line feeds, adds the bytes up) and writes
//                            "bytes N lines L sum S" to out
//   ONEPASS MARK out         writes "ticks T": the BIOS tick count now
#include "platform/file_io.h"
#include "platform/machine.h"
#include "program_support.h"

#include <stdint.h>

namespace {

using testprogram::appendDecimal;
using testprogram::appendText;
using testprogram::biosDataSegment;
using testprogram::tickCountOffset;

constexpr uint16_t partBytes = 16384;

uint8_t part[partBytes];

// The low word can roll over into the high one between the two reads.
uint32_t tickCount() {
    for (;;) {
        uint16_t high = platform::readFarWord(biosDataSegment, tickCountOffset + 2);
        uint16_t low = platform::readFarWord(biosDataSegment, tickCountOffset);
        if (platform::readFarWord(biosDataSegment, tickCountOffset + 2) == high)
            return (static_cast<uint32_t>(high) << 16) | low;
    }
}

bool sameWord(const char* text, const char* word) {
    for (; *word != '\0'; ++text, ++word)
        if ((*text & ~0x20) != *word) return false;
    return *text == '\0';
}

}  // namespace

int programMain(int argc, char** argv) {
    static char report[80];
    char* at = report;
    if (argc == 3 && sameWord(argv[1], "MARK")) {
        at = appendDecimal(appendText(at, "ticks "), tickCount());
        at = appendText(at, "\r\n");
        return testprogram::writeWholeFile(argv[2], report, static_cast<uint32_t>(at - report)) ? 0 : 1;
    }
    if (argc != 4 || !sameWord(argv[1], "READ")) return 1;
    platform::FileHandle file = platform::openFile(argv[2]);
    if (file == platform::invalidFile) return 1;
    uint32_t bytes = 0, lines = 0;
    uint16_t sum = 0;
    for (;;) {
        int32_t got = platform::readFile(file, part, partBytes);
        if (got <= 0) break;
        for (uint16_t i = 0; i < static_cast<uint16_t>(got); ++i) {
            uint8_t byte = part[i];
            sum = static_cast<uint16_t>(sum + byte);
            if (byte == '\n') ++lines;
        }
        bytes += static_cast<uint32_t>(got);
    }
    platform::closeFile(file);
    at = appendDecimal(appendText(at, "bytes "), bytes);
    at = appendDecimal(appendText(at, " lines "), lines);
    at = appendDecimal(appendText(at, " sum "), sum);
    at = appendText(at, "\r\n");
    return testprogram::writeWholeFile(argv[3], report, static_cast<uint32_t>(at - report)) ? 0 : 1;
}
