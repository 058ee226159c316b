#include "engine/keyboard_service.h"

#include "engine/engine_state.h"
#include "engine/parameter_block.h"
#include "engine/player.h"
#include "engine/macro_store.h"
#include "platform/interrupt_entries.h"

namespace {

bool isRead(uint8_t function) { return function == readKeyFunction || function == extendedReadFunction; }
bool isStatus(uint8_t function) { return function == keyStatusFunction || function == extendedStatusFunction; }

// Played keys are handed over only while a key of the macro is due, not to
// the popup, not under buffer feeding and not before a pending print screen.
bool macroCanServe() {
    return !popupActive && engineMode == EngineMode::PlayingBack && !bufferFeed && !printScreenPending;
}

void serveStatus(platform::Registers& registers) {
    uint16_t flags = static_cast<uint16_t>(registers.flags | platform::interruptFlag);
    if (flushPending) {
        // A no-key event: this one query sees no key waiting.
        flushPending = 0;
        registers.flags = static_cast<uint16_t>(flags | platform::zeroFlag);
        return;
    }
    registers.ax = storeWord(playCursor);  // the grey-key marker E0h stays
    registers.flags = static_cast<uint16_t>(flags & ~platform::zeroFlag);
}

void serveRead(platform::Registers& registers) {
    registers.ax = keyForRead();
    if (advanceKey()) settle();
    applyDelayAll();
}

bool biosKeyWaiting(uint8_t readFunction, const platform::Registers& caller) {
    platform::Registers status = caller;
    status.ax = platform::makeWord(static_cast<uint8_t>(readFunction + 1), 0);
    platform::callVector(previousKeyboardService, status);
    return !(status.flags & platform::zeroFlag);
}

// A read that can be served neither from the macro nor from the BIOS at once
// waits here, idle, rather than inside the BIOS: a macro key pressed during
// the wait is taken out of the BIOS buffer, and the BIOS would go on waiting
// for some other key while the macro's keys were due.
void waitForKey(platform::Registers& registers) {
    uint8_t function = platform::highByte(registers.ax);
    for (;;) {
        platform::disableInterrupts();
        if (macroCanServe()) {
            serveRead(registers);
            return;
        }
        bool realKey = biosKeyWaiting(function, registers);
        // The BIOS enables interrupts in its status call: a tick in there may
        // have made the macro's key due, and the macro goes first.
        platform::disableInterrupts();
        if (macroCanServe()) {
            serveRead(registers);
            return;
        }
        if (realKey) {
            // The key is waiting: the BIOS's read returns it at once.
            platform::passCallOn();
            return;
        }
        platform::idleWait();
    }
}

}  // namespace

platform::FarPointer previousKeyboardService = {0, 0};

void handleKeyboardService(platform::Registers& registers) {
    uint8_t function = platform::highByte(registers.ax);
    if (isStatus(function) && macroCanServe()) {
        serveStatus(registers);
    } else if (isRead(function) && macroCanServe()) {
        serveRead(registers);
    } else if (isRead(function) && !bufferFeed) {
        waitForKey(registers);
    } else {
        // Untouched, on the caller's stack: every register the BIOS (or a
        // handler installed before ours) returns reaches the caller, BX of
        // function 0Ah among them.
        platform::passCallOn();
    }
}

bool keyWaiting(uint16_t& key) {
    uint8_t function = parameterBlock.extendedKeyboard == 1 ? extendedStatusFunction : keyStatusFunction;
    platform::disableInterrupts();
    uint32_t reply = platform::callKeyboardService(platform::makeWord(function, 0));
    platform::enableInterrupts();
    if ((reply >> 16) & platform::zeroFlag) return false;
    key = static_cast<uint16_t>(reply);
    return true;
}

KeyRead readKey() {
    uint16_t key = 0;
    while (!keyWaiting(key)) platform::idleWait();
    uint8_t function = parameterBlock.extendedKeyboard == 1 ? extendedReadFunction : readKeyFunction;
    key = static_cast<uint16_t>(platform::callKeyboardService(platform::makeWord(function, 0)));
    platform::enableInterrupts();
    return {platform::lowByte(key), platform::highByte(key)};
}
