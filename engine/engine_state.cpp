/*
 * Holds the one copy of the variables that the engine's parts share, and a function that puts them
 * all back to their starting values. A variable added here needs a line in that function too, or
 * its value carries over from one test to the next.
 */
#include "engine/engine_state.h"

#include "platform/transient.h"

// Read by the start-up alone: it selects the first macro before the keep.
TRANSIENT_BSS uint16_t autoStart;
uint16_t storeSize = 0;
uint16_t recordDelays = 0;
uint16_t bufferFeed = 0;
uint16_t recordShiftState = 0;

// recordCommand and clearCommand go ahead only from Idle.
EngineMode engineMode = EngineMode::Idle;
// Tells stopCommand, while engineMode is Paused, whether a recording is still open and has to be
// closed.
EngineMode pausedMode = EngineMode::Idle;

platform::FarPointer storeStart = {0, 0};
uint16_t storeCursor = 0;
// At 0, recordCommand goes back to the menu without prompting.
uint16_t freeEvents = 0;
uint16_t recordCursor = 0;
uint16_t recordCount = 0;

uint16_t playCursor = 0;
uint16_t eventsLeft = 0;
uint16_t repeatCount = 0;
uint16_t delayTicks = 0;
uint16_t delayAll = 0;
uint16_t flushPending = 0;
uint16_t printScreenPending = 0;
uint16_t printScreenIssued = 0;

uint16_t matchLength = 0;
uint8_t matchRow = 0;
uint8_t matchColumn = 0;
uint16_t matchText = 0;

uint16_t currentShift = 0;
uint8_t lastShiftByte = 0;
uint8_t pendingCommand = 0;

uint16_t popupRequest = 0;
uint16_t textModeWait = 0;
uint16_t popupActive = 0;
uint16_t busyCount = 0;
uint16_t keyboardNesting = 0;

platform::FarPointer inDosFlag = {0, 0};
platform::FarPointer engineStack = {0, 0};

// Only clears the variables: a store block that storeStart pointed to is not given back to DOS.
void resetEngineState() {
    autoStart = storeSize = recordDelays = bufferFeed = recordShiftState = 0;
    engineMode = pausedMode = EngineMode::Idle;
    storeStart = {0, 0};
    storeCursor = freeEvents = recordCursor = recordCount = 0;
    playCursor = eventsLeft = repeatCount = delayTicks = delayAll = flushPending = printScreenPending = 0;
    printScreenIssued = 0;
    matchLength = matchText = 0;
    matchRow = matchColumn = 0;
    currentShift = 0;
    lastShiftByte = pendingCommand = 0;
    popupRequest = popupActive = busyCount = keyboardNesting = 0;
    textModeWait = 0;
    inDosFlag = engineStack = {0, 0};
}
