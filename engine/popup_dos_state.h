// The DOS state the popup takes over from the program it interrupted, and
// gives back when it closes. Load and Save call DOS on that program's
// behalf: with its PSP they would use its handle table, with its INT 23h
// and INT 24h a Ctrl+Break or a missing disk could end it from inside the
// popup (which then never returns), and the popup's own failures would
// overwrite the extended error that the program may be about to read.
#pragma once
#include <stdint.h>

// At installation: the engine's own PSP and the DOS version.
void recordEngineProcess();

// For the popup's duration: INT 1Bh and 23h ignored, INT 24h answering
// Fail, the current PSP and the DTA the engine's; the program's vectors,
// PSP, DTA and DOS's extended error information saved.
void takeOverDosState();
// Puts back everything takeOverDosState saved, the extended error last.
void giveBackDosState();

// The engine's PSP, as recorded at installation.
uint16_t enginePrefixSegment();
