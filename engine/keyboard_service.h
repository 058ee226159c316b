// The keyboard service hook (INT 16h): while a macro plays back, programs'
// key reads and status calls are answered from the macro. Also the engine's
// own key reads for the popup's prompts.
#pragma once
#include <stdint.h>

#include "platform/machine.h"

// Function numbers (AH) of the BIOS keyboard service.
constexpr uint8_t keyboardServiceInterrupt = 0x16;
constexpr uint8_t readKeyFunction = 0x00;
constexpr uint8_t keyStatusFunction = 0x01;
constexpr uint8_t extendedReadFunction = 0x10;
constexpr uint8_t extendedStatusFunction = 0x11;

extern platform::FarPointer previousKeyboardService;

void handleKeyboardService(platform::Registers& registers);

// True when a key is waiting in the BIOS; key is then its BIOS word, which
// may be 0000h (Ctrl+Break): tell a waiting key by the result, not the word.
bool keyWaiting(uint16_t& key);

struct KeyRead {
    uint16_t character;
    uint16_t scanCode;
};
// Waits, idle, for a real key and reads it. The popup's prompts use it; with
// popupActive set the hook passes these calls straight to the BIOS.
KeyRead readKey();
