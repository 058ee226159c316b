// Spellings of key names that people guess, beside the key-name table:
// "<PageUp>" and "<Page Up>" for "<PgUp>", "<Ctrl+F1>" for "<Ctrl F1>".
// Only txt2kvn reads them; listings keep writing the table's own names.
#pragma once
#include <stdint.h>

// Pairs of texts, one after the other: the spelling a user writes (without
// the brackets), then the table's name it stands for (or that name's part
// after a shift word); an empty spelling ends the list. Texts rather than a
// table of pointers: txt2kvn has no room for the pointers.
extern const char KeyNameAliases[];
// The shift words that may start a name, each with the table's own word.
extern const char ShiftWords[];

// The name of the pair that spelling starts, and the pair after it.
const char* aliasName(const char* spelling);
const char* nextAlias(const char* spelling);

// For a bracketed token ("<" ... ">") that names no row as it stands: the
// codes of the row it means. A shift word ("Ctrl", "Control", "Ctl",
// "Shift", "Alt") may be joined to the key by "+", "-" or a blank; the key
// may be an alias; blanks and "_" inside the name do not count
// ("<UpArrow>", "<Page_Up>"), nor letter case.
bool lookupKeyAlias(const char* token, uint16_t length, uint8_t& scanCode, uint8_t& character);

// The names nearest to a bracketed token that names no key (up to three,
// at the smallest distance, for "Did you mean <PgUp>?"); none when no name
// is near. Returns how many it put into names.
constexpr uint8_t mostKeySuggestions = 3;
uint8_t suggestKeyNames(const char* token, uint16_t length, const char* (&names)[mostKeySuggestions]);
