// The engine's interrupt entry points as the platform calls them.
//
// The engine hooks a vector as on DOS: it saves getVector(n), then calls
// setVector(n, hookEntry(...)). The platform's entry at that far address
// calls the matching handle... function below with the interrupted
// program's registers; whatever the handler leaves in them (AX, the flags)
// goes back to that program. A handler chains with callVector(saved, regs).
//
// On DOS each entry is an assembly stub (save every register, load the
// engine's segments, switch stacks, call, restore, iret). On the host the
// entries are fake far addresses that the simulated PC's interrupt
// dispatcher routes to these functions.
#pragma once
#include <stdint.h>

#include "platform/machine.h"

namespace platform {

enum class HookedInterrupt : uint8_t {
    Keyboard = 0x09,         // keyboard hardware interrupt (IRQ 1)
    Disk = 0x13,             // BIOS disk service
    KeyboardService = 0x16,  // BIOS keyboard service
    TimerTick = 0x1C,        // user timer tick, issued by the BIOS INT 08h
    DosIdle = 0x28,          // DOS idle call
};

// Far address of the entry that calls the engine's handler for this vector.
FarPointer hookEntry(HookedInterrupt which);

}  // namespace platform

// Implemented by the engine. The platform's entries call them with the
// interrupted program's registers; changes go back to that program.
void handleKeyboardInterrupt(platform::Registers& registers);
void handleDiskService(platform::Registers& registers);
void handleKeyboardService(platform::Registers& registers);
void handleTimerTick(platform::Registers& registers);
void handleDosIdle(platform::Registers& registers);
