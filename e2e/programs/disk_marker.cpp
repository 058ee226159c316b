// DISKMARK.EXE: a resident program for the tests of the engine's disk hook
// on a real BIOS. Loaded before the engine, it hooks INT 13h below it and
// keeps a count of the disk calls under way in the BIOS: a test that reads
// the count while the engine's popup is open sees whether the popup opened
// in the middle of a disk call. The engine's hook lies outside ours, so our
// count is 0 whenever the engine's own count is (a tick that lands between
// the BIOS's return and the engine's is still inside the engine's call).
//
//   DISKMARK     installs itself and stays resident; vector 66h then holds
//                the count's far address
#include "platform/console.h"
#include "platform/interrupt_entries.h"
#include "platform/machine.h"
#include "program_support.h"

#include <stdint.h>

namespace {

// Where the resident copy leaves the count's address: a vector that
// nothing else in the tests uses.
constexpr uint8_t findMeVector = 0x66;
constexpr uint8_t diskVector = 0x13;

volatile uint16_t callsUnderWay;
platform::FarPointer previousDiskService;

}  // namespace

void handleDiskService(platform::Registers& registers) {
    ++callsUnderWay;
    platform::Registers chained = registers;
    platform::callVector(previousDiskService, chained);
    // The BIOS's results, flags included; DS and BP are the caller's.
    chained.ds = registers.ds;
    chained.bp = registers.bp;
    registers = chained;
    --callsUnderWay;
}

// The other entries are never hooked here.
void handleKeyboardInterrupt(platform::Registers&) {}
void handleTimerTick(platform::Registers&) {}
void handleKeyboardService(platform::Registers&) {}
void handleDosIdle(platform::Registers&) {}
void handleMultiplex(platform::Registers&) {}

int programMain(int argc, char**) {
    if (argc != 1) {
        platform::writeConsoleText("Usage:  DISKMARK\n");
        return 1;
    }
    platform::setVector(findMeVector,
                        platform::FarPointer{platform::nearOffset(const_cast<uint16_t*>(&callsUnderWay)),
                                             platform::dataSegment()});
    previousDiskService = platform::getVector(diskVector);
    platform::setVector(diskVector, platform::hookEntry(platform::HookedInterrupt::Disk));
    // Keep the whole block: PSP, code, data and stack.
    return testprogram::keepResident(testprogram::wholeProgramParagraphs());
}
