// The second half of the launchers' start-up: the popup's stack recorded,
// the five vectors hooked, the autostart prepared; and for kvnres the
// store's place and the keep call that leaves the resident part and the
// store in memory.
#pragma once
#include <stdint.h>

#include "platform/machine.h"

// engineStack = popupStack; hooks INT 09h, 13h, 16h (not under buffer
// feeding), 1Ch and 28h in this order; with autoStart, selects the first
// macro of the store, if there is one.
void installEngine(platform::FarPointer popupStack);

// kvnres's store allocation (an allocateStore with the same size rule):
// the program's own block grows by the store, which lies behind the image
// until stayResident moves it down behind the resident part. Where the
// block cannot grow (a block in use right behind it), the store gets a
// block of its own in low memory. storeStart is null when DOS has no room.
uint16_t allocateStoreBehindImage(uint16_t fileParagraphs);

// Gives the environment block back: the resident engine never reads it.
void releaseEnvironment();

// Terminates and stays resident with exit code 0. The keep call holds the
// program's own block only, never a size computed from where another block
// lies: the resident part, and the store after moving it down over the
// start-up-only part when it lies behind the image. A store in a block of
// its own stays allocated by itself. Does not return on DOS.
void stayResident();
