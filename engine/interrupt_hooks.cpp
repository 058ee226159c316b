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

struct Hook {
    HookedInterrupt vector;
    platform::FarPointer* previous;
};

// One row per vector, in the order of hooking.
TRANSIENT_CONST const Hook hooks[] = {
    {HookedInterrupt::Keyboard, &previousKeyboardInterrupt},
    {HookedInterrupt::Disk, &previousDiskService},
    {HookedInterrupt::KeyboardService, &previousKeyboardService},
    {HookedInterrupt::TimerTick, &previousTimerTick},
    {HookedInterrupt::DosIdle, &previousDosIdle},
};

// Buffer feeding leaves the keyboard service alone.
TRANSIENT_CODE bool hooked(const Hook& hook) { return !(hook.vector == HookedInterrupt::KeyboardService && bufferFeed); }

TRANSIENT_CODE uint8_t number(HookedInterrupt vector) { return static_cast<uint8_t>(vector); }

}  // namespace

TRANSIENT_CODE void hookEngineVectors() {
    for (const Hook& hook : hooks) {
        if (!hooked(hook)) continue;
        platform::disableInterrupts();
        *hook.previous = platform::getVector(number(hook.vector));
        platform::setVector(number(hook.vector), platform::hookEntry(hook.vector));
        platform::enableInterrupts();
    }
}

TRANSIENT_CODE void unhookEngineVectors() {
    for (const Hook& hook : hooks)
        if (hooked(hook)) platform::setVector(number(hook.vector), *hook.previous);
    // No tick of ours will switch a bell off any more.
    silenceInterruptBell();
}
