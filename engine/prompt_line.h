// A one-line editor on the top row, for the file name of Load and Save,
// and the top-row messages that wait for any key.
#pragma once
#include <stdint.h>

#include "engine/keyboard_service.h"

// Field characters: free positions and the cursor mark.
constexpr char fieldFill = static_cast<char>(176);   // light shade
constexpr char fieldCursor = static_cast<char>(178); // dark shade

// Writes text (a prompt line ending in a 2-byte blank run) at column 0, then
// label and "? " and an editable field of maxLength characters, centred in
// the rest of the row. buffer holds maxLength + 2 bytes; the text already in
// it is offered for editing. The cursor stays at the end of the text: Left
// arrow and Backspace take back the last character, Esc empties a field
// with text and cancels an empty one, Enter accepts. The answer is the text
// left in buffer, empty when cancelled.
void promptLine(const char* text, const char* label, uint16_t maxLength, char* buffer);

// Writes a message line (80 cells) at column 0, sounds the bell and reads
// the key that answers it (any key goes on after an error).
KeyRead askWithMessage(const char* line);
