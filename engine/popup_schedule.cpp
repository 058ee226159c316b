#include "engine/popup_schedule.h"

#include "engine/engine_state.h"
#include "engine/interrupt_controller.h"
#include "engine/popup_dos_state.h"
#include "engine/popup_menu.h"
#include "engine/screen_output.h"
#include "platform/stack_switch.h"

namespace {

// What the InDOS byte holds while DOS waits for console input and issues
// the idle call: DOS may be entered again there, but not deeper inside.
constexpr uint8_t inDosAtIdle = 1;

uint8_t inDosByte() { return platform::readFarByte(inDosFlag.segment, inDosFlag.offset); }

// DOS 3.1 and later, and FreeDOS, keep the critical-error flag in the byte
// before InDOS. It is set while DOS's INT 24h handler runs, where InDOS
// itself reads 0: DOS must not be entered then.
bool criticalErrorUnderWay() {
    return platform::readFarByte(inDosFlag.segment, static_cast<uint16_t>(inDosFlag.offset - 1)) != 0;
}

// DOS is no deeper than deepestInDos and not in a critical error. The
// InDOS byte belongs to DOS (and to every other resident program that
// looks at it): it is read, never written.
bool dosAllows(uint8_t deepestInDos) { return inDosByte() <= deepestInDos && !criticalErrorUnderWay(); }

// Ticks a request waits for the program to go back to a text mode before it
// is given up: about two seconds.
constexpr uint16_t textModeWaitTicks = 36;

void giveUpRequest() {
    popupRequest = 0;
    pendingCommand = 0;
    if (engineMode == EngineMode::Completing) engineMode = EngineMode::Idle;
    soundInterruptBell();
}

// On a graphics screen the popup would draw into the picture and take keys
// meant for the program: the request waits for a text mode, counted at the
// ticks, and is given up with a bell when none comes.
bool screenAllowsPopup(bool atTick) {
    if (detectVideo()) {
        textModeWait = 0;
        return true;
    }
    if (atTick && ++textModeWait >= textModeWaitTicks) {
        textModeWait = 0;
        giveUpRequest();
    }
    return false;
}

void popupOnEngineStack() {
    platform::enableInterrupts();
    takeOverDosState();
    detectVideo();
    saveScreenRow(0);
    runMenu();
    restoreScreenRow();
    giveBackDosState();
    platform::disableInterrupts();
}

// What the tick and the idle call both ask before they open the popup: none
// open, one asked for, a text screen, no disk call under way, DOS where
// the popup may call it.
bool popupMayOpen(bool atTick) {
    return !popupActive && popupRequest && screenAllowsPopup(atTick) && busyCount == 0 &&
           dosAllows(atTick ? 0 : inDosAtIdle);
}

void checkPopupAtIdle() {
    // Some resident program may issue the idle call from inside its own
    // hardware interrupt: the popup waits for keys and ticks, which would
    // never come.
    if (!popupMayOpen(false) || !noInterruptInService()) return;
    popupRequest = 0;
    runPopup();
}

}  // namespace

platform::FarPointer previousDiskService = {0, 0};
platform::FarPointer previousDosIdle = {0, 0};

// Back on the entry's stack with interrupts disabled: it has no room for
// what would come in.
void runPopup() {
    platform::disableInterrupts();
    popupActive = 1;
    platform::runOnStack(engineStack, popupOnEngineStack);
    popupActive = 0;
}

void checkPopupAtTick() {
    // A tick that came inside another device's handler (an AT BIOS's INT
    // 09h enables interrupts before its end-of-interrupt; so do mouse,
    // network and disk handlers) leaves that device in service: no key
    // or further interrupt of it would reach the popup.
    if (!popupMayOpen(true) || !onlyTimerInService()) return;
    // The popup waits for keys with the timer interrupt still in service:
    // the controller must hear the end of it now, or no tick or key comes.
    acknowledgeTimer();
    popupRequest = 0;
    runPopup();
}

void handleDiskService(platform::Registers& registers) {
    // Counted so that the popup never starts in the middle of a disk call.
    ++busyCount;
    platform::Registers chained = registers;
    platform::callVector(previousDiskService, chained);
    // The BIOS comes back with interrupts enabled.
    platform::disableInterrupts();
    uint16_t callerDs = registers.ds;
    uint16_t callerBp = registers.bp;
    registers = chained;
    registers.ds = callerDs;
    registers.bp = callerBp;
    registers.flags = static_cast<uint16_t>(chained.flags | platform::interruptFlag);
    --busyCount;
}

void handleDosIdle(platform::Registers& registers) {
    platform::Registers chained = registers;
    platform::callVector(previousDosIdle, chained);
    // An earlier handler may come back with interrupts enabled.
    platform::disableInterrupts();
    checkPopupAtIdle();
}
