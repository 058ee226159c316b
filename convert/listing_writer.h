// kvn2txt's work: a macro file turned into the listing that txt2kvn reads.
#pragma once
#include <stdint.h>

constexpr uint16_t defaultLineLimit = 65;

struct ListingSettings {
    uint16_t lineLimit;  // a line is written out before an item that would pass it
    bool separateText;   // one-character items and longer items on separate lines
};

// Lists inputName into outputName, printing every message. Returns the exit
// status: 0 when the whole file was listed, 1 after any error.
int listMacroFile(const char* inputName, const char* outputName, const ListingSettings& settings);
