// The engine's shared state: its mode word, the settings taken at start-up
// and the variables of playback, recording and popup scheduling. Every
// handler reads and writes these directly; all are plain statics, zero- or
// constant-initialised, so nothing has to run before the first interrupt.
#pragma once
#include <stdint.h>

#include "platform/machine.h"

// Exactly one value at a time; the values are single bits but never combined.
enum class EngineMode : uint16_t {
    Idle = 0,
    Recording = 0x0001,
    PlayingBack = 0x0002,
    Starting = 0x0004,
    WaitingForKey = 0x0010,
    Delaying = 0x0020,
    Completing = 0x0040,
    MatchingScreen = 0x0080,
    Paused = 0x8000,
};

// Shift, Ctrl and Alt bits of the BIOS shift-flags byte; the higher bits are
// the lock and insert toggles.
enum ShiftMask : uint8_t {
    RightShiftBit = 0x01,
    LeftShiftBit = 0x02,
    CtrlBit = 0x04,
    AltBit = 0x08,
};
constexpr uint8_t heldShiftBits = 0x0F;

// Fixed places in the BIOS data area and the print-screen status byte.
constexpr uint16_t biosDataSegment = 0x0040;
constexpr uint16_t shiftFlagsOffset = 0x0017;
constexpr uint16_t keyboardHeadOffset = 0x001A;
constexpr uint16_t keyboardTailOffset = 0x001C;
// Where the BIOS keeps the buffer's bounds: 001Eh and 003Eh (16 two-byte
// slots) after a reset, but a program may move or enlarge the buffer
// elsewhere in segment 0040h.
constexpr uint16_t keyboardBufferStartOffset = 0x0080;
constexpr uint16_t keyboardBufferEndOffset = 0x0082;
constexpr uint16_t printScreenSegment = 0x0050;
constexpr uint16_t printScreenStatusOffset = 0x0000;

// Settings, set once by the launchers from the command line.
extern uint16_t autoStart;
extern uint16_t storeSize;  // bytes of the store block
extern uint16_t recordDelays;
extern uint16_t bufferFeed;
extern uint16_t recordShiftState;

extern EngineMode engineMode;
extern EngineMode pausedMode;

// The store is one DOS block; every cursor into it is an offset within
// storeStart's segment (storeStart.offset is always 0).
extern platform::FarPointer storeStart;
extern uint16_t storeCursor;   // header at which the last walk stopped
extern uint16_t freeEvents;    // event words that may still be recorded
extern uint16_t recordCursor;  // where the next recorded word goes
extern uint16_t recordCount;   // words recorded so far in the open macro

extern uint16_t playCursor;  // next event word to play
extern uint16_t eventsLeft;  // words of the current macro not yet played
extern uint16_t repeatCount; // extra deliveries owed for the key at playCursor
extern uint16_t delayTicks;  // countdown while Delaying, count-up while Recording
extern uint16_t delayAll;
extern uint16_t flushPending;
extern uint16_t printScreenPending;
extern uint16_t printScreenIssued;  // the timer's INT 5 runs: ticks in it only chain

extern uint16_t matchLength;
extern uint8_t matchRow;
extern uint8_t matchColumn;
extern uint16_t matchText;  // offset of the text inside the store

extern uint16_t currentShift;  // held shift bits at the latest keyboard interrupt
extern uint8_t lastShiftByte;  // whole shift byte as shift recording last saw it
extern uint8_t pendingCommand; // menu letter left by a direct hot key

extern uint16_t popupRequest;
extern uint16_t textModeWait;  // ticks a request has waited on a graphics screen
extern uint16_t popupActive;
extern uint16_t busyCount;
extern uint16_t keyboardNesting;

// Where DOS keeps its InDOS byte; recorded at installation.
extern platform::FarPointer inDosFlag;
// The stack the popup runs on; recorded at installation.
extern platform::FarPointer engineStack;

// Puts every variable above back to its initial value; the settings too.
// The launchers never need it (statics start that way); tests do.
void resetEngineState();

// The BIOS's print-screen status: 0 after a good print, FFh after a failed
// one, 1 only while a print runs.
constexpr uint8_t printScreenRunning = 1;
inline bool printScreenUnderWay() {
    return platform::readFarByte(printScreenSegment, printScreenStatusOffset) == printScreenRunning;
}

inline uint8_t biosShiftFlags() { return platform::readFarByte(biosDataSegment, shiftFlagsOffset); }
