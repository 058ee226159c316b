#include "convert/listing_tokens.h"

#include "common/key_names.h"
#include "common/text.h"

namespace {

constexpr uint16_t largestRow = 100;
constexpr uint16_t largestColumn = 80;
constexpr uint16_t largestPositionDigits = 9;  // fits 32 bits without wrapping

// Keywords whose value a ":number" suffix replaces.
bool takesNumber(uint8_t kind) {
    return kind == DelayEvent || kind == DelayAllEvent || kind == PauseEvent || kind == ShiftStateEvent;
}

bool readBracketed(const char* line, uint16_t length, uint16_t& at, ListingToken& token) {
    uint16_t end = static_cast<uint16_t>(at + 1);
    while (end < length && line[end] != '>' && line[end] != ':') ++end;
    uint16_t nameLength = static_cast<uint16_t>(end - at + 1);
    if (nameLength > longestKeyName) return false;
    char name[longestKeyName + 1];
    for (uint16_t i = 0; i + 1 < nameLength; ++i) name[i] = line[at + i];
    name[nameLength - 1] = '>';
    if (!lookupKeyCode(name, nameLength, NameComparison::IgnoringCase, token.kind, token.value)) return false;
    bool closed = end < length && line[end] == '>';
    token.endsAtColon = end < length && line[end] == ':';
    at = closed ? static_cast<uint16_t>(end + 1) : end;
    if (!takesNumber(token.kind) || !token.endsAtColon) return true;
    ++at;
    uint32_t number = 0;
    // Only the low 8 bits count, so any number of digits is read exactly.
    while (at < length && line[at] >= '0' && line[at] <= '9') number = (number * 10 + (line[at++] - '0')) & 0xFF;
    token.value = static_cast<uint8_t>(number);
    // The closing ">" is consumed here, once: the name took none.
    if (at < length && line[at] == '>') ++at;
    return true;
}

// The characters up to the next ",", ">" or line end, which must be ",",
// read as a decimal number.
bool readPositionNumber(const char* line, uint16_t length, uint16_t& at, int32_t& number) {
    uint16_t end = at;
    while (end < length && line[end] != ',' && line[end] != '>') ++end;
    if (end == length || line[end] != ',') return false;
    uint32_t consumed = 0;
    number = parseDecimal(line + at, static_cast<uint32_t>(end - at), &consumed);
    // parseDecimal keeps only the low 32 bits; a number with more digits
    // than that holds must not wrap into the range.
    uint16_t significantDigits = 0;
    for (uint32_t i = 0; i < consumed; ++i) {
        char c = line[at + i];
        if ((c >= '1' && c <= '9') || (c == '0' && significantDigits > 0)) ++significantDigits;
    }
    if (significantDigits > largestPositionDigits) return false;
    at = static_cast<uint16_t>(end + 1);
    return true;
}

}  // namespace

bool readListingToken(const char* line, uint16_t length, uint16_t& at, ListingToken& token) {
    token.start = at;
    token.endsAtColon = false;
    if (line[at] != '<') {
        ++at;
        return lookupKeyCode(line + at - 1, 1, NameComparison::Exact, token.kind, token.value);
    }
    if (at + 1 < length && line[at + 1] == '<') {
        at = static_cast<uint16_t>(at + 2);
        return lookupKeyCode("<", 1, NameComparison::Exact, token.kind, token.value);
    }
    return readBracketed(line, length, at, token);
}

bool readMatchScreenText(const char* line, uint16_t length, uint16_t& at, MatchScreenText& match) {
    if (at >= length || line[at] != ':') return false;
    ++at;
    int32_t row, column;
    if (!readPositionNumber(line, length, at, row) || row < 1 || row > largestRow) return false;
    if (!readPositionNumber(line, length, at, column) || column < 1 || column > largestColumn) return false;
    match.row = static_cast<uint8_t>(row - 1);
    match.column = static_cast<uint8_t>(column - 1);
    uint16_t textLength = 0;
    while (at < length) {
        char c = line[at];
        if (c == '>') {
            if (at + 1 < length && line[at + 1] == '>') {
                ++at;  // ">>" stands for one ">" in the text
            } else {
                ++at;
                match.length = static_cast<uint8_t>(textLength);
                return textLength > 0;
            }
        }
        if (textLength == longestMatchText) return false;
        match.text[textLength++] = c;
        ++at;
    }
    return false;
}
