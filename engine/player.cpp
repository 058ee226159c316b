#include "engine/player.h"

#include "common/macro_file.h"
#include "engine/engine_state.h"
#include "engine/macro_store.h"
#include "platform/transient.h"

namespace {

constexpr uint8_t greyKeyMarker = 0xE0;

// Uses up words of the current macro, never more than it has left: a macro
// that a hand-made file cut short ends instead of running on into the next.
void useWords(uint16_t words) {
    if (words > eventsLeft) words = eventsLeft;
    playCursor = static_cast<uint16_t>(playCursor + 2 * words);
    eventsLeft = static_cast<uint16_t>(eventsLeft - words);
}

void stepMatchScreen(uint8_t length) {
    uint16_t position = storeWord(static_cast<uint16_t>(playCursor + 2));
    matchLength = length;
    matchRow = platform::lowByte(position);
    matchColumn = platform::highByte(position);
    matchText = static_cast<uint16_t>(playCursor + 4);
    useWords(eventWordCount(eventWord(MatchScreenEvent, length)));
    engineMode = EngineMode::MatchingScreen;
}

}  // namespace

bool stepEvent() {
    for (;;) {
        if (eventsLeft == 0) {
            engineMode = EngineMode::Idle;
            return false;
        }
        uint16_t word = storeWord(playCursor);
        uint8_t value = eventValue(word);
        bool handled = true;
        switch (eventKind(word)) {
        case ProgramEvent:
            // Only the lookup reads it: nothing to hand over, nothing to wait for.
            useWords(static_cast<uint16_t>((value + 3) / 2));  // the event word and (value + 1) / 2 of its name
            continue;
        case ShiftStateEvent:
            // Carried out at once; the step goes on with the next word.
            platform::writeFarByte(biosDataSegment, shiftFlagsOffset, value);
            useWords(1);
            continue;
        case DelayEvent:
            // A delay of 0 waits for nothing; counting it down would wrap.
            if (value != 0) {
                delayTicks = value;
                engineMode = EngineMode::Delaying;
            }
            useWords(1);
            break;
        case DelayAllEvent:
            delayAll = value;
            useWords(1);
            break;
        case MatchScreenEvent:
            stepMatchScreen(value);
            break;
        case RepeatEvent:
            // A count of 0 hands the key over once, as 1 does.
            repeatCount = value == 0 ? 0 : static_cast<uint16_t>(value - 1);
            useWords(1);
            break;
        case PrintScreenEvent:
            printScreenPending = 1;
            useWords(1);
            break;
        case PauseEvent:
            // Stays at playCursor: the keyboard handler uses it up.
            engineMode = EngineMode::WaitingForKey;
            break;
        default:
            if (word == noKeyEventWord) {
                flushPending = 1;
                useWords(1);
            } else {
                handled = false;  // a key, ready at playCursor
            }
            break;
        }
        if (eventsLeft == 0 && engineMode != EngineMode::MatchingScreen) engineMode = EngineMode::Idle;
        return handled;
    }
}

void settle() {
    while (stepEvent() && engineMode == EngineMode::PlayingBack) {
    }
}

bool advanceKey() {
    if (repeatCount > 0) {
        --repeatCount;
        return false;
    }
    useWords(1);
    return true;
}

void applyDelayAll() {
    if (engineMode == EngineMode::PlayingBack && delayAll > 0) {
        engineMode = EngineMode::Delaying;
        delayTicks = delayAll;
    }
}

void selectMacro(uint16_t firstEvent, uint16_t count) {
    playCursor = firstEvent;
    eventsLeft = count;
    // Repeats owed by an abandoned macro do not carry over into this one.
    repeatCount = 0;
    engineMode = EngineMode::Starting;
}

void selectMacroAt(uint16_t header) {
    selectMacro(static_cast<uint16_t>(header + macroHeaderBytes), macroEventCount(header));
}

void beginPlayback() {
    engineMode = EngineMode::PlayingBack;
    delayAll = 0;
    settle();
}

TRANSIENT_CODE void selectFirstMacro() {
    storeCursor = 0;
    if (!isTerminatorAt(storeCursor)) selectMacroAt(storeCursor);
}

uint16_t keyForRead() {
    uint16_t key = storeWord(playCursor);
    if (platform::lowByte(key) == greyKeyMarker) key = platform::makeWord(platform::highByte(key), 0);
    return key;
}
