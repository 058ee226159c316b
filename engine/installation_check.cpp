#include "engine/installation_check.h"

#include "platform/interrupt_entries.h"

// Zero until installation fills it in: only an installed copy carries the
// signature in memory, so a copy of the program's image never answers.
ResidentRecord residentRecord = {};
uint8_t multiplexNumber = 0;
uint16_t ticksSeen = 0;
platform::FarPointer previousMultiplex = {0, 0};

void resetInstallationCheck() {
    residentRecord = {};
    multiplexNumber = 0;
    ticksSeen = 0;
    previousMultiplex = {0, 0};
}

void handleMultiplex(platform::Registers& registers) {
    if (multiplexNumber != 0 && platform::highByte(registers.ax) == multiplexNumber &&
        platform::lowByte(registers.ax) == installCheckFunction) {
        registers.ax = platform::makeWord(multiplexNumber, installedAnswer);
        registers.bx = installedSignature;
        registers.es = platform::dataSegment();
        registers.di = platform::nearOffset(&residentRecord);
        return;
    }
    // Not ours: on to the next handler as the entry passes every other AH,
    // with the caller's registers, flags and stack; its answer goes back
    // to the caller untouched.
    platform::passCallOn();
}
