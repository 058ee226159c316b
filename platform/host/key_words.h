// The BIOS key words of every key in each shift state, as an enhanced
// keyboard BIOS stores them in its buffer: scan code in the high byte,
// character in the low byte.
#pragma once
#include <stdint.h>

namespace host {

constexpr uint16_t noKeyWord = 0xFFFF;  // the BIOS stores nothing

enum class KeyGroup : uint8_t {
    Plain,
    Letter,  // Caps Lock swaps the plain and shifted words
    Keypad,  // Num Lock swaps them; Alt with a digit composes a character
};

struct KeyWordRow {
    uint8_t makeCode;
    bool gray;  // sent with the E0h prefix
    KeyGroup group;
    uint16_t plain;
    uint16_t shifted;
    uint16_t withCtrl;
    uint16_t withAlt;
};

// The row of a key, or nullptr for shift, lock and special keys.
const KeyWordRow* findKeyWordRow(uint8_t makeCode, bool gray);
// Rows in table order, ending with a row whose make code is 0.
const KeyWordRow* keyWordRows();

// The word the BIOS stores for a key pressed with the given shift flags
// (0040:0017), or noKeyWord. Alt takes precedence over Ctrl, Ctrl over
// Shift, as in the BIOS.
uint16_t keyWordFor(const KeyWordRow& row, uint8_t shiftFlags);

// The value of a keypad digit key for Alt composition, or -1.
int keypadDigit(uint8_t makeCode);

}  // namespace host
