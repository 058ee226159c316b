// Addresses in the BIOS data area (segment 0040h) and beside it that the
// simulated BIOS keeps, with the bits of its keyboard status bytes.
#pragma once
#include <stdint.h>

namespace host {
namespace bda {

constexpr uint16_t segment = 0x0040;

constexpr uint16_t printerPorts = 0x0008;     // LPT1..LPT3 base ports
constexpr uint16_t equipment = 0x0010;
constexpr uint16_t memorySize = 0x0013;       // KiB of conventional memory
constexpr uint16_t shiftFlags = 0x0017;
constexpr uint16_t shiftFlags2 = 0x0018;      // keys held down
constexpr uint16_t altKeypad = 0x0019;        // Alt + keypad digits so far
constexpr uint16_t bufferHead = 0x001A;
constexpr uint16_t bufferTail = 0x001C;
constexpr uint16_t bufferFirstSlot = 0x001E;
constexpr uint16_t bufferPastEnd = 0x003E;
constexpr uint16_t videoMode = 0x0049;
constexpr uint16_t screenColumns = 0x004A;
constexpr uint16_t pageSize = 0x004C;
constexpr uint16_t pageOffset = 0x004E;
constexpr uint16_t cursorPositions = 0x0050;  // 8 words, column low, row high
constexpr uint16_t cursorShape = 0x0060;
constexpr uint16_t activePage = 0x0062;
constexpr uint16_t crtcPort = 0x0063;
constexpr uint16_t modeControl = 0x0065;
constexpr uint16_t tickCount = 0x006C;        // double word
constexpr uint16_t midnightFlag = 0x0070;
constexpr uint16_t breakFlag = 0x0071;
constexpr uint16_t bufferStart = 0x0080;
constexpr uint16_t bufferEnd = 0x0082;
constexpr uint16_t screenRowsLess1 = 0x0084;
constexpr uint16_t characterHeight = 0x0085;
constexpr uint16_t keyboardStatus3 = 0x0096;
constexpr uint16_t keyboardLeds = 0x0097;

// 0050:0000, the print-screen status: 0 done, 1 printing, FFh failed.
constexpr uint16_t printScreenSegment = 0x0050;

// Bits of the shift flags at 0040:0017.
constexpr uint8_t rightShift = 0x01;
constexpr uint8_t leftShift = 0x02;
constexpr uint8_t ctrl = 0x04;
constexpr uint8_t alt = 0x08;
constexpr uint8_t scrollLockOn = 0x10;
constexpr uint8_t numLockOn = 0x20;
constexpr uint8_t capsLockOn = 0x40;
constexpr uint8_t insertOn = 0x80;

// Bits of 0040:0018 (keys held).
constexpr uint8_t leftCtrlHeld = 0x01;
constexpr uint8_t leftAltHeld = 0x02;
constexpr uint8_t pauseActive = 0x08;
constexpr uint8_t scrollLockHeld = 0x10;
constexpr uint8_t numLockHeld = 0x20;
constexpr uint8_t capsLockHeld = 0x40;
constexpr uint8_t insertHeld = 0x80;

// Bits of 0040:0096.
constexpr uint8_t lastWasE1 = 0x01;
constexpr uint8_t lastWasE0 = 0x02;
constexpr uint8_t rightCtrlHeld = 0x04;
constexpr uint8_t rightAltHeld = 0x08;
constexpr uint8_t enhancedKeyboard = 0x10;

constexpr uint32_t ticksPerDay = 0x1800B0;

}  // namespace bda
}  // namespace host
