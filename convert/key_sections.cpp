#include "convert/key_sections.h"

#include "common/key_names.h"
#include "common/text.h"

namespace {

// Rows per section, in table order; the rows behind them name no shift keys.
constexpr uint16_t keysAloneRows = 92;
constexpr uint16_t withShiftRows = 91;
constexpr uint16_t withCtrlRows = 77;
constexpr uint16_t withAltRows = 78;

struct SectionRows {
    KeySection section;
    uint16_t first;
    uint16_t end;
};

constexpr SectionRows sections[] = {
    {KeyAloneSection, 0, keysAloneRows},
    {ShiftSection, keysAloneRows, keysAloneRows + withShiftRows},
    {CtrlSection, keysAloneRows + withShiftRows, keysAloneRows + withShiftRows + withCtrlRows},
    {AltSection, keysAloneRows + withShiftRows + withCtrlRows,
     keysAloneRows + withShiftRows + withCtrlRows + withAltRows},
};

constexpr uint8_t rightShiftBit = 1, leftShiftBit = 2, ctrlBit = 4, altBit = 8;

const SectionRows& rowsOf(KeySection section) {
    for (const SectionRows& rows : sections)
        if (rows.section == section) return rows;
    return sections[0];
}

bool rowHolds(const KeyNameRow& row, uint16_t word) {
    return row.scanCode == (word >> 8) && row.character == (word & 0xFF);
}

// The section the BIOS types from when these shift keys are held: Alt
// outranks Ctrl, Ctrl outranks Shift.
KeySection sectionForShifts(uint8_t shiftMask) {
    if (shiftMask & altBit) return AltSection;
    if (shiftMask & ctrlBit) return CtrlSection;
    if (shiftMask & (leftShiftBit | rightShiftBit)) return ShiftSection;
    return KeyAloneSection;
}

// Holding more shift keys than the macro names still plays it, so each
// section is reachable from every weaker one.
uint8_t sectionsReachableWith(uint8_t shiftMask) {
    switch (sectionForShifts(shiftMask)) {
    case AltSection: return AltSection;
    case CtrlSection: return CtrlSection | AltSection;
    case ShiftSection: return ShiftSection | CtrlSection | AltSection;
    default: return KeyAloneSection | ShiftSection | CtrlSection | AltSection;
    }
}

// The one-character row of a section with this scan code ("A" for the A key
// with Shift), or nullptr.
const KeyNameRow* oneCharacterRow(KeySection section, uint8_t scanCode) {
    const SectionRows& rows = rowsOf(section);
    for (uint16_t i = rows.first; i < rows.end; ++i) {
        const KeyNameRow& row = KeyNameTable[i];
        if (row.scanCode == scanCode && row.name[0] != '\0' && row.name[1] == '\0') return &row;
    }
    return nullptr;
}

// The first keyboard-section row that holds the word.
const KeyNameRow* keyboardRow(uint16_t word) {
    for (const SectionRows& rows : sections)
        for (uint16_t i = rows.first; i < rows.end; ++i)
            if (rowHolds(KeyNameTable[i], word)) return &KeyNameTable[i];
    return nullptr;
}

}  // namespace

uint8_t keySectionsOf(uint16_t word) {
    uint8_t found = 0;
    for (const SectionRows& rows : sections)
        for (uint16_t i = rows.first; i < rows.end; ++i)
            if (rowHolds(KeyNameTable[i], word)) {
                found |= rows.section;
                break;
            }
    return found;
}

const char* keyboardName(uint16_t word) {
    const KeyNameRow* row = keyboardRow(word);
    return row != nullptr ? row->name : nullptr;
}

bool typableWithShifts(uint16_t word, uint8_t shiftMask) {
    uint8_t held = shiftMask & (altBit | ctrlBit | leftShiftBit | rightShiftBit);
    uint8_t found = keySectionsOf(word);
    if (held == 0 || found == 0) return true;
    return (found & sectionsReachableWith(held)) != 0;
}

const char* nameWithShifts(uint16_t word, uint8_t shiftMask) {
    const KeyNameRow* row = keyboardRow(word);
    if (row == nullptr) return nullptr;
    KeySection target = sectionForShifts(shiftMask);
    // One-character keys are named by what they type: the A key is "a"
    // alone, "A" with Shift and "<Ctrl a>" with Ctrl.
    static char candidate[longestKeyName + 1];
    if (row->name[1] == '\0') {
        const KeyNameRow* alone = oneCharacterRow(KeyAloneSection, row->scanCode);
        if (alone == nullptr || alone->name[0] == ' ') return nullptr;
        if (target == KeyAloneSection || target == ShiftSection) {
            const KeyNameRow* typed = oneCharacterRow(target, row->scanCode);
            return typed != nullptr ? typed->name : nullptr;
        }
        copyText(candidate, sizeof(candidate), target == CtrlSection ? "<Ctrl " : "<Alt ");
        appendText(candidate, sizeof(candidate), alone->name);
        appendText(candidate, sizeof(candidate), ">");
    } else {
        // "<Shift F1>", "<Ctrl F1>" and "<Alt F1>" share the base "F1".
        const char* base = row->name + 1;
        static const char* const prefixes[] = {"Shift ", "Ctrl ", "Alt "};
        for (const char* prefix : prefixes)
            if (sameBytes(base, prefix, textLength(prefix))) base += textLength(prefix);
        static const char* const targetPrefixes[] = {"<", "<Shift ", "<Ctrl ", "<Alt "};
        uint8_t index = target == KeyAloneSection ? 0 : target == ShiftSection ? 1 : target == CtrlSection ? 2 : 3;
        if (!copyText(candidate, sizeof(candidate), targetPrefixes[index]) ||
            !appendText(candidate, sizeof(candidate), base))
            return nullptr;
    }
    uint8_t scanCode, character;
    if (!lookupKeyCode(candidate, static_cast<uint16_t>(textLength(candidate)), NameComparison::IgnoringCase,
                       scanCode, character))
        return nullptr;
    uint16_t found = static_cast<uint16_t>((scanCode << 8) | character);
    if (!(keySectionsOf(found) & target)) return nullptr;
    return candidate;
}
