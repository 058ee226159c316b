// The keyboard hardware interrupt (INT 09h): after the BIOS has entered a
// key into its buffer, the engine looks at it for hot keys, recording, the
// end of a pause and macro keys, and takes out the keys it uses itself.
#pragma once
#include <stdint.h>

#include "platform/machine.h"

// Private stacks the entry stub switches between, one per nesting level.
// An entry deeper than that stays on the stack it arrived on; like every
// nested entry it only chains.
constexpr uint16_t keyboardStackLevels = 4;
constexpr uint16_t keyboardStackBytes = 128;

extern platform::FarPointer previousKeyboardInterrupt;

void handleKeyboardInterrupt(platform::Registers& registers);

// The decision for one key the BIOS has just entered, at nesting level 1
// outside the popup: true when the engine used it and it must leave the
// buffer again.
bool takeEnteredKey(uint8_t character, uint8_t scanCode);
