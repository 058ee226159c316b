#include "engine/keyboard_interrupt.h"

#include "engine/engine_state.h"
#include "engine/macro_store.h"
#include "engine/player.h"
#include "engine/recorder.h"

namespace {

constexpr uint8_t recordLetter = 'r';
constexpr uint8_t stopLetter = 's';
constexpr uint8_t completeLetter = 'f';

// The modes a hot key works in, one bit each: the mode word's own bit, and
// one of its own for Idle, whose word is 0. Paused has none.
constexpr uint8_t idleBit = 0x08;
constexpr uint8_t recordingBit = static_cast<uint8_t>(EngineMode::Recording);
constexpr uint8_t cancellableBits =
    static_cast<uint8_t>(EngineMode::PlayingBack) | static_cast<uint8_t>(EngineMode::Starting) |
    static_cast<uint8_t>(EngineMode::Delaying) | static_cast<uint8_t>(EngineMode::Completing) |
    static_cast<uint8_t>(EngineMode::MatchingScreen);
constexpr uint8_t menuModes = 0;  // every mode, with Ctrl held

uint8_t modeBit(EngineMode mode) {
    return mode == EngineMode::Idle ? idleBit : platform::lowByte(static_cast<uint16_t>(mode));
}

struct HotKey {
    uint16_t key;  // BIOS key word
    uint8_t modes;
    uint8_t command;  // the popup's command letter; 0: the menu, or Esc's cancel
};

// Keys as programs read them. Every key has one action, so the order of
// the rows does not matter; they are tested before any macro.
const HotKey hotKeys[] = {
    {0x3200, menuModes, 0},                  // Alt+M, with Ctrl held
    {0x011B, cancellableBits, 0},            // Esc: playback is cancelled
    {0x8300, idleBit, recordLetter},         // Alt and = on the main keyboard
    {0x4E00, idleBit, recordLetter},         // Alt and plus on the keypad
    {0x8200, recordingBit, stopLetter},      // Alt and - on the main keyboard
    {0x4A00, recordingBit, stopLetter},      // Alt and minus on the keypad
    {0x2960, idleBit, completeLetter},       // the backquote key
};

// True when the key worked as a hot key in the present mode.
bool runHotKey(const HotKey& hotKey) {
    if (hotKey.modes == menuModes) {
        if (!(currentShift & CtrlBit)) return false;
    } else {
        if (!(hotKey.modes & modeBit(engineMode))) return false;
        if (hotKey.command == 0) {
            engineMode = EngineMode::Idle;
            return true;
        }
        if (hotKey.command == completeLetter) engineMode = EngineMode::Completing;
        pendingCommand = hotKey.command;
    }
    popupRequest = 1;
    return true;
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
        if (hotKey.key == platform::makeWord(scanCode, character) && runHotKey(hotKey)) return true;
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

namespace {

constexpr uint16_t keyboardDataPort = 0x60;
constexpr uint16_t keyboardStatusPort = 0x64;
constexpr uint8_t keyboardDataWaiting = 0x01;
constexpr uint8_t keypadPlusCode = 0x4E;
constexpr uint8_t keypadMinusCode = 0x4A;
constexpr uint8_t altKeypadCharacter = 0xF0;

// While a keyboard interrupt is under way: the first buffer slot whose key
// the engine has not looked at yet. Every key between it and the tail was
// entered for a byte of this run of nested interrupts.
uint16_t unexaminedSlot = 0;

// The buffer's bounds as the BIOS keeps them (start, end): a program may
// have moved or enlarged the buffer inside segment 0040h.
uint16_t bufferBounds[2];

uint16_t bufferWord(uint16_t offset) { return platform::readFarWord(biosDataSegment, offset); }

__attribute__((noinline)) uint16_t nextBufferSlot(uint16_t slot) {
    slot = static_cast<uint16_t>(slot + 2);
    return slot >= bufferBounds[1] ? bufferBounds[0] : slot;
}

// The byte the BIOS has read last: the controller keeps it at port 60h
// until the next one arrives. Read only for the rare word that needs it,
// and never while a byte waits for the BIOS (status bit 0; so always in a
// nested entry before its chained call): some controllers let the next
// byte in at a read, and a byte that arrives between the two reads is
// taken from the BIOS. 0 where it is not known.
uint8_t sentScanCode() {
    if (platform::readPort(keyboardStatusPort) & keyboardDataWaiting) return 0;
    return platform::readPort(keyboardDataPort);
}

// Alt with the keypad's plus or minus as programs read it (4E00h, 4A00h):
// some BIOSes store F0h in the character byte, which their extended read
// clears; others store 0000h for every keypad key pressed with Alt, and
// only the byte the keyboard sent tells which key it was. 0000h for any
// other byte is Ctrl+Break.
uint16_t asProgramsRead(uint16_t word) {
    uint8_t scanCode = word == 0 ? sentScanCode() : platform::highByte(word);
    bool altKeypadWord = word == 0 || platform::lowByte(word) == altKeypadCharacter;
    if (altKeypadWord && (scanCode == keypadPlusCode || scanCode == keypadMinusCode))
        return platform::makeWord(scanCode, 0);
    return word;
}

// Looks at every key entered since the last look, oldest first, with the
// shift state in which the BIOS entered it: any later byte would have
// brought its own entry here first.
void examineEnteredKeys() {
    currentShift = biosShiftFlags() & heldShiftBits;
    platform::copyFromFar(bufferBounds, biosDataSegment, keyboardBufferStartOffset, sizeof bufferBounds);
    uint16_t headAndTail[2];
    platform::copyFromFar(headAndTail, biosDataSegment, keyboardHeadOffset, sizeof headAndTail);
    uint16_t head = headAndTail[0];
    uint16_t tail = headAndTail[1];
    uint16_t slot = unexaminedSlot;
    // Every walk below ends only at the tail: a tail or a first slot off the
    // ring the words describe (a BIOS that keeps its own fixed bounds, a
    // program caught halfway through moving the buffer) would spin here for
    // ever with interrupts off, and a slot off it would take BIOS data for
    // keys. Such keys go to the program unexamined. Odd offsets count as
    // off, a buffer that starts at one too: BIOSes keep it on even words.
    uint16_t start = bufferBounds[0];
    uint16_t end = bufferBounds[1];
    if (tail < start || tail >= end || slot < start || slot >= end || ((tail | slot | start) & 1)) {
        unexaminedSlot = tail;
        return;
    }
    // A handler installed before ours may have read keys out of the buffer
    // right after the BIOS stored them: those are gone, not ours to look at
    // or to take back. The head then lies past the first unexamined slot.
    for (uint16_t passed = slot; passed != tail;) {
        passed = nextBufferSlot(passed);
        if (passed == head) slot = head;
    }
    // The popup's own keys and keys while a print screen runs are left
    // alone. A print that ended, well or failed, holds nothing back.
    if (!popupActive && !printScreenUnderWay()) {
        while (slot != tail) {
            uint16_t key = asProgramsRead(bufferWord(slot));
            if (!takeEnteredKey(platform::lowByte(key), platform::highByte(key))) {
                slot = nextBufferSlot(slot);
                continue;
            }
            // Taking the key out: the keys entered after it move up one slot.
            uint16_t to = slot;
            for (uint16_t from = nextBufferSlot(to); from != tail; from = nextBufferSlot(from)) {
                platform::writeFarWord(biosDataSegment, to, bufferWord(from));
                to = from;
            }
            tail = to;
            platform::writeFarWord(biosDataSegment, keyboardTailOffset, tail);
        }
    }
    unexaminedSlot = tail;
}

}  // namespace

void handleKeyboardInterrupt(platform::Registers& registers) {
    platform::disableInterrupts();
    // Raised before the chain: the BIOS enables interrupts inside its own
    // handler, and a tick there must not open the popup with the keyboard's
    // interrupt still in service.
    ++busyCount;
    // A nested entry comes from inside a previous handler that let
    // interrupts in after the BIOS stored the outer byte's key: that key is
    // looked at now, before this byte can change the shift state.
    if (++keyboardNesting == 1) unexaminedSlot = bufferWord(keyboardTailOffset);
    else examineEnteredKeys();

    platform::Registers chained = registers;
    // The previous handler's IRET gives back the flags pushed for it: with
    // interrupts off, a keyboard interrupt pending at its end waits for our
    // own IRET instead of coming in here.
    chained.flags = static_cast<uint16_t>(chained.flags & ~platform::interruptFlag);
    platform::callVector(previousKeyboardInterrupt, chained);
    platform::disableInterrupts();

    // Releases, shift keys alone and keys the BIOS dropped from a full
    // buffer leave nothing to look at.
    examineEnteredKeys();

    --keyboardNesting;
    --busyCount;
}
