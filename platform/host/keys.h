// Physical keys of an enhanced (101/102-key) PC keyboard, by their scan
// code set 1 make codes. The break code is the make code with bit 7 set.
// Gray keys send an E0h prefix before their code: their value here carries
// it in the high byte (0xE0xx). Pause sends its own E1h sequence.
#pragma once
#include <stdint.h>

namespace host {

constexpr uint16_t grayKeyPrefix = 0xE000;

enum class Key : uint16_t {
    Esc = 0x01,
    Digit1 = 0x02,
    Digit2 = 0x03,
    Digit3 = 0x04,
    Digit4 = 0x05,
    Digit5 = 0x06,
    Digit6 = 0x07,
    Digit7 = 0x08,
    Digit8 = 0x09,
    Digit9 = 0x0A,
    Digit0 = 0x0B,
    Minus = 0x0C,
    Equals = 0x0D,
    Backspace = 0x0E,
    Tab = 0x0F,
    Q = 0x10,
    W = 0x11,
    E = 0x12,
    R = 0x13,
    T = 0x14,
    Y = 0x15,
    U = 0x16,
    I = 0x17,
    O = 0x18,
    P = 0x19,
    LeftBracket = 0x1A,
    RightBracket = 0x1B,
    Enter = 0x1C,
    LeftCtrl = 0x1D,
    A = 0x1E,
    S = 0x1F,
    D = 0x20,
    F = 0x21,
    G = 0x22,
    H = 0x23,
    J = 0x24,
    K = 0x25,
    L = 0x26,
    Semicolon = 0x27,
    Apostrophe = 0x28,
    Backquote = 0x29,
    LeftShift = 0x2A,
    Backslash = 0x2B,
    Z = 0x2C,
    X = 0x2D,
    C = 0x2E,
    V = 0x2F,
    B = 0x30,
    N = 0x31,
    M = 0x32,
    Comma = 0x33,
    Period = 0x34,
    Slash = 0x35,
    RightShift = 0x36,
    KeypadStar = 0x37,
    LeftAlt = 0x38,
    Space = 0x39,
    CapsLock = 0x3A,
    F1 = 0x3B,
    F2 = 0x3C,
    F3 = 0x3D,
    F4 = 0x3E,
    F5 = 0x3F,
    F6 = 0x40,
    F7 = 0x41,
    F8 = 0x42,
    F9 = 0x43,
    F10 = 0x44,
    NumLock = 0x45,
    ScrollLock = 0x46,
    Keypad7 = 0x47,  // Home without NumLock
    Keypad8 = 0x48,  // Up
    Keypad9 = 0x49,  // PgUp
    KeypadMinus = 0x4A,
    Keypad4 = 0x4B,  // Left
    Keypad5 = 0x4C,  // the centre key
    Keypad6 = 0x4D,  // Right
    KeypadPlus = 0x4E,
    Keypad1 = 0x4F,  // End
    Keypad2 = 0x50,  // Down
    Keypad3 = 0x51,  // PgDn
    Keypad0 = 0x52,  // Ins
    KeypadPeriod = 0x53,  // Del
    SysReq = 0x54,   // what the keyboard sends for Alt+Print Screen
    Key45 = 0x56,    // the extra key left of Z on 102-key keyboards
    F11 = 0x57,
    F12 = 0x58,

    KeypadEnter = grayKeyPrefix | 0x1C,
    RightCtrl = grayKeyPrefix | 0x1D,
    KeypadSlash = grayKeyPrefix | 0x35,
    PrintScreen = grayKeyPrefix | 0x37,
    RightAlt = grayKeyPrefix | 0x38,
    Break = grayKeyPrefix | 0x46,  // what the keyboard sends for Ctrl+Pause
    Home = grayKeyPrefix | 0x47,
    Up = grayKeyPrefix | 0x48,
    PageUp = grayKeyPrefix | 0x49,
    Left = grayKeyPrefix | 0x4B,
    Right = grayKeyPrefix | 0x4D,
    End = grayKeyPrefix | 0x4F,
    Down = grayKeyPrefix | 0x50,
    PageDown = grayKeyPrefix | 0x51,
    Insert = grayKeyPrefix | 0x52,
    Delete = grayKeyPrefix | 0x53,

    Pause = 0xE11D,  // sends E1 1D 45 E1 9D C5 on press, nothing on release
};

inline uint8_t makeCode(Key key) { return static_cast<uint8_t>(static_cast<uint16_t>(key) & 0x7F); }
inline bool isGrayKey(Key key) { return (static_cast<uint16_t>(key) & 0xFF00) == grayKeyPrefix; }

}  // namespace host
