// Macros limited to programs: which program DOS runs in the foreground,
// read at interrupt time without calling DOS, and whether the program
// events at the start of a macro name it.
#pragma once
#include <stdint.h>

#include "platform/program_name.h"

// Where the foreground program's name is found, chosen once at start-up
// (platform::ProgramNameSource).
enum class ProgramNames : uint8_t {
    Unknown = platform::NoProgramName,            // DOS gives no way to know: program macros never play
    FromMemoryBlock = platform::BlockProgramName,  // DOS 4 and later
    FromEnvironment = platform::PathProgramName,   // DOS 3
};

// Start-up, after the InDOS address is known: finds the current PSP in
// DOS's swappable data area and picks where the names are. False when DOS
// keeps no such area: the current PSP, ours now, is not where it would be.
bool findForegroundProgram();
ProgramNames foregroundProgramNames();

// The words of the program events in front of the macro at header, with
// platform::foreignMacro set when the macro may not play now: it names
// programs, and none is the one in the foreground (the program the popup
// interrupted, while the popup runs).
uint16_t programWordsOf(uint16_t header);
using platform::foreignMacro;
