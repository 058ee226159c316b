// Prints the key-name table section by section for the manual, so that the
// manual's list of names is the table itself:
//
//   section <TAB> title <TAB> rows
//   row <TAB> scan code <TAB> character <TAB> name
//   alias <TAB> spelling <TAB> name        (the other spellings txt2kvn reads)
//   shift <TAB> spelling <TAB> shift word
//   program <TAB> form <TAB> event kind    (read outside the table: its name is a program's)
//
// The codes in hexadecimal; a name of one character is left out (the
// character code is that character), longer names are printed as they are.
#include <stdio.h>
#include <string.h>

#include "common/key_aliases.h"
#include "common/key_names.h"
#include "common/macro_file.h"

int main() {
    uint16_t row = 0;
    for (uint8_t section = 0; section < keyNameSectionCount; ++section) {
        const KeyNameSection& current = KeyNameSections[section];
        printf("section\t%s\t%u\n", current.title, current.rowCount);
        for (uint16_t i = 0; i < current.rowCount; ++i, ++row) {
            const KeyNameRow& entry = KeyNameTable[row];
            printf("row\t%02X\t%02X\t%s\n", entry.scanCode, entry.character,
                   strlen(entry.name) > 1 ? entry.name : "");
        }
    }
    for (const char* alias = KeyNameAliases; *alias != '\0'; alias = nextAlias(alias))
        printf("alias\t<%s>\t<%s>\n", alias, aliasName(alias));
    for (const char* shift = ShiftWords; *shift != '\0'; shift = nextAlias(shift))
        printf("shift\t%s\t%s\n", shift, aliasName(shift));
    printf("program\t<Program:NAME>\t%02X\n", static_cast<unsigned>(ProgramEvent));
    return 0;
}
