#include "common/key_names.h"

#include "common/text.h"

bool lookupKeyCode(const char* token, uint16_t length, NameComparison comparison, uint8_t& scanCode,
                   uint8_t& character) {
    if (length == 0) return false;
    char first = comparison == NameComparison::Exact ? token[0] : lowerAscii(token[0]);
    for (const KeyNameRow* row = KeyNameTable; row->name[0] != '\0'; ++row) {
        // Most rows differ in their first byte; test it before the length.
        char rowFirst = comparison == NameComparison::Exact ? row->name[0] : lowerAscii(row->name[0]);
        if (rowFirst != first) continue;
        uint32_t nameLength = textLength(row->name);
        if (nameLength != length) continue;
        bool same = comparison == NameComparison::Exact ? sameBytes(token, row->name, length)
                                                        : sameIgnoringCase(token, row->name, length);
        if (same) {
            scanCode = row->scanCode;
            character = row->character;
            return true;
        }
    }
    return false;
}

const char* lookupKeyName(uint8_t character, uint8_t scanCode) {
    for (const KeyNameRow* row = KeyNameTable;; ++row) {
        // The code test comes before the end test, so 0000h names the end row.
        if (row->scanCode == scanCode && row->character == character) return row->name;
        if (row->scanCode == 0 && row->character == 0) return nullptr;
    }
}
