// The engine's interrupt entries on the host: one fake far address per
// hooked vector in the reserved entry segment, routed by the simulated PC's
// dispatcher to the engine's C++ handler. This file is the only one of the
// simulation that refers to the engine: a binary that links the simulation
// links the engine too, or defines the six handlers itself (a test).
#include "platform/host/simulated_pc.h"
#include "platform/interrupt_entries.h"

namespace {

bool passOnRequested = false;
uint16_t ticksPassedOn = 0;
// The handler each vector held before the entry, as DOS's hookEntry keeps
// it for the pass-on; by vector number.
platform::FarPointer previousHandlers[256] = {};

}  // namespace

namespace platform {

FarPointer entryAddress(HookedInterrupt which, uint16_t) {
    constexpr uint16_t entrySpacing = 0x10;
    return {static_cast<uint16_t>(static_cast<uint8_t>(which) * entrySpacing), host::hookEntrySegment};
}

FarPointer hookEntry(HookedInterrupt which) {
    const FarPointer entry = entryAddress(which, dataSegment());
    const uint8_t number = static_cast<uint8_t>(which);
    const FarPointer now = getVector(number);
    // Asked for right before the vector is set, as on DOS; a test that asks
    // again once the entry is in place does not make it its own previous one.
    if (now.segment != entry.segment || now.offset != entry.offset) previousHandlers[number] = now;
    return entry;
}

void setMultiplexFilter(uint8_t) {}

bool entriesIdleIn(uint16_t) { return true; }

void passCallOn() { passOnRequested = true; }

uint16_t takeTicksPassedOn() {
    const uint16_t ticks = ticksPassedOn;
    ticksPassedOn = 0;
    return ticks;
}

// The host's disk entry calls handleDiskService, which keeps the count.
void countDiskCallsIn(uint16_t*) {}

}  // namespace platform

namespace host {

namespace {

NativeHandler entry(SimulatedPc& pc, platform::HookedInterrupt which, void (*handler)(Registers&)) {
    return [&pc, which, handler](Registers& registers) {
        const uint8_t number = static_cast<uint8_t>(which);
        if (pc.takeEntryWithoutRoom(number)) {
            // As the DOS entry with its stack pool full: straight on, untouched.
            if (which == platform::HookedInterrupt::TimerTick) ++ticksPassedOn;
            pc.jumpToVector(previousHandlers[number], registers);
            return;
        }
        const Registers asCalled = registers;
        passOnRequested = false;
        {
            EntryStackScope onReservation(pc, true);
            handler(registers);
        }
        if (!passOnRequested) return;
        passOnRequested = false;
        registers = asCalled;
        pc.jumpToVector(previousHandlers[static_cast<uint8_t>(which)], registers);
    };
}

}  // namespace

void installHookEntries(SimulatedPc& pc) {
    using platform::HookedInterrupt;
    for (int number = 0; number < 256; ++number) previousHandlers[number] = {0, 0};
    passOnRequested = false;
    ticksPassedOn = 0;
    const struct {
        HookedInterrupt which;
        void (*handler)(Registers&);
    } entries[] = {
        {HookedInterrupt::Keyboard, handleKeyboardInterrupt}, {HookedInterrupt::Disk, handleDiskService},
        {HookedInterrupt::KeyboardService, handleKeyboardService}, {HookedInterrupt::TimerTick, handleTimerTick},
        {HookedInterrupt::DosIdle, handleDosIdle},        {HookedInterrupt::Multiplex, handleMultiplex},
    };
    for (const auto& e : entries)
        pc.mapNativeHandler(platform::entryAddress(e.which, programDataSegment), entry(pc, e.which, e.handler));
}

}  // namespace host
