#include "engine/completion.h"

#include "common/macro_file.h"
#include "engine/engine_state.h"
#include "engine/macro_store.h"
#include "engine/parameter_block.h"
#include "engine/player.h"
#include "engine/program_macros.h"
#include "engine/screen_output.h"

namespace {

constexpr uint8_t readCursor = 0x03;  // BH: the page, 0 here

struct CursorPosition {
    uint16_t row;
    uint16_t column;
};

CursorPosition cursorOfPageZero() {
    uint16_t position = static_cast<uint16_t>(platform::callVideoService(platform::makeWord(readCursor, 0), 0) >> 16);
    return {platform::highByte(position), platform::lowByte(position)};
}

uint8_t screenCharacter(uint16_t cell) {
    // A cell beyond the buffer (a screen wider than 80 columns) never matches.
    return cell < screenColumns ? rowBuffer[cell * cellBytes] : 0;
}

// Whether the macro may play in the foreground program and its first
// `length` keys type the length cells before `column`; its program events
// and the non-key words among the keys are passed over and counted in skipped.
bool macroTypes(uint16_t header, uint16_t column, uint16_t length, uint16_t& skipped) {
    uint16_t count = macroEventCount(header);
    skipped = programWordsOf(header);
    if (skipped & foreignMacro) return false;
    uint16_t word = static_cast<uint16_t>(header + macroHeaderBytes + 2 * skipped);
    uint16_t cell = static_cast<uint16_t>(column - length);
    uint16_t matched = 0;
    while (matched < length && count - skipped > matched) {
        uint16_t event = storeWord(word);
        word = static_cast<uint16_t>(word + 2);
        if (eventKind(event) > highestKeyScanCode) {
            ++skipped;
            continue;
        }
        if (cell >= screenColumns || eventValue(event) != screenCharacter(cell)) return false;
        ++matched;
        ++cell;
    }
    return matched == length;
}

}  // namespace

void completeMacro() {
    CursorPosition cursor = cursorOfPageZero();
    saveScreenRow(static_cast<int16_t>(cursor.row));
    eventsLeft = 0;
    // Every length is tried: a longer match replaces a shorter one, and for
    // one length the first macro in store order wins.
    for (uint16_t length = 1; length <= parameterBlock.checkCharacters && length <= cursor.column; ++length) {
        for (uint16_t header = 0; !isLastRecordAt(header); header = nextMacroAt(header)) {
            uint16_t skipped = 0;
            if (!macroTypes(header, cursor.column, length, skipped)) continue;
            playCursor = static_cast<uint16_t>(header + macroHeaderBytes + 2 * (skipped + length));
            eventsLeft = static_cast<uint16_t>(macroEventCount(header) - skipped - length);
            break;
        }
    }
    if (eventsLeft != 0) selectMacro(playCursor, eventsLeft);
}
