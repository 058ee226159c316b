// When the popup may run: a check at every timer tick and one at the DOS
// idle interrupt, and the disk hook that keeps it out of disk calls. The
// popup itself runs on the engine's own stack.
#pragma once
#include <stdint.h>

#include "platform/machine.h"

extern platform::FarPointer previousDiskService;
extern platform::FarPointer previousDosIdle;

// Opens the popup when one is requested and DOS, the disk and the keyboard
// handler are all quiet. Runs inside the timer tick.
void checkPopupAtTick();

void handleDiskService(platform::Registers& registers);
void handleDosIdle(platform::Registers& registers);

// On engineStack with interrupts enabled and popupActive set: saves the top
// row, runs the menu, puts the row back.
void runPopup();
