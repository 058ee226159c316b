// The engine's interrupt entries on the host: one fake far address per
// hooked vector in the reserved entry segment, routed by the simulated PC's
// dispatcher to the engine's C++ handler. This file is the only one of the
// simulation that refers to the engine: a binary that links the simulation
// links the engine too, or defines the six handlers itself (a test).
#include "platform/host/simulated_pc.h"
#include "platform/interrupt_entries.h"

namespace platform {

FarPointer entryAddress(HookedInterrupt which, uint16_t) {
    constexpr uint16_t entrySpacing = 0x10;
    return {static_cast<uint16_t>(static_cast<uint8_t>(which) * entrySpacing), host::hookEntrySegment};
}

FarPointer hookEntry(HookedInterrupt which) { return entryAddress(which, dataSegment()); }

void setMultiplexFilter(uint8_t) {}

bool entriesIdleIn(uint16_t) { return true; }

}  // namespace platform

namespace host {

void installHookEntries(SimulatedPc& pc) {
    using platform::HookedInterrupt;
    using platform::hookEntry;
    pc.mapNativeHandler(hookEntry(HookedInterrupt::Keyboard), handleKeyboardInterrupt);
    pc.mapNativeHandler(hookEntry(HookedInterrupt::Disk), handleDiskService);
    pc.mapNativeHandler(hookEntry(HookedInterrupt::KeyboardService), handleKeyboardService);
    pc.mapNativeHandler(hookEntry(HookedInterrupt::TimerTick), handleTimerTick);
    pc.mapNativeHandler(hookEntry(HookedInterrupt::DosIdle), handleDosIdle);
    pc.mapNativeHandler(hookEntry(HookedInterrupt::Multiplex), handleMultiplex);
}

}  // namespace host
