// Which shift keys must be held for the BIOS to type a key word. The rows of
// the key-name table come in sections (keys alone, with Shift, with Ctrl,
// with Alt, then characters from Alt and the numeric keypad, application
// keys and keywords), so a word's section says what the BIOS needs.
#pragma once
#include <stdint.h>

enum KeySection : uint8_t {
    KeyAloneSection = 1,
    ShiftSection = 2,
    CtrlSection = 4,
    AltSection = 8,
};

// The keyboard sections that hold the word (0: no such row, or only rows
// whose shift keys the table does not say).
uint8_t keySectionsOf(uint16_t word);

// False when the word can never arrive with every shift key of shiftMask
// held: with Alt held the BIOS types Alt codes, with Ctrl (and no Alt) Ctrl
// codes, with a Shift key alone Shift codes. Words of no keyboard section
// are given the benefit of the doubt.
bool typableWithShifts(uint16_t word, uint8_t shiftMask);

// The name of the first keyboard-section row holding the word, or nullptr.
// (txt2kvn's own walk: the by-code index is kvn2txt's, not worth its room here.)
const char* keyboardName(uint16_t word);

// The name of the same key in the section that shiftMask selects, such as
// "<Ctrl F1>" for F1 with Ctrl; nullptr when the table has none.
const char* nameWithShifts(uint16_t word, uint8_t shiftMask);
