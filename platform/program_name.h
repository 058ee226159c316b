// The program events at the start of a macro, against the program running
// in the foreground, for the keyboard interrupt: read from memory as DOS
// keeps it, without a DOS call.
#pragma once
#include <stdint.h>

#include "platform/machine.h"

namespace platform {

// Where DOS keeps the name of a running program.
enum ProgramNameSource : uint8_t {
    NoProgramName = 0,        // nowhere known: no name matches
    BlockProgramName = 1,     // bytes 8 to 15 of the memory control block in front of the PSP (DOS 4 on)
    PathProgramName = 2,      // the full path behind the program's environment, without folders and extension (DOS 3)
};

constexpr uint16_t foreignMacro = 0x8000;

// Where DOS keeps the names here, and the word where it keeps the current
// PSP: set once at start-up.
extern uint8_t programNameSource;
extern FarPointer currentProcessWord;

// header: a macro record in the store at storeSegment (the format's 5-byte
// header, then its event words); psp: the foreground program's PSP, or 0
// for the one in currentProcessWord.
// Returns the words that the program events at the start of the macro
// take (each F1h with the name's length, then the upper-case name two
// characters to a word), with foreignMacro set when there are some and
// none names the running program. The running name ends at a zero, a blank
// or a dot and is compared in upper case; an environment without a path
// names nothing.
uint16_t leadingProgramWords(uint16_t storeSegment, uint16_t header, uint16_t psp);

}  // namespace platform
