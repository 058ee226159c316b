#include "engine/commands.h"

#include "engine/engine_state.h"
#include "engine/keyboard_service.h"
#include "engine/macro_store.h"
#include "engine/prompt_line.h"
#include "engine/screen_output.h"

namespace {

// Prompt and message lines, centred on the 80-cell top row by blank runs.
const char recordPrompt[] = "\x02\x0A" "Record: Press the key that you want to assign this MACRO to." "\x02\x0A";
const char keyUsedMessage[] = "\x02\x0C" "ERROR: That key has already been used to define a MACRO." "\x02\x0B";
const char clearPrompt[] = "\x02\x0E" "Clear: Press the MACRO key that you want to clear." "\x02\x0F";
const char keyUnusedMessage[] = "\x02\x0E" "ERROR: That key has not been used to define a MACRO." "\x02\x0E";

constexpr uint8_t escapeCharacter = 0x1B;
constexpr uint8_t escapeScanCode = 0x01;

// Esc at the Record prompt, and Ctrl+Break (key 0000h, the terminator's
// own key, never a macro's) at both prompts, go back to the menu.
bool cancelsPrompt(const KeyRead& key, bool escapeCancels) {
    if (key.character == 0 && key.scanCode == 0) return true;
    return escapeCancels && key.character == escapeCharacter && key.scanCode == escapeScanCode;
}

}  // namespace

uint16_t recordCommand() {
    if (engineMode != EngineMode::Idle) return 1;
    if (freeEvents == 0) return 0;
    writeText(0, recordPrompt);
    KeyRead key = readKey();
    if (cancelsPrompt(key, true)) return 0;
    uint8_t character = static_cast<uint8_t>(key.character);
    uint8_t scanCode = static_cast<uint8_t>(key.scanCode);
    // The shift test is against the keys held at the latest keyboard
    // interrupt: the one that entered this key.
    if (findMacro(character, scanCode)) {
        askWithMessage(keyUsedMessage);
        return 0;
    }
    openMacro(character, scanCode, biosShiftFlags() & heldShiftBits);
    engineMode = EngineMode::Recording;
    return 1;
}

bool recordingOpen() {
    return engineMode == EngineMode::Recording ||
           (engineMode == EngineMode::Paused && pausedMode == EngineMode::Recording);
}

void stopCommand() {
    bool recording = recordingOpen();
    // Idle before the close: a tick meanwhile must not record behind the
    // macro's last word, where its terminator goes.
    engineMode = EngineMode::Idle;
    if (recording) closeMacro();
}

uint16_t clearCommand() {
    if (engineMode != EngineMode::Idle) return 1;
    writeText(0, clearPrompt);
    KeyRead key = readKey();
    // Esc is a key like any other here: a macro may be bound to it.
    if (cancelsPrompt(key, false)) return 0;
    if (!findMacro(static_cast<uint8_t>(key.character), static_cast<uint8_t>(key.scanCode))) {
        askWithMessage(keyUnusedMessage);
        return 0;
    }
    removeMacro();
    return 1;
}
