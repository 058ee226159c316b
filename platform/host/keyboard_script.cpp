// The keyboard as the test's user works it: each key press and release is
// turned into the scan code bytes a 101-key keyboard sends, and typed text
// into the keys that make it. All of it goes onto the script.
#include <algorithm>

#include "platform/host/key_words.h"
#include "platform/host/simulated_pc.h"

namespace host {

namespace {

// Key events become bytes handed to sendScanCode, while heldKeys_ records which keys are down,
// because Pause and Print Screen send other codes when Ctrl or Alt is held. pushScanCodes picks
// the bytes; pressKey and releaseKey call it and keep heldKeys_ current. tapKey is built on those
// two, and type on tapKey, so typed text also passes through the held-key rules.
constexpr uint8_t prefixE0 = 0xE0;
constexpr uint8_t prefixE1 = 0xE1;
constexpr uint8_t releaseBit = 0x80;
constexpr uint8_t fakeLeftShift = 0x2A;
constexpr uint8_t breakMake = 0x46;

bool isAlt(Key key) { return key == Key::LeftAlt || key == Key::RightAlt; }
bool isCtrl(Key key) { return key == Key::LeftCtrl || key == Key::RightCtrl; }

// Keypad keys for the digits 0 to 9, used to compose a character with Alt.
constexpr Key keypadDigits[] = {Key::Keypad0, Key::Keypad1, Key::Keypad2, Key::Keypad3, Key::Keypad4,
                                Key::Keypad5, Key::Keypad6, Key::Keypad7, Key::Keypad8, Key::Keypad9};

}  // namespace

// Reads heldKeys_ but leaves it alone; the callers update it. A press of A gives 1E, its release
// 1E | 80 = 9E.
void SimulatedPc::pushScanCodes(Key key, bool release) {
    const uint8_t breakBit = release ? releaseBit : 0;
    const bool altHeld = std::any_of(heldKeys_.begin(), heldKeys_.end(), isAlt);
    const bool ctrlHeld = std::any_of(heldKeys_.begin(), heldKeys_.end(), isCtrl);
    if (key == Key::Pause) {
        if (release) return;  // Pause sends nothing when it is let go
        if (ctrlHeld) {       // Ctrl+Pause is the Break key
            const uint8_t codes[] = {prefixE0, breakMake, prefixE0, breakMake | releaseBit};
            for (uint8_t code : codes) sendScanCode(code);
            return;
        }
        // The sequence holds its own release: 1D and 45 go down, then 9D and C5 are the same codes
        // with bit 7 set.
        const uint8_t codes[] = {prefixE1, 0x1D, 0x45, prefixE1, 0x9D, 0xC5};
        for (uint8_t code : codes) sendScanCode(code);
        return;
    }
    if (key == Key::PrintScreen) {
        // Alt is looked up afresh for press and release, so it must stay down until Print Screen
        // is up for 54 to be matched by D4. tapKey's order ensures this.
        if (altHeld) {  // Alt+Print Screen is System Request
            sendScanCode(static_cast<uint8_t>(makeCode(Key::SysReq) | breakBit));
            return;
        }
        // The fake shift wraps the key: a press sends E0 2A E0 37, a release the mirror image E0
        // B7 E0 AA.
        if (!release) {
            sendScanCode(prefixE0);
            sendScanCode(fakeLeftShift);
        }
        sendScanCode(prefixE0);
        sendScanCode(static_cast<uint8_t>(makeCode(key) | breakBit));
        if (release) {
            sendScanCode(prefixE0);
            sendScanCode(fakeLeftShift | releaseBit);
        }
        return;
    }
    if (isGrayKey(key)) sendScanCode(prefixE0);
    sendScanCode(static_cast<uint8_t>(makeCode(key) | breakBit));
}

void SimulatedPc::pressKey(Key key) {
    // The codes go out before the key is recorded. A second press of a held key sends its code
    // again but adds no second entry, so one release clears it.
    pushScanCodes(key, false);
    if (std::find(heldKeys_.begin(), heldKeys_.end(), key) == heldKeys_.end()) heldKeys_.push_back(key);
}

void SimulatedPc::releaseKey(Key key) {
    pushScanCodes(key, true);
    heldKeys_.erase(std::remove(heldKeys_.begin(), heldKeys_.end(), key), heldKeys_.end());
}

// Lets go of the newest key first. The loop ends because releaseKey removes the key it was given.
void SimulatedPc::releaseAllKeys() {
    while (!heldKeys_.empty()) releaseKey(heldKeys_.back());
}

void SimulatedPc::tapKey(Key key, std::initializer_list<Key> heldKeys) {
    for (Key held : heldKeys) pressKey(held);
    pressKey(key);
    releaseKey(key);
    // Reverse order keeps the modifiers nested around the key, as in Ctrl down, Alt down, key, Alt
    // up, Ctrl up.
    for (auto held = std::rbegin(heldKeys); held != std::rend(heldKeys); ++held) releaseKey(*held);
}

// Sends make codes alone, as a key held down does. heldKeys_ is not touched, and a count of zero
// or less sends nothing.
void SimulatedPc::repeatKey(Key key, int count) {
    for (int repeat = 0; repeat < count; ++repeat) pushScanCodes(key, false);
}

void SimulatedPc::type(const std::string& text) {
    for (char each : text) {
        const uint8_t character = static_cast<uint8_t>(each);
        switch (character) {
        case '\r':
            tapKey(Key::Enter);
            continue;
        case '\b':
            tapKey(Key::Backspace);
            continue;
        case '\t':
            tapKey(Key::Tab);
            continue;
        case 0x1B:
            tapKey(Key::Esc);
            continue;
        default:
            break;
        }
        const KeyWordRow* found = nullptr;
        bool shifted = false;
        for (const KeyWordRow* row = keyWordRows(); character >= 0x20 && character < 0x7F && row->makeCode != 0;
             ++row) {
            // Skipping these rows makes digits and signs come from the main block, and leaves make
            // codes that need no E0 prefix when cast to Key below.
            if (row->gray || row->group == KeyGroup::Keypad) continue;
            // The noKeyWord test is needed because the low byte of that marker could otherwise
            // pass for a character.
            if (platform::lowByte(row->plain) == character && row->plain != noKeyWord) {
                found = row;
                break;
            }
            if (platform::lowByte(row->shifted) == character && row->shifted != noKeyWord) {
                found = row;
                shifted = true;
                break;
            }
        }
        if (found != nullptr) {
            const Key key = static_cast<Key>(found->makeCode);
            if (shifted) {
                tapKey(key, {Key::LeftShift});
            } else {
                tapKey(key);
            }
            continue;
        }
        // No key gives it: Alt and the decimal code on the keypad.
        pressKey(Key::LeftAlt);
        // Character 82h becomes "130", so keypad 1, 3 and 0 are tapped while Alt is down. The BIOS
        // delivers the composed character when Alt is released.
        const std::string digits = std::to_string(character);
        for (char digit : digits) tapKey(keypadDigits[digit - '0']);
        releaseKey(Key::LeftAlt);
    }
}

}  // namespace host
