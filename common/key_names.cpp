#include "common/key_names.h"

#include "common/key_name_index.h"

namespace {

// The first length bytes of the row's name equal the token's, with letters
// folded when the comparison ignores case. The index has matched the
// lengths already, so the name's end needs no test of its own (and a zero
// byte in the token is compared like any other).
bool sameName(const char* name, const char* token, uint16_t length, NameComparison comparison) {
    for (uint16_t i = 0; i < length; ++i) {
        char c = name[i];
        if (c == token[i]) continue;
        if (comparison == NameComparison::Exact || keyindex::foldedByte(c) != keyindex::foldedByte(token[i]))
            return false;
    }
    return true;
}

}  // namespace

bool lookupKeyCode(const char* token, uint16_t length, NameComparison comparison, uint8_t& scanCode,
                   uint8_t& character) {
    if (length == 0) return false;
    const keyindex::NameBuckets& index = keyindex::rowsByName;
    uint8_t bucket = keyindex::nameBucket(token, length);
    for (uint16_t i = index.start[bucket]; i < index.start[bucket + 1]; ++i) {
        uint16_t entry = index.entry[i];
        if (keyindex::nameLengthOf(entry) != length) continue;
        const KeyNameRow& row = KeyNameTable[keyindex::rowOf(entry)];
        if (sameName(row.name, token, length, comparison)) {
            scanCode = row.scanCode;
            character = row.character;
            return true;
        }
    }
    return false;
}

// The end row sits in the index like any other, so 0000h finds its empty
// name, as a walk that compares the codes before the end test does.
const char* lookupKeyName(uint8_t character, uint8_t scanCode) {
    const keyindex::CodeBuckets& index = keyindex::rowsByCode;
    uint8_t bucket = keyindex::codeBucket(scanCode, character);
    for (uint16_t i = index.start[bucket]; i < index.start[bucket + 1]; ++i) {
        const KeyNameRow& row = KeyNameTable[index.entry[i]];
        if (row.scanCode == scanCode && row.character == character) return row.name;
    }
    return nullptr;
}
