// Hooking and unhooking the engine's five interrupt vectors. Each previous
// vector is saved before it is replaced; the handlers chain through it.
#pragma once
#include <stdint.h>

#include "platform/interrupt_entries.h"

struct EngineHook {
    platform::HookedInterrupt vector;
    platform::FarPointer* previous;  // the handler the engine chains to
};

// INT 09h, 13h, 16h, 1Ch and 28h, in the order of hooking.
constexpr uint16_t engineHookCount = 5;
extern const EngineHook engineHooks[engineHookCount];
// Buffer feeding leaves the keyboard service alone: the hook is not made
// when that bufferFeed setting was on at installation.
bool isHookedWith(const EngineHook& hook, uint16_t bufferFeedSetting);

// INT 09h, 13h, 16h (not under buffer feeding), 1Ch and 28h, in this order.
void hookEngineVectors();
// Puts the saved vectors back, in the same order.
void unhookEngineVectors();
// The same straight into the vector table, for the vectors hooked so far
// (hooking may have been cut short): for the way out of a process that
// DOS has ended, where no DOS call may be made. Interrupts are off.
void unhookEngineVectorsAtExit();
