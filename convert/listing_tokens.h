// Tokens of the listing text: one-character keys, "<<", bracketed names with
// their number suffixes, and the match-screen keyword's position and text.
#pragma once
#include <stdint.h>

#include "common/macro_file.h"

struct ListingToken {
    uint8_t kind;    // the row's scan code: a key's scan code or an event kind
    uint8_t value;   // the row's character, or the number after a colon
    uint16_t start;  // column of its first character, for the caret
    // The bracketed name stopped at a ":" rather than at ">": only then do a
    // number or a match-screen position belong to it. After "<Pause>" a ":"
    // is the colon key, so "<Pause>:3" stays the pause and two keys.
    bool endsAtColon;
    // "<Key:hhhh>": value and kind hold the word, which is stored as it stands.
    bool rawWord;
    // A number after a colon above 255, of which only the low 8 bits count:
    // the number as written (hugeNumber when it has more digits than 32 bits hold).
    bool numberTooLarge;
    bool hugeNumber;
    uint32_t number;
};

// Reads the token at column `at` and moves past it. False when its name is
// in no row or is longer than any name, or "<Key:" lacks its four
// hexadecimal digits and ">".
bool readListingToken(const char* line, uint16_t length, uint16_t& at, ListingToken& token);

struct MatchScreenText {
    uint8_t row;         // from 0, as the file holds it
    uint8_t column;      // from 0
    uint8_t length;      // of the text, each ">>" counted as one ">"
    uint16_t textStart;  // where the text stands in the line, as written
};

// The text's next byte, read from the line at `at` (">>" gives one ">"):
// the text needs no room of its own.
inline char nextMatchTextByte(const char* line, uint16_t& at) {
    char c = line[at++];
    if (c == '>') ++at;
    return c;
}

// Reads ":row,column,text>" behind a match-screen keyword whose name ended
// at the colon (endsAtColon). False when the colon is missing, a number is out of range or not followed by ",", the
// text is empty, longer than 255 characters or has no closing ">".
bool readMatchScreenText(const char* line, uint16_t length, uint16_t& at, MatchScreenText& match);
