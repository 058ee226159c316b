// Keys as the configurator reads them: through the standard BIOS keyboard
// functions, whatever extendedKeyboard holds.
#pragma once
#include <stdint.h>

struct KeyPress {
    uint8_t code;      // the character, or the scan code of a key without one
    bool isCharacter;
};

// Character codes and scan codes the question screens act on.
constexpr uint8_t backspaceCharacter = 0x08;
constexpr uint8_t enterCharacter = 0x0D;
constexpr uint8_t escapeCharacter = 0x1B;
constexpr uint8_t upScanCode = 0x48;
constexpr uint8_t leftScanCode = 0x4B;
constexpr uint8_t rightScanCode = 0x4D;
constexpr uint8_t downScanCode = 0x50;

// Polls INT 16h 01h until a key waits, then takes it with 00h.
KeyPress waitKey();

inline bool isCharacterKey(KeyPress key, uint8_t character) { return key.isCharacter && key.code == character; }
inline bool isScanKey(KeyPress key, uint8_t scanCode) { return !key.isCharacter && key.code == scanCode; }
