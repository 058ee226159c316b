// "<Key:hhhh>": any event word by its four hexadecimal digits, for words
// that have no name of their own. txt2kvn stores the word as it stands,
// never packed into a repeat, so a listing can hold every macro file.
#pragma once
#include <stdint.h>

constexpr uint16_t rawKeyLength = 10;  // "<Key:" four digits ">"

// Writes the token and a zero into text (room for rawKeyLength + 1).
void formatRawKey(char* text, uint16_t word);
