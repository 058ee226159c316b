// The BIOS keyboard interrupt (INT 09h): reads the scan code from port 60h,
// keeps the shift flags and lock toggles, and stores the key word in the
// buffer at 0040:001E, as an enhanced keyboard BIOS does; it acknowledges
// the controller at its end, and may let a tick in before that.
#include "platform/host/bios_data_area.h"
#include "platform/host/key_words.h"
#include "platform/host/simulated_pc.h"

namespace host {

namespace {

constexpr uint8_t prefixE0 = 0xE0;
constexpr uint8_t prefixE1 = 0xE1;
constexpr uint8_t releaseBit = 0x80;
constexpr uint8_t nonSpecificEoi = 0x20;

constexpr uint8_t leftShiftCode = 0x2A;
constexpr uint8_t rightShiftCode = 0x36;
constexpr uint8_t ctrlCode = 0x1D;
constexpr uint8_t altCode = 0x38;
constexpr uint8_t capsLockCode = 0x3A;
constexpr uint8_t numLockCode = 0x45;
constexpr uint8_t scrollLockCode = 0x46;  // with E0h: Ctrl+Pause, the Break key
constexpr uint8_t printScreenCode = 0x37;  // with E0h
constexpr uint8_t sysReqCode = 0x54;
constexpr uint8_t insertCode = 0x52;
constexpr uint8_t keypadStarCode = 0x37;  // without E0h
constexpr uint8_t keypadMinusCode = 0x4A;
constexpr uint8_t keypadPlusCode = 0x4E;
constexpr uint16_t ctrlPrintScreenWord = 0x7200;
constexpr uint16_t breakWord = 0x0000;

}  // namespace

void SimulatedPc::keyboardInterrupt(Registers&) {
    noTickInsideKey_ = false;
    keyboardDataFull_ = false;  // the BIOS's own read of port 60h
    processScanCode(keyboardData_);
    noTickInsideKey_ = true;
}

uint16_t SimulatedPc::keyBufferStart() const {
    return fixedKeyBuffer_ ? bda::bufferFirstSlot : readWord(bda::segment, bda::bufferStart);
}

uint16_t SimulatedPc::keyBufferEnd() const {
    return fixedKeyBuffer_ ? bda::bufferPastEnd : readWord(bda::segment, bda::bufferEnd);
}

void SimulatedPc::storeKey(uint16_t word) {
    const uint16_t start = keyBufferStart();
    const uint16_t end = keyBufferEnd();
    const uint16_t head = readWord(bda::segment, bda::bufferHead);
    const uint16_t tail = readWord(bda::segment, bda::bufferTail);
    // An AT BIOS works with interrupts enabled: a tick may come between
    // these reads and the writes below, which then go by what was read.
    letScriptedTickIn();
    uint16_t next = static_cast<uint16_t>(tail + 2);
    if (next >= end) next = start;
    if (next == head) {
        // Full: the BIOS beeps and drops the key.
        ++droppedKeyCount_;
        return;
    }
    writeWord(bda::segment, tail, word);
    writeWord(bda::segment, bda::bufferTail, next);
}

void SimulatedPc::processScanCode(uint8_t code) {
    uint8_t status3 = readByte(bda::segment, bda::keyboardStatus3);
    uint8_t flags = readByte(bda::segment, bda::shiftFlags);
    uint8_t held = readByte(bda::segment, bda::shiftFlags2);
    auto finish = [&] {
        writeByte(bda::segment, bda::keyboardStatus3, status3);
        writeByte(bda::segment, bda::shiftFlags, flags);
        writeByte(bda::segment, bda::shiftFlags2, held);
        // Like an AT BIOS, it may work with interrupts enabled and send the
        // end-of-interrupt last: a tick due now comes in before it.
        letScriptedTickIn();
        sendEndOfInterrupt(nonSpecificEoi);
    };

    if (code == prefixE0 || code == prefixE1) {
        status3 = static_cast<uint8_t>(status3 | (code == prefixE0 ? bda::lastWasE0 : bda::lastWasE1));
        finish();
        return;
    }
    const bool gray = (status3 & bda::lastWasE0) != 0;
    const bool release = (code & releaseBit) != 0;
    const uint8_t make = static_cast<uint8_t>(code & ~releaseBit);
    status3 = static_cast<uint8_t>(status3 & ~bda::lastWasE0);

    // Pause: E1 1D 45 (and its breaks E1 9D C5).
    if (status3 & bda::lastWasE1) {
        if (make == ctrlCode) {
            finish();
            return;
        }
        status3 = static_cast<uint8_t>(status3 & ~bda::lastWasE1);
        const bool startPause = make == numLockCode && !release;
        if (startPause) held = static_cast<uint8_t>(held | bda::pauseActive);
        finish();
        if (startPause) pauseUntilKey();
        return;
    }
    // The fake shifts that enhanced keyboards send around gray keys.
    if (gray && (make == leftShiftCode || make == rightShiftCode)) {
        finish();
        return;
    }

    // Shift keys.
    if (make == leftShiftCode || make == rightShiftCode) {
        const uint8_t bit = make == leftShiftCode ? bda::leftShift : bda::rightShift;
        flags = static_cast<uint8_t>(release ? flags & ~bit : flags | bit);
        finish();
        return;
    }
    if (make == ctrlCode || make == altCode) {
        const bool isCtrl = make == ctrlCode;
        const uint8_t leftBit = isCtrl ? bda::leftCtrlHeld : bda::leftAltHeld;
        const uint8_t rightBit = isCtrl ? bda::rightCtrlHeld : bda::rightAltHeld;
        if (gray) {
            status3 = static_cast<uint8_t>(release ? status3 & ~rightBit : status3 | rightBit);
        } else {
            held = static_cast<uint8_t>(release ? held & ~leftBit : held | leftBit);
        }
        const bool stillHeld = (held & leftBit) || (status3 & rightBit);
        const uint8_t flagBit = isCtrl ? bda::ctrl : bda::alt;
        flags = static_cast<uint8_t>(stillHeld ? flags | flagBit : flags & ~flagBit);
        uint16_t composed = 0;
        if (!isCtrl && release) {
            composed = readByte(bda::segment, bda::altKeypad);
            writeByte(bda::segment, bda::altKeypad, 0);
        }
        if (composed != 0) storeKey(composed);
        finish();
        return;
    }

    // Lock keys toggle on the first make, not on typematic repeats.
    const bool ctrlBreak = make == scrollLockCode && (flags & bda::ctrl) && !release;
    if (!ctrlBreak && !gray &&
        (make == capsLockCode || make == numLockCode || make == scrollLockCode)) {
        const uint8_t heldBit = make == capsLockCode  ? bda::capsLockHeld
                                : make == numLockCode ? bda::numLockHeld
                                                      : bda::scrollLockHeld;
        const uint8_t onBit = make == capsLockCode  ? bda::capsLockOn
                              : make == numLockCode ? bda::numLockOn
                                                    : bda::scrollLockOn;
        if (release) {
            held = static_cast<uint8_t>(held & ~heldBit);
        } else if ((held & heldBit) == 0) {
            held = static_cast<uint8_t>(held | heldBit);
            flags = static_cast<uint8_t>(flags ^ onBit);
        }
        finish();
        return;
    }
    if (release) {
        if (make == insertCode) held = static_cast<uint8_t>(held & ~bda::insertHeld);
        finish();
        return;
    }

    // A key pressed during a pause ends it and goes nowhere.
    if (held & bda::pauseActive) {
        held = static_cast<uint8_t>(held & ~bda::pauseActive);
        finish();
        return;
    }

    if (ctrlBreak) {
        const uint16_t start = keyBufferStart();
        writeWord(bda::segment, bda::bufferHead, start);
        writeWord(bda::segment, bda::bufferTail, start);
        writeByte(bda::segment, bda::breakFlag, 0x80);
        ++breakCount_;
        finish();
        Registers registers{};
        callInterrupt(0x1B, registers);
        storeKey(breakWord);
        return;
    }
    if (gray && make == printScreenCode) {
        if (flags & bda::ctrl) {
            storeKey(ctrlPrintScreenWord);
            finish();
            return;
        }
        // The BIOS acknowledges the key first, so that the printing runs
        // with the timer and keyboard live.
        finish();
        Registers registers{};
        callInterrupt(0x05, registers);
        return;
    }
    if (make == sysReqCode) {  // Alt+Print Screen: nothing is stored
        finish();
        return;
    }

    // Alt with keypad digits builds a character code.
    const int digit = gray ? -1 : keypadDigit(make);
    if ((flags & bda::alt) && digit >= 0) {
        const uint8_t value = readByte(bda::segment, bda::altKeypad);
        writeByte(bda::segment, bda::altKeypad, static_cast<uint8_t>(value * 10 + digit));
        finish();
        return;
    }

    const KeyWordRow* row = findKeyWordRow(make, gray);
    uint16_t word = row == nullptr ? noKeyWord : keyWordFor(*row, flags);
    const bool keypadWithAltWord = !gray && (make == keypadStarCode || make == keypadMinusCode || make == keypadPlusCode);
    if (keypadWithAltWord && (flags & bda::alt) && word != noKeyWord) {
        // What other BIOSes store for Alt with the keypad's plus, minus and star.
        if (altKeypadWords_ == AltKeypadWords::CharacterF0) word = static_cast<uint16_t>(word | 0x00F0);
        if (altKeypadWords_ == AltKeypadWords::Zero) word = 0x0000;
    }
    if (word == noKeyWord) {
        finish();
        return;
    }
    if (make == insertCode && (word & 0x00FF) != '0' && !(flags & (bda::ctrl | bda::alt))) {
        // Ins toggles insert mode; a typematic repeat of it is ignored.
        if (held & bda::insertHeld) {
            finish();
            return;
        }
        held = static_cast<uint8_t>(held | bda::insertHeld);
        flags = static_cast<uint8_t>(flags ^ bda::insertOn);
    }
    storeKey(word);
    finish();
}

// The BIOS loops inside the keyboard interrupt, with the keyboard
// acknowledged and interrupts enabled, until the next key ends the pause.
void SimulatedPc::pauseUntilKey() {
    while (readByte(bda::segment, bda::shiftFlags2) & bda::pauseActive) waitForInterrupt();
}

}  // namespace host
