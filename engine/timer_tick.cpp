#include "engine/timer_tick.h"

#include "engine/engine_state.h"
#include "engine/installation_check.h"
#include "engine/interrupt_controller.h"
#include "engine/macro_store.h"
#include "engine/player.h"
#include "engine/popup_schedule.h"
#include "engine/recorder.h"
#include "engine/screen_output.h"
#include "platform/interrupt_entries.h"

namespace {

constexpr uint8_t printScreenInterrupt = 0x05;

// The buffer's bounds as the BIOS keeps them: a program may have moved or
// enlarged the buffer inside segment 0040h.
uint16_t nextSlot(uint16_t slot) {
    slot = static_cast<uint16_t>(slot + 2);
    if (slot >= platform::readFarWord(biosDataSegment, keyboardBufferEndOffset))
        slot = platform::readFarWord(biosDataSegment, keyboardBufferStartOffset);
    return slot;
}

uint16_t bufferHead() { return platform::readFarWord(biosDataSegment, keyboardHeadOffset); }
uint16_t bufferTail() { return platform::readFarWord(biosDataSegment, keyboardTailOffset); }

// A print takes seconds, a printer time-out longer: it runs with the tick
// acknowledged, so that the clock and the keyboard go on once the BIOS's
// print routine enables interrupts, on the interrupted stack where the call
// runs. Not while another device's interrupt is in service below the
// tick: the BIOS's end-of-interrupt after INT 1Ch would then clear that
// device's bit instead of the timer's. It is tried again at the next tick.
void issuePrintScreen() {
    if (!onlyTimerInService()) return;
    printScreenPending = 0;
    printScreenIssued = 1;
    acknowledgeTimer();
    platform::Registers registers = {};
    registers.flags = platform::interruptFlag;  // the BIOS returns to interrupts enabled
    platform::callInterrupt(printScreenInterrupt, registers);
    platform::disableInterrupts();
    printScreenIssued = 0;
}

void countDelay() {
    if (--delayTicks != 0) return;
    engineMode = EngineMode::PlayingBack;
    settle();
}

void checkScreenMatch() {
    // Found afresh at every check rather than when the event is stepped: a
    // pause can end inside the keyboard interrupt, on its small stack, where
    // no video BIOS call belongs; and a mode change during the wait is seen.
    // A graphics screen holds no text to match.
    if (!detectVideo()) return;
    platform::FarPointer text = {matchText, storeStart.segment};
    if (!screenTextMatches(matchRow, matchColumn, matchLength, text)) return;
    engineMode = EngineMode::PlayingBack;
    settle();
}

}  // namespace

platform::FarPointer previousTimerTick = {0, 0};

void feedBuffer() {
    while (eventsLeft > 0) {
        if (stepEvent() || engineMode != EngineMode::PlayingBack) break;
        uint16_t head = bufferHead();
        uint16_t tail = bufferTail();
        if (flushPending) {
            // A no-key event: nothing more until the program has read every key.
            if (head != tail) break;
            flushPending = 0;
        }
        // One slot is left free: with the buffer full the BIOS would drop
        // the user's own keys, Esc and the hot keys among them, with a beep.
        // A key of the user's may have filled it.
        uint16_t behind = nextSlot(tail);
        if (behind == head || nextSlot(behind) == head) break;
        uint16_t key = keyForRead();
        platform::writeFarByte(biosDataSegment, tail, platform::lowByte(key));
        platform::writeFarByte(biosDataSegment, static_cast<uint16_t>(tail + 1), platform::highByte(key));
        platform::writeFarWord(biosDataSegment, keyboardTailOffset, behind);
        advanceKey();
        if (engineMode == EngineMode::PlayingBack && delayAll > 0) {
            applyDelayAll();
            break;
        }
    }
    // A match screen as the macro's last event is not waited for here.
    if (eventsLeft == 0) engineMode = EngineMode::Idle;
}

void handleTimerTick(platform::Registers& registers) {
    // Ticks the entry had to pass on for want of room count here, so that
    // delays keep time.
    uint16_t ticks = static_cast<uint16_t>(1 + platform::takeTicksPassedOn());
    ticksSeen = static_cast<uint16_t>(ticksSeen + ticks);
    platform::Registers chained = registers;
    platform::callVector(previousTimerTick, chained);
    // An earlier handler may come back with interrupts enabled.
    platform::disableInterrupts();
    tickInterruptBell();
    if (printScreenIssued) return;

    // Not inside a keyboard interrupt: a BIOS that enables interrupts there
    // writes the tail it read before the tick behind its own key, over
    // whatever was fed meanwhile.
    if (!popupActive && engineMode == EngineMode::PlayingBack && bufferFeed && !printScreenPending &&
        keyboardNesting == 0 && !keyboardInService()) {
        platform::disableInterrupts();
        feedBuffer();
    }
    // The popup's own work stands still under it: no print from its stack,
    // nothing recorded while the menu is up or after Stop has closed the macro.
    if (printScreenPending && !popupActive) issuePrintScreen();
    for (; ticks != 0; --ticks) {
        if (engineMode == EngineMode::Delaying) countDelay();
        if (engineMode == EngineMode::Recording && !popupActive) recordTickDelay();
    }
    if (engineMode == EngineMode::Recording && !popupActive) recordShiftChange();
    if (!popupActive && engineMode == EngineMode::MatchingScreen) checkScreenMatch();
    checkPopupAtTick();
    if (engineMode == EngineMode::Starting && (biosShiftFlags() & heldShiftBits) == 0) beginPlayback();
}
