// The key-name table: the vocabulary of the macro listing. Each row binds a
// BIOS key word (or an event kind and its default value) to its name.
#pragma once
#include <stdint.h>

// Packed: the two padding bytes of 633 rows are 1.2 KiB that txt2kvn, in
// its one 64 KiB segment, needs for code; x86 reads the unaligned pointer.
struct __attribute__((packed)) KeyNameRow {
    uint8_t scanCode;   // scan code, or the event kind for a keyword
    uint8_t character;  // character code, or the keyword's default value
    const char* name;
};

// 632 rows and the end row (both codes 0, empty name). Order matters: every
// lookup takes the first row that matches.
extern const KeyNameRow KeyNameTable[];
constexpr uint16_t keyNameRowCount = 632;
constexpr uint16_t longestKeyName = 24;

// The table's sections in order, each a run of rows after the one before
// (the manual's list of key names is printed from them).
struct KeyNameSection {
    const char* title;
    uint16_t rowCount;
};
constexpr uint8_t keyNameSectionCount = 8;
extern const KeyNameSection KeyNameSections[keyNameSectionCount];

enum class NameComparison : uint8_t {
    Exact,            // one-character tokens: "a" and "A" are different keys
    IgnoringCase,     // bracketed tokens: letters A to Z match either case
};

// The name of the first row carrying both codes, or nullptr. The code word
// 0000h finds the end row and so yields the empty name.
const char* lookupKeyName(uint8_t character, uint8_t scanCode);

// The codes of the first row named by the token (which need not be
// zero-terminated and may hold any byte). False when no row has the name.
bool lookupKeyCode(const char* token, uint16_t length, NameComparison comparison, uint8_t& scanCode,
                   uint8_t& character);
