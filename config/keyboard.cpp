#include "config/keyboard.h"

#include "config/bios_call.h"

namespace {

// INT 16h functions (AH).
constexpr uint8_t readKey = 0x00;
constexpr uint8_t keyStatus = 0x01;  // zero flag clear: a key waits

}  // namespace

KeyPress waitKey() {
    while (callService(keyboardService, registersFor(platform::makeWord(keyStatus, 0))).flags & platform::zeroFlag) {
    }
    const platform::Registers key = callService(keyboardService, registersFor(platform::makeWord(readKey, 0)));
    const uint8_t character = platform::lowByte(key.ax);
    if (character != 0) return KeyPress{character, true};
    return KeyPress{platform::highByte(key.ax), false};
}
