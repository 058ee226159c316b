// The indexed lookups against a plain walk down the table, the rule they
// must keep: the first row that matches wins, one-character tokens compare
// exactly, bracketed ones without regard to letter case.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/key_names.h"

namespace {

const char* walkForName(uint8_t character, uint8_t scanCode) {
    for (const KeyNameRow* row = KeyNameTable;; ++row) {
        if (row->scanCode == scanCode && row->character == character) return row->name;
        if (row->scanCode == 0 && row->character == 0) return nullptr;
    }
}

char folded(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// -1 when no row has the name, else the code word (scan code high).
int walkForCode(const std::string& token, NameComparison comparison) {
    for (const KeyNameRow* row = KeyNameTable; row->name[0] != '\0'; ++row) {
        std::string name = row->name;
        if (name.size() != token.size()) continue;
        bool same = true;
        for (size_t i = 0; i < name.size() && same; ++i)
            same = comparison == NameComparison::Exact ? name[i] == token[i] : folded(name[i]) == folded(token[i]);
        if (same) return (row->scanCode << 8) | row->character;
    }
    return -1;
}

int indexedCode(const std::string& token, NameComparison comparison) {
    uint8_t scanCode = 0xAA, character = 0x55;
    if (!lookupKeyCode(token.data(), static_cast<uint16_t>(token.size()), comparison, scanCode, character)) return -1;
    return (scanCode << 8) | character;
}

TEST(KeyNameIndex, EveryCodeWordFindsTheRowAWalkFinds) {
    // The same pointer: the very row, not just an equal name.
    for (uint32_t word = 0; word <= 0xFFFF; ++word) {
        uint8_t scanCode = static_cast<uint8_t>(word >> 8), character = static_cast<uint8_t>(word & 0xFF);
        ASSERT_EQ(lookupKeyName(character, scanCode), walkForName(character, scanCode)) << std::hex << word;
    }
}

std::string swappedCase(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        else if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// Every name as written, in other letter cases, one character short or
// long, with a letter changed; every single byte; and names of no row.
std::vector<std::string> tokens() {
    std::vector<std::string> found;
    for (uint16_t i = 0; i < keyNameRowCount; ++i) {
        std::string name = KeyNameTable[i].name;
        std::string upper = name, lower = name;
        for (char& c : upper) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
        for (char& c : lower) c = folded(c);
        found.insert(found.end(), {name, upper, lower, swappedCase(name), name.substr(0, name.size() - 1),
                                   name + ">", name + '\0', std::string(1, '\0') + name});
        std::string changed = name;
        changed[changed.size() / 2] ^= 1;
        found.push_back(changed);
    }
    for (int byte = 0; byte < 256; ++byte) found.push_back(std::string(1, static_cast<char>(byte)));
    for (const char* other : {"<", ">", "<>", "<<", "<Bogus>", "<Space", "<F13>", "<Shift Gray Right Arrow>>",
                              "<Alt  x>", "Filer>", "filer", "<Gray \xE9>", "<No Key >", "<Key 45 [5]", "<Entér>"})
        found.push_back(other);
    found.push_back(std::string("<F\0>", 4));
    found.push_back(std::string("<Esc>\0\0", 7));
    return found;
}

TEST(KeyNameIndex, EveryTokenFindsTheCodesAWalkFinds) {
    int names = 0;
    for (const std::string& token : tokens()) {
        for (NameComparison comparison : {NameComparison::Exact, NameComparison::IgnoringCase}) {
            int walked = walkForCode(token, comparison);
            ASSERT_EQ(indexedCode(token, comparison), walked)
                << "token \"" << token << "\" " << (comparison == NameComparison::Exact ? "exact" : "ignoring case");
            if (walked >= 0) ++names;
        }
    }
    // The set must hold both kinds, or it proves nothing.
    EXPECT_GT(names, 2 * keyNameRowCount);
}

}  // namespace
