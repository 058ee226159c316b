#include "engine/status_line.h"

#include "common/text.h"
#include "engine/screen_output.h"

namespace {

const char titleText[] = "Keyvane v1.1";
const char statusLabel[] = "Status:";
// One blank of the menu line stands between the label and the word.
constexpr uint16_t labelGap = 1;

struct StatusWord {
    EngineMode mode;
    const char* word;
};

// A selected macro that has not begun yet is shown as playing back: the
// busy menu offers Stop for it, and it plays as soon as the shift keys are up.
const StatusWord statusWords[] = {
    {EngineMode::Recording, "RECORDING"},
    {EngineMode::PlayingBack, "PLAYING BACK"},
    {EngineMode::Starting, "PLAYING BACK"},
    {EngineMode::WaitingForKey, "WAITING FOR KEY"},
    {EngineMode::Delaying, "DELAYING"},
    {EngineMode::MatchingScreen, "MATCHING SCREEN"},
    {EngineMode::Paused, "PAUSED"},
};

const char* statusWordFor(EngineMode mode) {
    for (const StatusWord& row : statusWords)
        if (row.mode == mode) return row.word;
    return nullptr;
}

uint16_t columnFor(const char* word) {
    return static_cast<uint16_t>(statusLastColumn + 1 - textLength(word));
}

}  // namespace

const char* statusName = nullptr;
uint16_t statusColumn = statusLastColumn + 1;

void writeStatus(EngineMode mode) {
    if (mode == EngineMode::Idle) {
        writeText(titleColumn, titleText);
        return;
    }
    const char* word = statusWordFor(mode);
    if (word == nullptr) return;
    statusName = word;
    statusColumn = columnFor(word);
    writeText(static_cast<uint16_t>(statusColumn - labelGap - textLength(statusLabel)), statusLabel);
    writeText(statusColumn, statusName);
}

void resetStatusLine() {
    statusName = nullptr;
    statusColumn = statusLastColumn + 1;
}
