#include "engine/interrupt_hooks.h"

#include "engine/engine_state.h"
#include "engine/keyboard_interrupt.h"
#include "engine/keyboard_service.h"
#include "engine/popup_schedule.h"
#include "engine/screen_output.h"
#include "engine/timer_tick.h"
#include "platform/interrupt_entries.h"
#include "platform/transient.h"

namespace {

using platform::HookedInterrupt;

TRANSIENT_CODE uint8_t number(HookedInterrupt vector) { return static_cast<uint8_t>(vector); }

TRANSIENT_CODE bool hooked(const EngineHook& hook) { return isHookedWith(hook, bufferFeed); }

// The rows of engineHooks whose previous vector has been read.
TRANSIENT_BSS uint16_t rowsHooked;

}  // namespace

// One row per vector, in the order of hooking.
TRANSIENT_CONST const EngineHook engineHooks[engineHookCount] = {
    {HookedInterrupt::Keyboard, &previousKeyboardInterrupt},
    {HookedInterrupt::Disk, &previousDiskService},
    {HookedInterrupt::KeyboardService, &previousKeyboardService},
    {HookedInterrupt::TimerTick, &previousTimerTick},
    {HookedInterrupt::DosIdle, &previousDosIdle},
};

TRANSIENT_CODE bool isHookedWith(const EngineHook& hook, uint16_t bufferFeedSetting) {
    return !(hook.vector == HookedInterrupt::KeyboardService && bufferFeedSetting);
}

TRANSIENT_CODE void hookEngineVectors() {
    platform::countDiskCallsIn(&busyCount);
    rowsHooked = 0;
    for (uint16_t row = 0; row < engineHookCount; ++row) {
        const EngineHook& hook = engineHooks[row];
        if (!hooked(hook)) continue;
        platform::disableInterrupts();
        *hook.previous = platform::getVector(number(hook.vector));
        // Counted before DOS sets it: a way out that comes inside the
        // call puts back what stands there already.
        rowsHooked = static_cast<uint16_t>(row + 1);
        platform::setVector(number(hook.vector), platform::hookEntry(hook.vector));
        platform::enableInterrupts();
    }
}

TRANSIENT_CODE void unhookEngineVectors() {
    for (const EngineHook& hook : engineHooks)
        if (hooked(hook)) platform::setVector(number(hook.vector), *hook.previous);
    rowsHooked = 0;
    // No tick of ours will switch a bell off any more.
    silenceInterruptBell();
}

TRANSIENT_CODE void unhookEngineVectorsAtExit() {
    for (uint16_t row = 0; row < rowsHooked; ++row) {
        const EngineHook& hook = engineHooks[row];
        if (hooked(hook)) platform::writeVectorTable(number(hook.vector), *hook.previous);
    }
    rowsHooked = 0;
    silenceInterruptBell();
}
