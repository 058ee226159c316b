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
    // Not ours: whatever the next handler answers goes back, every register
    // and the flags, but the caller's interrupt flag: the chained call ran
    // with interrupts disabled.
    platform::Registers chained = registers;
    platform::callVector(previousMultiplex, chained);
    uint16_t callerInterrupts = registers.flags & platform::interruptFlag;
    registers = chained;
    registers.flags = static_cast<uint16_t>((chained.flags & ~platform::interruptFlag) | callerInterrupts);
}
