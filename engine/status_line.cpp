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
// By the mode's bit (the modes are single bits): where its word begins, or
// noWord for the modes that show none.
constexpr uint8_t noWord = 0xFF;
const uint8_t statusWordAt[16] = {
    recordingAt,    // Recording
    playingBackAt,  // PlayingBack
    playingBackAt,  // Starting
    noWord,         // (no mode)
    waitingAt,      // WaitingForKey
    delayingAt,     // Delaying
    noWord,         // Completing
    matchingAt,     // MatchingScreen
    noWord,  noWord, noWord, noWord, noWord, noWord, noWord,
    pausedAt,       // Paused
};
static_assert(static_cast<uint16_t>(EngineMode::Recording) == 1 << 0 &&
                  static_cast<uint16_t>(EngineMode::PlayingBack) == 1 << 1 &&
                  static_cast<uint16_t>(EngineMode::Starting) == 1 << 2 &&
                  static_cast<uint16_t>(EngineMode::WaitingForKey) == 1 << 4 &&
                  static_cast<uint16_t>(EngineMode::Delaying) == 1 << 5 &&
                  static_cast<uint16_t>(EngineMode::Completing) == 1 << 6 &&
                  static_cast<uint16_t>(EngineMode::MatchingScreen) == 1 << 7 &&
                  static_cast<uint16_t>(EngineMode::Paused) == 1 << 15,
              "the table follows the modes' bits");

// Not for Idle, which has no bit.
const char* statusWordFor(EngineMode mode) {
    uint8_t at = statusWordAt[__builtin_ctz(static_cast<uint16_t>(mode))];
    return at == noWord ? nullptr : statusWordText + at;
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
