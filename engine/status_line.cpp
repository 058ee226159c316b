#include "engine/status_line.h"

#include "common/text.h"
#include "engine/screen_output.h"

namespace {

const char titleText[] = "Keyvane v1.1";
const char statusLabel[] = "Status:";
// One blank of the menu line stands between the label and the word.
constexpr uint16_t labelGap = 1;

// A selected macro that has not begun yet is shown as playing back: the
// busy menu offers Stop for it, and it plays as soon as the shift keys are up.
// The words one behind the other, and for each mode where its word begins:
// a table of pointers would take four bytes a row.
#define RECORDING_WORD "RECORDING"
#define PLAYING_BACK_WORD "PLAYING BACK"
#define WAITING_WORD "WAITING FOR KEY"
#define DELAYING_WORD "DELAYING"
#define MATCHING_WORD "MATCHING SCREEN"
#define PAUSED_WORD "PAUSED"
const char statusWordText[] =
    RECORDING_WORD "\0" PLAYING_BACK_WORD "\0" WAITING_WORD "\0" DELAYING_WORD "\0" MATCHING_WORD "\0" PAUSED_WORD;
constexpr uint8_t recordingAt = 0;
constexpr uint8_t playingBackAt = recordingAt + sizeof RECORDING_WORD;
constexpr uint8_t waitingAt = playingBackAt + sizeof PLAYING_BACK_WORD;
constexpr uint8_t delayingAt = waitingAt + sizeof WAITING_WORD;
constexpr uint8_t matchingAt = delayingAt + sizeof DELAYING_WORD;
constexpr uint8_t pausedAt = matchingAt + sizeof MATCHING_WORD;
const EngineMode statusModes[] = {
    EngineMode::Recording, EngineMode::PlayingBack,    EngineMode::Starting, EngineMode::WaitingForKey,
    EngineMode::Delaying,  EngineMode::MatchingScreen, EngineMode::Paused,
};
const uint8_t statusWordAt[] = {recordingAt, playingBackAt, playingBackAt, waitingAt,
                                delayingAt,  matchingAt,    pausedAt};
static_assert(sizeof statusModes / sizeof statusModes[0] == sizeof statusWordAt, "one word for each mode");

const char* statusWordFor(EngineMode mode) {
    for (uint16_t row = 0; row < sizeof statusWordAt; ++row)
        if (statusModes[row] == mode) return statusWordText + statusWordAt[row];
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
