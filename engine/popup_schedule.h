// When the popup may run: a check at every timer tick and one at the DOS
// idle interrupt, and the disk hook that keeps it out of disk calls.
#pragma once
#include <stdint.h>

#include "platform/machine.h"

extern platform::FarPointer previousDiskService;
extern platform::FarPointer previousDosIdle;

// Opens the popup when one is requested and DOS, the disk and the keyboard
// handler are all quiet.
void checkPopupAtTick();

void handleDiskService(platform::Registers& registers);
void handleDosIdle(platform::Registers& registers);
