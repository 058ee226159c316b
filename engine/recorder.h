// What recording appends to the open macro: keys from the keyboard handler,
// delays and shift changes from the timer tick.
#pragma once
#include <stdint.h>

// Writes the delay counted since the last recorded event, if delays are
// recorded; a macro never begins with one. Starts the count again.
void recordPendingDelay();
// A key the user typed; when the macro is full the bell sounds instead.
void recordKey(uint8_t character, uint8_t scanCode);
// One timer tick of delay counting; a gap of 255 ticks is written at once.
void recordTickDelay();
// A change of the whole BIOS shift byte since the last comparison.
void recordShiftChange();
