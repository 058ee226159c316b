// The BIOS keyboard service (INT 16h) over the buffer at 0040:001E.
// Functions 00h/01h give the key words of the original keyboard (gray-key
// words translated, keys it did not have dropped); 10h/11h give the
// enhanced words raw. A read with the buffer empty, and a status call that
// finds it empty, are where a program waits: the machine runs on to its
// next event there.
#include "platform/host/bios_data_area.h"
#include "platform/host/simulated_pc.h"

namespace host {

namespace {

constexpr uint8_t grayCharacter = 0xE0;
constexpr uint8_t highestOriginalScanCode = 0x84;  // F11, F12 and later come after
constexpr uint16_t mf2KeyboardId = 0x41AB;         // an enhanced keyboard, as translated

enum KeyboardFunction : uint8_t {
    ReadKey = 0x00,
    KeyStatus = 0x01,
    ShiftStatus = 0x02,
    StoreKey = 0x05,
    KeyboardId = 0x0A,
    ReadExtendedKey = 0x10,
    ExtendedKeyStatus = 0x11,
    ExtendedShiftStatus = 0x12,
};

bool onlyOnEnhancedKeyboard(uint16_t word) { return platform::highByte(word) > highestOriginalScanCode; }

uint16_t originalKeyWord(uint16_t word) {
    const uint8_t character = platform::lowByte(word);
    if (character == grayCharacter && platform::highByte(word) != 0) return word & 0xFF00;
    if (word == 0xE00D || word == 0xE00A) return static_cast<uint16_t>(0x1C00 | character);  // keypad Enter
    if (word == 0xE02F) return 0x352F;  // keypad /
    return word;
}

}  // namespace

// Takes the key at the head of the buffer, waiting for one if needed.
uint16_t SimulatedPc::takeKey(bool extended) {
    for (;;) {
        const uint16_t head = readWord(bda::segment, bda::bufferHead);
        if (head == readWord(bda::segment, bda::bufferTail)) {
            waitForInterrupt();
            continue;
        }
        const uint16_t word = readWord(bda::segment, head);
        uint16_t next = static_cast<uint16_t>(head + 2);
        if (next >= keyBufferEnd()) next = keyBufferStart();
        writeWord(bda::segment, bda::bufferHead, next);
        if (extended) return word;
        if (!onlyOnEnhancedKeyboard(originalKeyWord(word))) return originalKeyWord(word);
    }
}

// Returns true with AX set when a key is waiting. An empty buffer lets the
// machine run to its next event once, as if the program had polled until
// then, before the answer is given.
bool SimulatedPc::serveKeyStatus(Registers& registers, bool extended) {
    bool waited = false;
    for (;;) {
        const uint16_t head = readWord(bda::segment, bda::bufferHead);
        if (head == readWord(bda::segment, bda::bufferTail)) {
            if (waited) return false;
            waitForInterrupt();
            waited = true;
            continue;
        }
        const uint16_t word = readWord(bda::segment, head);
        if (!extended && onlyOnEnhancedKeyboard(originalKeyWord(word))) {
            uint16_t next = static_cast<uint16_t>(head + 2);
            if (next >= keyBufferEnd()) next = keyBufferStart();
            writeWord(bda::segment, bda::bufferHead, next);
            continue;
        }
        registers.ax = extended ? word : originalKeyWord(word);
        return true;
    }
}

void SimulatedPc::keyboardService(Registers& registers) {
    const uint8_t function = platform::highByte(registers.ax);
    switch (function) {
    case ReadKey:
    case ReadExtendedKey:
        registers.ax = takeKey(function == ReadExtendedKey);
        break;
    case KeyStatus:
    case ExtendedKeyStatus: {
        // The BIOS returns with retf 2: its own flags, interrupts enabled.
        const bool waiting = serveKeyStatus(registers, function == ExtendedKeyStatus);
        registers.flags = static_cast<uint16_t>(registers.flags | platform::interruptFlag);
        if (waiting) {
            registers.flags = static_cast<uint16_t>(registers.flags & ~platform::zeroFlag);
        } else {
            registers.flags = static_cast<uint16_t>(registers.flags | platform::zeroFlag);
        }
        break;
    }
    case ShiftStatus:
        registers.ax = platform::makeWord(platform::highByte(registers.ax),
                                          readByte(bda::segment, bda::shiftFlags));
        break;
    case ExtendedShiftStatus: {
        const uint8_t held = readByte(bda::segment, bda::shiftFlags2);
        const uint8_t status3 = readByte(bda::segment, bda::keyboardStatus3);
        // Left Ctrl, left Alt, right Ctrl, right Alt, then the lock keys held.
        const uint8_t high = static_cast<uint8_t>((held & 0x03) | (status3 & 0x0C) | (held & 0x70));
        registers.ax = platform::makeWord(high, readByte(bda::segment, bda::shiftFlags));
        break;
    }
    case StoreKey: {
        const int droppedBefore = droppedKeyCount_;
        storeKey(registers.cx);
        const bool full = droppedKeyCount_ != droppedBefore;
        droppedKeyCount_ = droppedBefore;  // not a key typed by the user
        registers.ax = platform::makeWord(platform::highByte(registers.ax), full ? 1 : 0);
        break;
    }
    case KeyboardId:
        registers.bx = mf2KeyboardId;
        break;
    default:
        break;
    }
}

}  // namespace host
