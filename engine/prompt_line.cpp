#include "engine/prompt_line.h"

#include "common/text.h"
#include "engine/keyboard_service.h"
#include "engine/screen_output.h"

namespace {

const char fieldLabelEnd[] = "? ";
constexpr uint16_t longestField = screenColumns;
constexpr uint16_t trailingBlankRunBytes = 2;

constexpr uint8_t enterCharacter = 13;
constexpr uint8_t escapeCharacter = 27;
constexpr uint8_t backspaceCharacter = 8;
constexpr uint8_t leftArrowScanCode = 0x4B;
// The extended read functions give the grey keys of enhanced keyboards
// character E0h; a typed character E0h (Alt and the keypad) has scan code 0.
constexpr uint8_t greyKeyCharacter = 0xE0;

bool isExtendedKey(uint8_t character, uint16_t scanCode) {
    return character == 0 || (character == greyKeyCharacter && scanCode != 0);
}

void fillField(char* buffer, uint16_t from, uint16_t maxLength) {
    for (uint16_t at = from; at <= maxLength; ++at) buffer[at] = fieldFill;
    buffer[maxLength + 1] = 0;
}

}  // namespace

void promptLine(const char* text, const char* label, uint16_t maxLength, char* buffer) {
    if (maxLength >= longestField) maxLength = longestField - 1;
    // A name longer than the field (a 64-character name that Load completed
    // with ".kvn") is offered cut to the field.
    uint16_t start = static_cast<uint16_t>(textLength(buffer));
    if (start > maxLength) start = maxLength;
    writeText(0, text);
    int16_t visible = static_cast<int16_t>(textLength(text) - trailingBlankRunBytes);

    int16_t labelLength = static_cast<int16_t>(textLength(label));
    int16_t fieldLineLength = static_cast<int16_t>(labelLength + sizeof fieldLabelEnd - 1);

    int16_t column = static_cast<int16_t>((static_cast<int16_t>(screenColumns) - visible - fieldLineLength -
                                           static_cast<int16_t>(maxLength)) / 2 + visible);
    writeText(static_cast<uint16_t>(column), label);
    writeText(static_cast<uint16_t>(column + labelLength), fieldLabelEnd);
    uint16_t fieldColumn = static_cast<uint16_t>(column + fieldLineLength);

    uint16_t cursor = start;  // also the character count: the cursor stays at the end
    for (;;) {
        // Fill behind the text, at the start and after Esc emptied the field.
        fillField(buffer, cursor, maxLength);
        for (;;) {
            buffer[cursor] = fieldCursor;
            // The whole field, typed text, cursor mark and fill (the buffer
            // ends behind the fill), in the inverse attribute.
            writeInverseText(fieldColumn, buffer);
            KeyRead key = readKey();
            uint8_t character = static_cast<uint8_t>(key.character);
            bool extended = isExtendedKey(character, key.scanCode);
            bool takeBack = character == backspaceCharacter || (extended && key.scanCode == leftArrowScanCode);
            if (takeBack) {
                if (cursor > 0) {
                    buffer[cursor] = fieldFill;
                    --cursor;
                }
            } else if (extended) {
                // Other extended keys do nothing.
            } else if (character == enterCharacter) {
                buffer[cursor] = 0;
                return;
            } else if (character == escapeCharacter) {
                if (cursor == 0) {
                    buffer[0] = 0;
                    return;
                }
                cursor = 0;
                break;
            } else if (cursor < maxLength) {
                buffer[cursor] = static_cast<char>(character);
                ++cursor;
            }
        }
    }
}

KeyRead askWithMessage(const char* line) {
    writeText(0, line);
    soundInterruptBell();
    return readKey();
}
