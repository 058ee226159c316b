#include "config/text_prompt.h"

#include "common/text.h"
#include "config/keyboard.h"
#include "config/own_block.h"
#include "config/question_frame.h"
#include "config/screen_drawing.h"
#include "config/screen_geometry.h"

namespace {

constexpr int fieldRow = 5;
constexpr int shownLabelLimit = 39;
constexpr char labelEnd[] = "? ";
constexpr uint8_t firstPrintable = 0x20;

// Inverting the colour bits gives a background that always differs from
// normalAttribute's (7 - b is never b), so the mark shows on any colours.
constexpr uint8_t markColourBits = 0x7F;

struct Field {
    char* text;  // the answer buffer, shown from fieldColumn on
    int length;  // characters typed so far: also the insertion point
    int maximumLength;
    int column;
};

void buildShownLabel(const char* label, char* shown) {
    int length = 0;
    const int labelLimit = shownLabelLimit - static_cast<int>(sizeof labelEnd - 1);
    while (label[length] != 0 && length < labelLimit) {
        shown[length] = label[length];
        ++length;
    }
    for (const char* at = labelEnd; *at != 0; ++at) shown[length++] = *at;
    shown[length] = 0;
}

// Filler on the free positions, a blank behind the field (where the mark
// lies when the field is full) and the terminating zero.
void prepareField(Field& field) {
    int length = 0;
    while (length < field.maximumLength && field.text[length] != 0) ++length;
    field.length = length;
    for (int i = length; i < field.maximumLength; ++i) field.text[i] = fieldFiller;
    field.text[field.maximumLength] = static_cast<char>(blank);
    field.text[field.maximumLength + 1] = 0;
}

void drawField(const Field& field) {
    drawText(fieldRow, field.column, field.text, ownBlock.normalAttribute);
    setCellAttributes(fieldRow, field.column + field.length, 1,
                      static_cast<uint8_t>(ownBlock.normalAttribute ^ markColourBits));
}

// False when the prompt ends.
bool edit(Field& field, KeyPress key) {
    if (isCharacterKey(key, backspaceCharacter) || isScanKey(key, leftScanCode)) {
        if (field.length > 0) field.text[--field.length] = fieldFiller;
        return true;
    }
    if (isCharacterKey(key, enterCharacter)) {
        field.text[field.length] = 0;
        return false;
    }
    if (isCharacterKey(key, escapeCharacter)) {
        if (field.length == 0) {
            field.text[0] = 0;
            return false;
        }
        while (field.length > 0) field.text[--field.length] = fieldFiller;
        return true;
    }
    // Control characters would be taken for inline codes when the field is
    // drawn; no answer needs them.
    if (key.isCharacter && key.code >= firstPrintable && field.length < field.maximumLength) {
        field.text[field.length++] = static_cast<char>(key.code);
    }
    return true;
}

}  // namespace

void promptForText(const char* question, const char* label, int maximumLength, char* answer) {
    char shownLabel[shownLabelLimit + 1];
    buildShownLabel(label, shownLabel);
    const int labelLength = static_cast<int>(textLength(shownLabel));
    const int labelColumn = (screenColumns - labelLength - maximumLength) / 2;
    Field field = {answer, 0, maximumLength, labelColumn + labelLength};
    prepareField(field);

    drawQuestionHeading(question);
    fillRows(3, fieldRow);
    drawText(fieldRow, labelColumn, shownLabel, ownBlock.normalAttribute);
    drawField(field);
    fillRows(fieldRow + 1, lastRow);
    drawKeyHelp(inputKeyHelp);

    for (;;) {
        const bool goesOn = edit(field, waitKey());
        if (!goesOn) return;
        drawField(field);
    }
}
