// ROWCOPY.EXE: a resident program for the engine's end-to-end tests. It
// copies the top screen row (160 bytes: character and attribute of each
// cell) at every timer tick and keeps each row that differs from the one
// before, so a test sees what the popup drew there and that it put the row
// back. It hooks INT 1Ch through the platform's interrupt entries, which
// makes it a second user of them beside the engine.
//
//   ROWCOPY            installs itself and stays resident
//   ROWCOPY DUMP file  writes the rows the resident copy kept, oldest first
#include "platform/console.h"
#include "platform/file_io.h"
#include "platform/interrupt_entries.h"
#include "platform/machine.h"
#include "program_support.h"

#include <stddef.h>
#include <stdint.h>
#include <string.h>

namespace {

constexpr uint16_t videoSegment = 0xB800;
constexpr uint16_t rowBytes = 160;
constexpr int rowCapacity = 64;
// Where the resident copy leaves its segment for DUMP: a vector that
// nothing else in the test uses.
constexpr uint8_t findMeVector = 0x65;
constexpr uint8_t timerVector = 0x1C;

struct KeptRows {
    uint16_t count;
    uint16_t dropped;  // rows seen after the table was full
    uint8_t rows[rowCapacity][rowBytes];
};

KeptRows kept;
uint8_t current[rowBytes];
platform::FarPointer previousTimerTick;

using testprogram::sameText;

int install() {
    platform::setVector(findMeVector, platform::FarPointer{platform::nearOffset(&kept), platform::dataSegment()});
    previousTimerTick = platform::getVector(timerVector);
    platform::setVector(timerVector, platform::hookEntry(platform::HookedInterrupt::TimerTick));
    // Keep the whole block: PSP, code, data and stack.
    return testprogram::keepResident(testprogram::wholeProgramParagraphs());
}

int dump(const char* name) {
    platform::FarPointer resident = platform::getVector(findMeVector);
    if (resident.segment == 0) {
        platform::writeConsoleText("ROWCOPY is not installed.\n");
        return 1;
    }
    uint16_t count = platform::readFarWord(resident.segment, resident.offset);
    platform::FileHandle file = platform::createFile(name);
    if (file == platform::invalidFile) return 1;
    static uint8_t row[rowBytes];
    bool written = true;
    for (uint16_t i = 0; i < count && i < rowCapacity; ++i) {
        uint16_t offset = static_cast<uint16_t>(resident.offset + offsetof(KeptRows, rows) + i * rowBytes);
        platform::copyFromFar(row, resident.segment, offset, rowBytes);
        written = written && platform::writeFile(file, row, rowBytes) == rowBytes;
    }
    return platform::closeFile(file) && written ? 0 : 1;
}

}  // namespace

void handleTimerTick(platform::Registers& registers) {
    platform::Registers chained = registers;
    platform::callVector(previousTimerTick, chained);
    platform::copyFromFar(current, videoSegment, 0, rowBytes);
    if (kept.count > 0 && memcmp(current, kept.rows[kept.count - 1], rowBytes) == 0) return;
    if (kept.count == rowCapacity) {
        ++kept.dropped;
        return;
    }
    memcpy(kept.rows[kept.count++], current, rowBytes);
}

// The other entries are never hooked here.
void handleKeyboardInterrupt(platform::Registers&) {}
void handleDiskService(platform::Registers&) {}
void handleKeyboardService(platform::Registers&) {}
void handleDosIdle(platform::Registers&) {}
void handleMultiplex(platform::Registers&) {}

int programMain(int argc, char** argv) {
    if (argc == 1) return install();
    if (argc == 3 && sameText(argv[1], "DUMP")) return dump(argv[2]);
    platform::writeConsoleText("Usage:  ROWCOPY [DUMP file]\n");
    return 1;
}
