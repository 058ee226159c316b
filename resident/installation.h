// The second half of the launchers' start-up: the popup's stack recorded,
// the five vectors hooked, the autostart prepared; and for kvnres the keep
// call that leaves the program and its store in memory.
#pragma once
#include <stdint.h>

#include "platform/machine.h"

// engineStack = popupStack; hooks INT 09h, 13h, 16h (not under buffer
// feeding), 1Ch and 28h in this order; with autoStart, selects the first
// macro of the store, if there is one.
void installEngine(platform::FarPointer popupStack);

// Paragraphs from the PSP past the end of the store's block, in 16-bit
// arithmetic: the store is the next block behind the program's.
uint16_t residentParagraphsFor(uint16_t storeBytes, uint16_t storeSegment, uint16_t programSegment);

// Terminates and stays resident with exit code 0. Does not return on DOS.
void stayResident();
