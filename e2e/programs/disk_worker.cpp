// DISKWORK.EXE: a foreground program that keeps a real DOS kernel or the
// disk BIOS at work, for the tests of when the engine's popup may open.
//
//   DISKWORK DOS file    rounds of DOS file work (create, write, close, open,
//                        read back and compare DISKWORK.DAT)
//   DISKWORK BIOS file   rounds of reads of the first hard disk through
//                        INT 13h function 02h, beside DOS
//   DISKWORK IDLE file   waits for keys as many DOS programs do: INT 16h
//                        status, and INT 28h (DOS idle) while none waits
//
// DOS and BIOS work for four timer ticks, then leave a gap of one tick in
// which the program only computes (so a tick always lands in the gap), and
// so on. At the start the program writes file.RDY (whole once it has that
// name) with the address of the InDOS byte, for a test to read while it
// runs: "indos SSSS:OOOO". (Whether
// a BIOS disk call is under way DISKMARK tells.) The program ends at the key F10 (looked at in the gaps) or
// after about a minute, and writes "rounds N errors E indos I": rounds
// done, calls failed or data that read back wrong, and the times INT 28h
// returned with InDOS not 0.
#include "platform/console.h"
#include "platform/file_io.h"
#include "platform/machine.h"
#include "program_support.h"

#include <stdint.h>
#include <string.h>

namespace {

using testprogram::appendNumber;
using testprogram::appendText;
using testprogram::besideName;
using testprogram::sameText;
using testprogram::tickCount;

constexpr uint16_t stopKey = 0x4400;  // F10
constexpr uint16_t longestRun = 1100;  // ticks, about a minute
constexpr uint16_t workTicks = 4;

constexpr uint8_t diskInterrupt = 0x13;
constexpr uint8_t keyboardInterrupt = 0x16;
constexpr uint8_t dosInterrupt = 0x21;
constexpr uint8_t dosIdleInterrupt = 0x28;
constexpr uint8_t readSectorsFunction = 0x02;
constexpr uint8_t inDosAddressFunction = 0x34;
constexpr uint8_t firstHardDisk = 0x80;
constexpr uint8_t sectorsPerRead = 8;

constexpr uint32_t dataBytes = 8192;
const char dataName[] = "DISKWORK.DAT";

uint8_t written[dataBytes];
uint8_t readBack[dataBytes];
uint32_t rounds;
uint32_t errors;
uint32_t busyInDos;
uint16_t inDosSegment;
uint16_t inDosOffset;

bool keyWaiting() {
    platform::Registers registers{};
    registers.ax = 0x0100;
    registers.ds = registers.es = platform::dataSegment();
    platform::callInterrupt(keyboardInterrupt, registers);
    return (registers.flags & platform::zeroFlag) == 0;
}

uint16_t readKey() {
    platform::Registers registers{};
    registers.ds = registers.es = platform::dataSegment();
    platform::callInterrupt(keyboardInterrupt, registers);
    return registers.ax;
}

// True when F10 came; other keys are read and dropped.
bool stopAsked() {
    while (keyWaiting())
        if (readKey() == stopKey) return true;
    return false;
}

void waitTicks(uint16_t count) {
    uint16_t start = tickCount();
    while (static_cast<uint16_t>(tickCount() - start) < count) {
    }
}

bool dosRound() {
    for (uint32_t i = 0; i < dataBytes; ++i) written[i] = static_cast<uint8_t>(i * 13 + rounds);
    platform::FileHandle file = platform::createFile(dataName);
    if (file == platform::invalidFile) return false;
    bool good = platform::writeFile(file, written, dataBytes) == static_cast<int32_t>(dataBytes);
    good = platform::closeFile(file) && good;
    file = platform::openFile(dataName);
    if (file == platform::invalidFile) return false;
    memset(readBack, 0, sizeof readBack);
    good = platform::readFile(file, readBack, dataBytes) == static_cast<int32_t>(dataBytes) && good;
    good = platform::closeFile(file) && good;
    return good && memcmp(written, readBack, dataBytes) == 0;
}

bool biosRound() {
    platform::Registers registers{};
    registers.ax = platform::makeWord(readSectorsFunction, sectorsPerRead);
    registers.cx = 0x0001;  // cylinder 0, sector 1
    registers.dx = platform::makeWord(1, firstHardDisk);  // head 1: the partition's first sectors
    registers.bx = platform::nearOffset(readBack);
    registers.ds = registers.es = platform::dataSegment();
    platform::callInterrupt(diskInterrupt, registers);
    return (registers.flags & platform::carryFlag) == 0 && platform::highByte(registers.ax) == 0;
}

void idleRound() {
    platform::Registers registers{};
    registers.ds = registers.es = platform::dataSegment();
    platform::callInterrupt(dosIdleInterrupt, registers);
    if (platform::readFarByte(inDosSegment, inDosOffset) != 0) ++busyInDos;
}

void locateInDos() {
    platform::Registers registers{};
    registers.ax = platform::makeWord(inDosAddressFunction, 0);
    registers.ds = registers.es = platform::dataSegment();
    platform::callInterrupt(dosInterrupt, registers);
    inDosSegment = registers.es;
    inDosOffset = registers.bx;
}

// The mark is written under a name of its own and renamed when it is
// whole: DOS shows a new file's name at once, its contents only once it
// is closed.
bool markReady(const char* outputName) {
    char name[80];
    char whileWritten[80];
    besideName(outputName, ".RDY", name, sizeof name);
    besideName(outputName, ".TMP", whileWritten, sizeof whileWritten);
    char text[48];
    char* at = appendText(text, "indos ");
    at = appendNumber(at, inDosSegment, 16, 4);
    *at++ = ':';
    at = appendNumber(at, inDosOffset, 16, 4);
    at = appendText(at, "\r\n");
    return testprogram::writeWholeFile(whileWritten, text, static_cast<uint32_t>(at - text)) && platform::renameFile(whileWritten, name);
}

}  // namespace

int programMain(int argc, char** argv) {
    bool dos = argc == 3 && sameText(argv[1], "DOS");
    bool bios = argc == 3 && sameText(argv[1], "BIOS");
    bool idle = argc == 3 && sameText(argv[1], "IDLE");
    if (!dos && !bios && !idle) {
        platform::writeConsoleText("Usage:  DISKWORK DOS|BIOS|IDLE file\n");
        return 1;
    }
    locateInDos();
    if (!markReady(argv[2])) return 1;
    uint16_t started = tickCount();
    while (static_cast<uint16_t>(tickCount() - started) < longestRun) {
        if (idle) {
            if (keyWaiting() && readKey() == stopKey) break;
            idleRound();
            continue;
        }
        uint16_t workStart = tickCount();
        while (static_cast<uint16_t>(tickCount() - workStart) < workTicks) {
            if (!(dos ? dosRound() : biosRound())) ++errors;
            ++rounds;
        }
        // The gap: computing only, up to and across the next tick.
        waitTicks(1);
        if (stopAsked()) break;
    }
    char text[80];
    char* at = appendText(text, "rounds ");
    at = appendNumber(at, rounds, 10, 1);
    at = appendText(at, " errors ");
    at = appendNumber(at, errors, 10, 1);
    at = appendText(at, " indos ");
    at = appendNumber(at, busyInDos, 10, 1);
    at = appendText(at, "\r\n");
    return testprogram::writeWholeFile(argv[2], text, static_cast<uint32_t>(at - text)) ? 0 : 1;
}
