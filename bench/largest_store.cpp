/*
 * Builds two macro listings in memory, each sized so that its compiled store comes to exactly
 * 65519 bytes. One repeats ten letters over four macros; the other cycles through names picked
 * from KeyNameTable over two. The event counts carry the size: a record costs 5 bytes plus 2 for
 * each event word, and the end of the store takes 5 more.
 */
#include "largest_store.h"

#include <vector>

#include "common/key_names.h"
#include "common/macro_file.h"
#include "convert/listing_writer.h"

namespace {

std::vector<std::string> recordedKeyNames() {
    std::vector<std::string> names;
    for (uint16_t i = 0; i < keyNameRowCount; ++i) {
        const KeyNameRow& row = KeyNameTable[i];
        // A lone "<" is the name of a character, not a bracketed name.
        bool bracketed = row.name[0] == '<' && row.name[1] != '\0';
        bool key = row.scanCode <= highestKeyScanCode && eventWord(row.scanCode, row.character) != noKeyEventWord;
        // lookupKeyName answers with the first row of a code, so a later synonym would be listed
        // back under another name.
        bool firstOfItsCode = true;
        for (uint16_t earlier = 0; earlier < i && firstOfItsCode; ++earlier)
            firstOfItsCode = KeyNameTable[earlier].scanCode != row.scanCode || KeyNameTable[earlier].character != row.character;
        if (bracketed && key && firstOfItsCode) names.push_back(row.name);
    }
    return names;
}

std::string namedMacro(const char* key, unsigned events, const std::vector<std::string>& names, unsigned& used) {
    std::string text = std::string("Macro:") + key + "\n", line;
    for (unsigned i = 0; i < events; ++i, ++used) {
        const std::string& name = names[used % names.size()];
        // Breaks before the name that would pass the limit; a line may fill it exactly, and no
        // name is split.
        if (line.size() + name.size() > defaultLineLimit) {
            text += line + "\n";
            line.clear();
        }
        line += name;
    }
    return text + line + "\nEndmacro\n\n";
}

// Alternating keys never pack into repeats, so every key is one word.
std::string macroOf(const char* key, unsigned events) {
    std::string text = std::string("Macro:") + key + "\n";
    for (unsigned i = 0; i < events; ++i) {
        text += "abcdefghij"[i % 10];
        // Breaks after every 60 letters: 16383 events make 273 full lines and one of 3.
        if (i % 60 == 59) text += '\n';
    }
    return text + "\nEndmacro\n";
}

}  // namespace

std::string largestStoreListing() {
    // 4 * 5 + 2 * (16383 + 16362 + 1 + 1) + 5 = 65519.
    return macroOf("<F1>", 16383) + macroOf("<F2>", 16362) + macroOf("<F3>", 1) + macroOf("<F4>", 1);
}

std::string namedKeyStoreListing() {
    // 5 + 2 * 16383 + 5 + 2 * 16369 + 5 = 65519.
    std::vector<std::string> names = recordedKeyNames();
    unsigned used = 0;
    // A statement of its own, because used must have advanced past the first macro before the
    // second starts; within one expression the order of the two calls would not be fixed.
    std::string first = namedMacro("<Alt 1>", 16383, names, used);
    return first + namedMacro("<Alt 2>", 16369, names, used) + "\n";
}
