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
    Multiplex = 0x2F,        // multiplex interrupt: installation checks
};

// Far address of the entry that calls the engine's handler for this vector,
// for a vector about to be set to it: the entry notes the vector's present
// handler as the one to pass interrupts on to when its stacks are full.
FarPointer hookEntry(HookedInterrupt which);
// The same address, with no side effect, in the copy of this program whose
// data segment is given (on DOS, the code of that copy; the host has one
// set of entries, whatever the segment).
FarPointer entryAddress(HookedInterrupt which, uint16_t dataSegment);
// True when no entry of that copy is running, so that none of its frames
// lies on any stack (on DOS its stack pool is all free). The host's
// entries are plain calls that the simulation makes: always true.
bool entriesIdleIn(uint16_t dataSegment);

// The multiplex entry hands only the calls with this AH to its handler and
// passes every other INT 2Fh straight on to the previous one, on the
// caller's stack (DOS and other resident programs call it often). Set
// before the vector is hooked. The host hands every call over.
void setMultiplexFilter(uint8_t functionNumber);

// Called by a handler, with interrupts disabled, right before it returns:
// the call goes on to the vector's previous handler as if the entry had
// jumped there at once, with the caller's registers and flags as they came
// (whatever the handler left in its frame is dropped), and everything that
// handler returns reaches the caller.
void passCallOn();

// The ticks the timer entry passed straight on since the last call, for
// want of room for its stack: a keyboard driver before ours that lets the
// next key in early can nest the entries deeper than their stacks hold.
// The engine counts them at its next tick, so that delays keep time. Call
// with interrupts disabled; the count starts again at 0.
uint16_t takeTicksPassedOn();

// The word in which the disk entry counts the calls in progress. On DOS the
// entry keeps that count itself, on the caller's stack, around the previous
// INT 13h handler, and calls no C++ handler; on the host handleDiskService
// keeps the same count.
void countDiskCallsIn(uint16_t* counter);

}  // namespace platform

// Implemented by the engine (handleMultiplex answers for kvnres only). The platform's entries call them with the
// interrupted program's registers; changes go back to that program.
void handleKeyboardInterrupt(platform::Registers& registers);
void handleDiskService(platform::Registers& registers);  // host only, see countDiskCallsIn
void handleKeyboardService(platform::Registers& registers);
void handleTimerTick(platform::Registers& registers);
void handleDosIdle(platform::Registers& registers);
void handleMultiplex(platform::Registers& registers);
