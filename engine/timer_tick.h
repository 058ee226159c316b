// The timer tick (INT 1Ch): everything in the engine that happens over time,
// in a fixed order within each tick.
#pragma once
#include <stdint.h>

#include "platform/machine.h"

constexpr uint16_t keysFedPerTick = 14;  // all but one slot of the BIOS buffer

extern platform::FarPointer previousTimerTick;

void handleTimerTick(platform::Registers& registers);

// Under buffer feeding: writes the macro's keys into the BIOS keyboard
// buffer, as many as it has room for. Runs with interrupts disabled.
void feedBuffer();
