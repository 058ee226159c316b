#include "convert/near_miss_lines.h"

#include "common/name_distance.h"
#include "common/text.h"

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

uint16_t skipBlanks(const char* line, uint16_t length, uint16_t at) {
    while (at < length && isBlank(line[at])) ++at;
    return at;
}

// What follows a macro keyword looks like a key: a bracketed name, a
// single character, or nothing.
bool looksLikeKey(const char* line, uint16_t length, uint16_t at) {
    at = skipBlanks(line, length, at);
    return at == length || line[at] == '<' || skipBlanks(line, length, static_cast<uint16_t>(at + 1)) == length;
}

constexpr char macroWord[] = "macro:";
constexpr uint16_t macroWordLength = 6;
constexpr char endWord[] = "endmacro";
constexpr uint16_t endWordLength = 8;

// Keys next to the colon on the keyboard, typed in its place.
bool colonSlip(char c) { return c == ';' || c == '.' || c == '='; }

}  // namespace

NearMiss findNearMiss(const char* line, uint16_t length, bool inBody, uint16_t& column) {
    uint16_t start = skipBlanks(line, length, 0);
    column = start;
    const char* word = line + start;
    uint16_t left = static_cast<uint16_t>(length - start);
    if (start > 0) {
        if (left >= macroWordLength && sameIgnoringCase(word, macroWord, macroWordLength))
            return NearMiss::IndentedMacroLine;
        if (left >= endWordLength && sameIgnoringCase(word, endWord, endWordLength)) return NearMiss::IndentedEndLine;
        // In a body any other indented text may well be keys to type.
        if (inBody) return NearMiss::None;
    }
    constexpr uint16_t macroLength = macroWordLength - 1;
    if (left >= macroLength && sameIgnoringCase(word, macroWord, macroLength)) {
        uint16_t after = static_cast<uint16_t>(start + macroLength);
        char next = after < length ? line[after] : ' ';
        if (colonSlip(next)) ++after;
        if ((colonSlip(next) || isBlank(next) || next == '<') && looksLikeKey(line, length, after))
            return NearMiss::MacroWithoutColon;
    }
    // "Marco:", "Makro:", "Macros:": one slip away, colon included.
    for (uint16_t end = 1; end <= macroWordLength + 1 && end <= left; ++end) {
        if (word[end - 1] != ':') continue;
        if (nameDistance(word, end, macroWord, macroWordLength) == 1 && looksLikeKey(line, length, start + end))
            return NearMiss::MisspeltMacro;
        break;
    }
    // "Endmarco", "End macro", alone on the line.
    uint16_t end = start;
    while (end < length && !isBlank(line[end])) ++end;
    if (end - start == 3 && skipBlanks(line, length, end) < length) {
        end = skipBlanks(line, length, end);
        while (end < length && !isBlank(line[end])) ++end;
    }
    if (skipBlanks(line, length, end) == length &&
        nameDistance(word, static_cast<uint16_t>(end - start), endWord, endWordLength) == 1)
        return NearMiss::MisspeltEndLine;
    return NearMiss::None;
}
