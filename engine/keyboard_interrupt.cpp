#include "engine/keyboard_interrupt.h"

#include "engine/engine_state.h"
#include "engine/macro_store.h"
#include "engine/player.h"
#include "engine/recorder.h"

namespace {

enum class HotKeyAction : uint8_t { Menu, Cancel, Record, Stop, Complete };

struct HotKey {
    uint8_t character;
    uint8_t scanCode;
    HotKeyAction action;
};

// Keys as the BIOS enters them. Every key has one action, so the order of
// the rows does not matter; they are tested before any macro.
const HotKey hotKeys[] = {
    {0x00, 0x32, HotKeyAction::Menu},      // Alt+M, with Ctrl held
    {0x1B, 0x01, HotKeyAction::Cancel},    // Esc
    {0x00, 0x83, HotKeyAction::Record},    // Alt and = on the main keyboard
    {0x00, 0x4E, HotKeyAction::Record},    // Alt and plus on the keypad
    {0x00, 0x82, HotKeyAction::Stop},      // Alt and - on the main keyboard
    {0x00, 0x4A, HotKeyAction::Stop},      // Alt and minus on the keypad
    {0x60, 0x29, HotKeyAction::Complete},  // the backquote key
};

constexpr uint8_t recordLetter = 'r';
constexpr uint8_t stopLetter = 's';
constexpr uint8_t completeLetter = 'f';

bool escapeCancels(EngineMode mode) {
    return mode == EngineMode::PlayingBack || mode == EngineMode::Starting || mode == EngineMode::Delaying ||
           mode == EngineMode::Completing || mode == EngineMode::MatchingScreen;
}

void requestCommand(uint8_t letter) {
    pendingCommand = letter;
    popupRequest = 1;
}

// True when the key worked as a hot key in the present mode.
bool runHotKey(HotKeyAction action) {
    switch (action) {
    case HotKeyAction::Menu:
        if (!(currentShift & CtrlBit)) return false;
        popupRequest = 1;
        return true;
    case HotKeyAction::Cancel:
        if (!escapeCancels(engineMode)) return false;
        engineMode = EngineMode::Idle;
        return true;
    case HotKeyAction::Record:
        if (engineMode != EngineMode::Idle) return false;
        requestCommand(recordLetter);
        return true;
    case HotKeyAction::Stop:
        if (engineMode != EngineMode::Recording) return false;
        requestCommand(stopLetter);
        return true;
    case HotKeyAction::Complete:
        if (engineMode != EngineMode::Idle) return false;
        engineMode = EngineMode::Completing;
        requestCommand(completeLetter);
        return true;
    }
    return false;
}

// The pause at playCursor ends with any key when it has no list, else only
// with a listed key; every other key goes on to the running program.
bool endPause(uint8_t character, uint8_t scanCode) {
    uint16_t listed = platform::lowByte(storeWord(playCursor));
    if (listed == 0) {
        playCursor = static_cast<uint16_t>(playCursor + 2);
        --eventsLeft;
        engineMode = EngineMode::PlayingBack;
        settle();
        return true;
    }
    // A list cut short by the macro's end is compared as far as it goes.
    if (listed > eventsLeft - 1) listed = static_cast<uint16_t>(eventsLeft - 1);
    uint16_t key = platform::makeWord(scanCode, character);
    for (uint16_t i = 1; i <= listed; ++i) {
        if (storeWord(static_cast<uint16_t>(playCursor + 2 * i)) != key) continue;
        playCursor = static_cast<uint16_t>(playCursor + 2 * (listed + 1));
        eventsLeft = static_cast<uint16_t>(eventsLeft - (listed + 1));
        engineMode = EngineMode::Starting;
        return true;
    }
    return false;
}

}  // namespace

platform::FarPointer previousKeyboardInterrupt = {0, 0};

bool takeEnteredKey(uint8_t character, uint8_t scanCode) {
    for (const HotKey& hotKey : hotKeys)
        if (hotKey.character == character && hotKey.scanCode == scanCode && runHotKey(hotKey.action)) return true;
    switch (engineMode) {
    case EngineMode::Recording:
        // Recorded keys still reach the running program.
        recordKey(character, scanCode);
        return false;
    case EngineMode::WaitingForKey:
        return endPause(character, scanCode);
    case EngineMode::Paused:
        return false;
    default:
        if (!findMacro(character, scanCode)) return false;
        // A macro key during playback abandons the running macro.
        selectMacroAt(storeCursor);
        return true;
    }
}

void handleKeyboardInterrupt(platform::Registers& registers) {
    platform::disableInterrupts();
    ++keyboardNesting;
    // Raised before the chain: the BIOS enables interrupts inside its own
    // handler, and a tick there must not open the popup with the keyboard's
    // interrupt still in service.
    ++busyCount;
    uint16_t tailBefore = platform::readFarWord(biosDataSegment, keyboardTailOffset);

    platform::Registers chained = registers;
    platform::callVector(previousKeyboardInterrupt, chained);

    platform::disableInterrupts();
    uint16_t tailAfter = platform::readFarWord(biosDataSegment, keyboardTailOffset);
    // The slot the BIOS filled, if it entered a key at all.
    uint8_t character = platform::readFarByte(biosDataSegment, tailBefore);
    uint8_t scanCode = platform::readFarByte(biosDataSegment, static_cast<uint16_t>(tailBefore + 1));
    currentShift = biosShiftFlags() & heldShiftBits;

    // Nested entries, the popup's own keys, releases, shift keys, keys the
    // BIOS dropped from a full buffer and keys while a print screen runs
    // are left alone. A print that ended, well or failed, holds nothing back.
    bool ownKey = keyboardNesting == 1 && !popupActive && tailAfter != tailBefore && !printScreenUnderWay();
    if (ownKey && takeEnteredKey(character, scanCode))
        platform::writeFarWord(biosDataSegment, keyboardTailOffset, tailBefore);

    platform::disableInterrupts();
    --keyboardNesting;
    --busyCount;
}
