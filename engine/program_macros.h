// Macros limited to programs: which program DOS runs in the foreground,
// read at interrupt time without calling DOS, and whether the program
// events at the start of a macro name it.
#pragma once
#include <stdint.h>

#include "platform/program_name.h"

// Start-up, after the InDOS address is known: finds the current PSP in
// DOS's swappable data area and picks where the names are (the memory
// blocks from DOS 4 on, the environment paths before). False when DOS
// keeps no such area (the current PSP, ours now, is not where it would
// be): then no program event matches.
bool findForegroundProgram();

// The words of the program events in front of the macro at header, with
// foreignMacro set when the macro may not play now: it names programs, and
// none is the one in the foreground (the program the popup interrupted,
// while the popup runs).
uint16_t programWordsOf(uint16_t header);
using platform::foreignMacro;
