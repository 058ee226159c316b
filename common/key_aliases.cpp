#include "common/key_aliases.h"

#include "common/key_names.h"
#include "common/name_distance.h"
#include "common/text.h"

// Each alias stands for one key name of the table; the manual lists them
// (its test compares the list with this one).
const char KeyNameAliases[] =
    "Page Up\0" "PgUp\0"
    "Page Down\0" "PgDn\0"
    "Pg Down\0" "PgDn\0"
    "Insert\0" "Ins\0"
    "Delete\0" "Del\0"
    "Up\0" "Up Arrow\0"
    "Down\0" "Down Arrow\0"
    "Left\0" "Left Arrow\0"
    "Right\0" "Right Arrow\0"
    "Arrow Up\0" "Up Arrow\0"
    "Arrow Down\0" "Down Arrow\0"
    "Arrow Left\0" "Left Arrow\0"
    "Arrow Right\0" "Right Arrow\0"
    "Escape\0" "Esc\0"
    "Return\0" "Enter\0"
    "CR\0" "Enter\0"
    "BS\0" "Backspace\0"
    "BkSp\0" "Backspace\0"
    "Back\0" "Backspace\0"
    "Spacebar\0" "Space\0"
    "Spc\0" "Space\0"
    "Center\0" "Center Key\0"
    "Keypad Enter\0" "Enter NumPad\0"
    "NumPad Enter\0" "Enter NumPad\0"
    "PrtSc\0" "Print Screen\0"
    "Shift Tab\0" "BackTab\0"
    "Control\0" "Ctrl\0"
    "";

const char ShiftWords[] =
    "Shift\0" "Shift\0"
    "Ctrl\0" "Ctrl\0"
    "Control\0" "Ctrl\0"
    "Ctl\0" "Ctrl\0"
    "Alt\0" "Alt\0"
    "";

const char* aliasName(const char* spelling) { return spelling + textLength(spelling) + 1; }

const char* nextAlias(const char* spelling) {
    const char* name = aliasName(spelling);
    return name + textLength(name) + 1;
}

namespace {

constexpr uint16_t longestSpelling = 31;  // as nameDistance compares

// The name as compared: letters folded, blanks and "_" dropped. Appends to
// out at used; false when it does not fit.
bool squeezeInto(const char* text, uint16_t length, char* out, uint16_t& used) {
    for (uint16_t i = 0; i < length; ++i) {
        char c = text[i];
        if (c == ' ' || c == '_') continue;
        if (used == longestSpelling) return false;
        out[used++] = lowerAscii(c);
    }
    return true;
}

bool squeezeText(const char* text, char* out, uint16_t& used) {
    return squeezeInto(text, static_cast<uint16_t>(textLength(text)), out, used);
}

// text from start on, squeezed, replaced by the name it is an alias of.
void replaceAlias(char* text, uint16_t start, uint16_t& length) {
    for (const char* alias = KeyNameAliases; *alias != '\0'; alias = nextAlias(alias)) {
        char spelling[longestSpelling];
        uint16_t spellingLength = 0;
        squeezeText(alias, spelling, spellingLength);
        if (spellingLength != length - start || !sameBytes(spelling, text + start, spellingLength)) continue;
        length = start;
        squeezeText(aliasName(alias), text, length);
        return;
    }
}

// The typed name as the table would say it, squeezed: its shift word in
// the table's spelling, its key part and then the whole through the
// aliases ("<Shift-Tab>" is "<BackTab>"). False when it is too long to be
// meant as any name.
bool normalName(const char* token, uint16_t length, char* out, uint16_t& used) {
    used = 0;
    const char* inner = token + 1;
    uint16_t innerLength = static_cast<uint16_t>(length - (token[length - 1] == '>' ? 2 : 1));
    for (const char* shift = ShiftWords; *shift != '\0'; shift = nextAlias(shift)) {
        uint16_t size = static_cast<uint16_t>(textLength(shift));
        if (innerLength <= size + 1 || !sameIgnoringCase(inner, shift, size)) continue;
        char joint = inner[size];
        if (joint != '+' && joint != '-' && joint != ' ') continue;
        squeezeText(aliasName(shift), out, used);
        inner += size + 1;
        innerLength = static_cast<uint16_t>(innerLength - size - 1);
        break;
    }
    uint16_t keyStart = used;
    if (!squeezeInto(inner, innerLength, out, used)) return false;
    replaceAlias(out, keyStart, used);
    replaceAlias(out, 0, used);
    return true;
}

// A bracketed row's name squeezed, without its brackets; false for the
// one-character rows.
bool squeezedRowName(const char* name, char* out, uint16_t& used) {
    used = 0;
    // The "<" key's row is one character too: its length less the brackets
    // would wrap to 65,535 characters read past it.
    return name[0] == '<' && name[1] != '\0' &&
           squeezeInto(name + 1, static_cast<uint16_t>(textLength(name) - 2), out, used);
}

}  // namespace

namespace {

// The first bracketed row whose squeezed name is wanted.
const KeyNameRow* rowWithSqueezedName(const char* wanted, uint16_t wantedLength) {
    for (uint16_t row = 0; row < keyNameRowCount; ++row) {
        char name[longestSpelling];
        uint16_t nameLength = 0;
        if (squeezedRowName(KeyNameTable[row].name, name, nameLength) && nameLength == wantedLength &&
            sameBytes(name, wanted, wantedLength))
            return &KeyNameTable[row];
    }
    return nullptr;
}

}  // namespace

bool lookupKeyAlias(const char* token, uint16_t length, uint8_t& scanCode, uint8_t& character) {
    char wanted[longestSpelling];
    uint16_t wantedLength = 0;
    if (!normalName(token, length, wanted, wantedLength)) return false;
    const KeyNameRow* row = rowWithSqueezedName(wanted, wantedLength);
    if (row == nullptr) return false;
    scanCode = row->scanCode;
    character = row->character;
    return true;
}

uint8_t suggestKeyNames(const char* token, uint16_t length, const char* (&names)[mostKeySuggestions]) {
    char wanted[longestSpelling];
    uint16_t wantedLength = 0;
    if (!normalName(token, length, wanted, wantedLength)) return 0;
    // Near enough to be a slip: a third of the letters at most.
    uint8_t best = static_cast<uint8_t>(wantedLength / 3);
    uint8_t count = 0;
    for (uint16_t row = 0; row < keyNameRowCount; ++row) {
        const char* name = KeyNameTable[row].name;
        char squeezed[longestSpelling];
        uint16_t squeezedLength = 0;
        if (!squeezedRowName(name, squeezed, squeezedLength)) continue;
        uint8_t distance = nameDistance(wanted, wantedLength, squeezed, squeezedLength);
        if (distance == 0 || distance > best) continue;
        if (distance < best) count = 0;
        best = distance;
        // A name the table holds twice ("<Shift F4>") is named once.
        bool named = false;
        for (uint8_t i = 0; i < count; ++i) named = named || sameBytes(names[i], name, textLength(name) + 1);
        if (named) continue;
        if (count < mostKeySuggestions) names[count++] = name;
    }
    return count;
}
