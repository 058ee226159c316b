// kvn2txt's work: a macro file turned into the listing that txt2kvn reads.
#pragma once
#include <stdint.h>

constexpr uint16_t defaultLineLimit = 65;

struct ListingSettings {
    uint16_t lineLimit;  // a line is written out before an item that would pass it
    bool separateText;   // one-character items and longer items on separate lines
    // A listing that txt2kvn compiles back to the very same words: "<<",
    // ">>" in match texts, "<Key:hhhh>" for words without a token of their
    // own, and no runs that txt2kvn would pack differently.
    bool lossless = false;
};

// With lossless, lines stay below txt2kvn's 1,023 characters: the limit
// plus "<Space>" for a trailing blank, or one match screen alone.
constexpr uint16_t losslessLineLimit = 1016;

// Lists inputName into outputName, printing every message. Returns the exit
// status: 0 when the whole file was listed, 1 after any error.
int listMacroFile(const char* inputName, const char* outputName, const ListingSettings& settings);
