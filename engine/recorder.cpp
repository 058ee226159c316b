/*
 * Turns keys, timer ticks and shift changes into events of the open macro. The entry points share
 * delayTicks, and a counted delay is written before the key or shift byte that ended it, so events
 * keep the order in which they happened.
 */
#include "engine/recorder.h"

#include "common/macro_file.h"
#include "engine/engine_state.h"
#include "engine/macro_store.h"
#include "engine/screen_output.h"

namespace {

constexpr uint16_t longestRecordedDelay = 255;

// Delays and shift changes only between keys: never as the first word.
bool roomAfterFirstKey() { return recordCount > 0 && recordCount < freeEvents; }

}  // namespace

void recordPendingDelay() {
    if (!recordDelays || delayTicks == 0) return;
    if (roomAfterFirstKey()) appendEvent(static_cast<uint8_t>(delayTicks), DelayEvent);
    // Cleared even when nothing was appended, so ticks before the first key are dropped.
    delayTicks = 0;
}

void recordKey(uint8_t character, uint8_t scanCode) {
    recordPendingDelay();
    if (recordCount < freeEvents)
        appendEvent(character, scanCode);
    else
        soundInterruptBell();
}

void recordTickDelay() {
    if (!recordDelays) return;
    if (++delayTicks >= longestRecordedDelay) recordPendingDelay();
}

void recordShiftChange() {
    if (!recordShiftState) return;
    uint8_t shiftByte = biosShiftFlags();
    if (shiftByte == lastShiftByte) return;
    recordPendingDelay();
    lastShiftByte = shiftByte;
    if (roomAfterFirstKey()) appendEvent(shiftByte, ShiftStateEvent);
}
