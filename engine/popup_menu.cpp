#include "engine/popup_menu.h"

#include "engine/commands.h"
#include "engine/completion.h"
#include "engine/engine_state.h"
#include "engine/file_commands.h"
#include "engine/keyboard_service.h"
#include "engine/screen_output.h"
#include "engine/status_line.h"

namespace {

// Menu lines of 80 cells; the first letter of each command is highlighted.
const char idleMenu[] =
    "\x02\x03\x01P\x01" "ause" "\x02\x03\x01R\x01" "ecord" "\x02\x03\x01" "C\x01" "lear"
    "\x02\x03\x01L\x01" "oad" "\x02\x03\x01S\x01" "ave" "\x02\x28 ";
const char busyMenu[] = "\x02\x03\x01P\x01" "ause" "\x02\x03\x01S\x01" "top" "\x02\x40 ";
const char pausedMenu[] = "\x02\x03\x01P\x01" " Resume" "\x02\x44 ";
const char blankLine[] = "\x02\x50";

// The modes are single bits, never combined: one test covers several.
constexpr uint16_t busyModes = static_cast<uint16_t>(EngineMode::Recording) |
                               static_cast<uint16_t>(EngineMode::PlayingBack) |
                               static_cast<uint16_t>(EngineMode::Starting);

const char* menuFor(EngineMode mode) {
    if (mode == EngineMode::Idle) return idleMenu;
    if (mode == EngineMode::Paused) return pausedMenu;
    if (mode == EngineMode::Completing) return nullptr;
    if (static_cast<uint16_t>(mode) & busyModes) return busyMenu;
    return blankLine;  // waiting for a key, delaying, matching the screen
}

void drawMenu() {
    EngineMode mode = engineMode;  // the timer may change it meanwhile
    const char* menu = menuFor(mode);
    if (menu != nullptr) writeText(0, menu);
    writeStatus(mode);
}

// Letters a to z only: command keys and the letters hot keys leave.
char upperCaseLetter(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

struct Command {
    char letter;    // upper case
    bool typed;     // read from the keyboard, not left by a hot key
};

Command takeCommand() {
    Command command = {static_cast<char>(pendingCommand), false};
    if (pendingCommand != 0) {
        pendingCommand = 0;
    } else {
        command = {static_cast<char>(readKey().character), true};
    }
    command.letter = upperCaseLetter(command.letter);
    return command;
}

void togglePause() {
    if (engineMode == EngineMode::Paused) {
        engineMode = pausedMode;
    } else {
        pausedMode = engineMode;
        engineMode = EngineMode::Paused;
    }
}

void completeFromMenu(bool typed) {
    // Completion would drop an open recording without closing it, leaving
    // the store without its terminator: F does nothing then.
    if (recordingOpen()) return;
    // Completion reads the cursor's row into the row buffer, so the popup's
    // own restore no longer puts the top row back: do it here, before, so
    // that the menu line does not stay. (The hot key draws nothing.)
    if (typed) restoreScreenRow();
    engineMode = EngineMode::Idle;
    completeMacro();
}

}  // namespace

void runMenu() {
    for (;;) {
        drawMenu();
        Command command = takeCommand();
        switch (command.letter) {
        case 'C':
            if (clearCommand() == 0) continue;
            return;
        case 'F':
            completeFromMenu(command.typed);
            return;
        case 'L':
            if (loadCommand() == 0) continue;
            return;
        case 'P':
            togglePause();
            return;
        case 'R':
            if (recordCommand() == 0) continue;
            return;
        case 'S':
            if (engineMode == EngineMode::Idle) {
                if (saveCommand() == 0) continue;
                return;
            }
            stopCommand();
            return;
        default:
            return;
        }
    }
}
