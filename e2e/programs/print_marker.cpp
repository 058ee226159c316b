// PRTMARK.EXE: a resident program for the tests of the engine's print
// screen on a real BIOS. It takes INT 5 over (nothing is printed, so no
// printer time-out holds the test up), counts the print screens and keeps
// the top screen row as it stood at the latest one: a test sees when the
// print came and whether the popup's line would have been printed.
//
//   PRTMARK      installs itself and stays resident; vector 67h then holds
//                the far address of the count, the row behind it
#include "platform/console.h"
#include "platform/interrupt_entries.h"
#include "platform/machine.h"
#include "program_support.h"

#include <stdint.h>

namespace {

// Where the resident copy leaves its record's address: a vector that
// nothing else in the tests uses.
constexpr uint8_t findMeVector = 0x67;
constexpr uint8_t printScreenVector = 0x05;
constexpr uint16_t videoSegment = 0xB800;
constexpr uint16_t rowBytes = 160;

struct PrintRecord {
    uint16_t count;
    uint8_t row[rowBytes];
};

volatile PrintRecord record;

}  // namespace

// INT 5 comes through the entry that the engine uses for the idle call:
// any entry that calls its handler and returns will do.
void handleDosIdle(platform::Registers&) {
    platform::copyFromFar(const_cast<uint8_t*>(record.row), videoSegment, 0, rowBytes);
    record.count = static_cast<uint16_t>(record.count + 1);
}

// The other entries are never hooked here.
void handleKeyboardInterrupt(platform::Registers&) {}
void handleTimerTick(platform::Registers&) {}
void handleKeyboardService(platform::Registers&) {}
void handleDiskService(platform::Registers&) {}
void handleMultiplex(platform::Registers&) {}

int programMain(int argc, char**) {
    if (argc != 1) {
        platform::writeConsoleText("Usage:  PRTMARK\n");
        return 1;
    }
    platform::setVector(findMeVector,
                        platform::FarPointer{platform::nearOffset(const_cast<PrintRecord*>(&record)),
                                             platform::dataSegment()});
    platform::setVector(printScreenVector, platform::hookEntry(platform::HookedInterrupt::DosIdle));
    // Keep the whole block: PSP, code, data and stack.
    return testprogram::keepResident(testprogram::wholeProgramParagraphs());
}
