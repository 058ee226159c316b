// A question answered by typing into a one-line field.
#pragma once

constexpr char fieldFiller = static_cast<char>(0xB0);  // light shade: an empty position
// The answer buffer holds the field, the blank behind it and a zero.
constexpr int answerBufferExtra = 2;

// Draws the input screen with "label? " and the field on row 5 and lets the
// user edit the answer: characters fill the field up to maximumLength,
// Backspace or Left takes the last one back, Esc empties a field that holds
// something, Enter ends. The answer buffer (maximumLength + 2 bytes) comes
// in with the current answer and goes out with the one typed; it is empty
// when the user backed out (Enter or Esc on an empty field).
void promptForText(const char* question, const char* label, int maximumLength, char* answer);
