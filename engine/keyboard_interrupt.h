// The keyboard hardware interrupt (INT 09h): after the BIOS has entered a
// key into its buffer, the engine looks at it for hot keys, recording, the
// end of a pause and macro keys, and takes out the keys it uses itself.
#pragma once
#include <stdint.h>

#include "platform/machine.h"

// Private stacks the entry stub switches between, one per nesting level.
// An entry deeper than that stays on the stack it arrived on.
constexpr uint16_t keyboardStackLevels = 4;
constexpr uint16_t keyboardStackBytes = 128;

extern platform::FarPointer previousKeyboardInterrupt;

void handleKeyboardInterrupt(platform::Registers& registers);

// The decision for one key the BIOS has entered, outside the popup: true
// when the engine used it and it must leave the buffer again. Every key
// is decided once, whichever nesting level of the keyboard interrupt
// finds it.
bool takeEnteredKey(uint8_t character, uint8_t scanCode);
