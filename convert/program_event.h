// "<Program:NAME>" as kvn2txt lists it: a macro limited to the programs it
// names. txt2kvn stores the name (a DOS file name without path and
// extension) in upper case, so that the engine matches it whatever case DOS
// or the listing used.
#pragma once
#include <stdint.h>

#include "common/macro_file.h"

constexpr uint16_t mostProgramEventWords = 1 + (longestProgramName + 1) / 2;

struct ProgramName {
    uint8_t length;
    char text[longestProgramName];
};

// The name held by count words that start with a program event, when they
// are exactly what txt2kvn stores for a "<Program:NAME>" (so that listing
// it compiles back to the same words); count is 1 + (length + 1) / 2.
bool programNameOf(const uint16_t* words, uint16_t count, ProgramName& name);

// "<Program:NAME>" and a zero into item; returns its length.
uint16_t formatProgramItem(const ProgramName& name, char* item);
constexpr uint16_t longestProgramItem = 10 + longestProgramName;
