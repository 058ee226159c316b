#include "config/keyboard.h"

#include "config/bios_call.h"

namespace {

// INT 16h functions (AH).
constexpr uint8_t readKey = 0x00;
constexpr uint8_t keyStatus = 0x01;  // zero flag clear: a key waits
// The gray cursor keys of an enhanced keyboard carry E0h in place of the
// character; function 00h turns it into 00h, but a BIOS that does not
// would make the arrows look like a typed character.
constexpr uint8_t grayKeyMark = 0xE0;

}  // namespace

KeyPress waitKey() {
    while (callService(keyboardService, registersFor(platform::makeWord(keyStatus, 0))).flags & platform::zeroFlag) {
    }
    const platform::Registers key = callService(keyboardService, registersFor(platform::makeWord(readKey, 0)));
    const uint8_t character = platform::lowByte(key.ax);
    const uint8_t scanCode = platform::highByte(key.ax);
    if (character == 0 || (character == grayKeyMark && scanCode != 0)) return KeyPress{scanCode, false};
    return KeyPress{character, true};
}
