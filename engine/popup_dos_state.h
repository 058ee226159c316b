// The DOS state the popup takes over from the program it interrupted, and
// gives back when it closes. Load and Save call DOS on that program's
// behalf: with its PSP they would use its handle table, with its INT 23h
// and INT 24h a Ctrl+Break or a missing disk could end it from inside the
// popup (which then never returns), and the popup's own failures would
// overwrite the extended error that the program may be about to read.
#pragma once
#include <stdint.h>

#include "platform/machine.h"

// Our own Ctrl+Break and critical-error handling for DOS calls made on our
// own behalf: INT 23h ignored, INT 24h answering Fail, and with the BIOS's
// Ctrl+Break (INT 1Bh) too when count is guardedWithBiosBreak. What stood
// there goes into saved. Written straight into the vector table with
// interrupts off, so that no DOS call comes before they are in place.
constexpr uint8_t guardedDosHandlers = 2;    // INT 23h and 24h
constexpr uint8_t guardedWithBiosBreak = 3;  // and INT 1Bh
void takeBreakAndErrorHandling(platform::FarPointer* saved, uint8_t count);
// Puts saved back the same way.
void giveBackBreakAndErrorHandling(const platform::FarPointer* saved, uint8_t count);

// At installation: the engine's own PSP and the DOS version.
void recordEngineProcess();

// For the popup's duration: INT 1Bh and 23h ignored, INT 24h answering
// Fail (in place before the first DOS call), DOS's break check off, the
// current PSP and the DTA the engine's; the program's vectors, break
// check, PSP, DTA and DOS's extended error information saved, and the keys
// waiting for it in the BIOS's buffer set aside (the buffer then holds
// only what is typed into the popup).
void takeOverDosState();
// Puts back everything takeOverDosState saved, the extended error, then the
// break check, the waiting keys in front of any the popup left, and last
// the vectors; drops the BIOS's Ctrl+Break flag, so that a break made while
// the popup was open, or pending when it opened, reaches no program.
void giveBackDosState();

// The PSP of the program the popup interrupted, while the popup runs.
uint16_t interruptedProgramPsp();

// The engine's PSP, as recorded at installation.
uint16_t enginePrefixSegment();
