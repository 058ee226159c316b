/*
 * Turns listing text into scan code and character pairs, one token per call. The caller's cursor,
 * passed by reference as the column, is the only state the readers share, and each moves it past
 * what it has consumed. readListingToken chooses by first character between a single key, "<<" and
 * a bracketed name, and a bracketed name may carry a number or a raw word. When a name stops at a
 * colon that takes no number, the cursor stays on that colon, which is where readMatchScreenText
 * must start.
 */
#include "convert/listing_tokens.h"

#include "common/key_aliases.h"
#include "common/key_names.h"
#include "common/text.h"

namespace {

// Limits of the position as written, counted from 1; the stored row and column are one less.
constexpr uint16_t largestRow = 100;
constexpr uint16_t largestColumn = 80;
constexpr uint16_t largestPositionDigits = 9;  // fits 32 bits without wrapping

// Keywords whose value a ":number" suffix replaces.
bool takesNumber(uint8_t kind) {
    return kind == DelayEvent || kind == DelayAllEvent || kind == PauseEvent || kind == ShiftStateEvent;
}

int hexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = lowerAscii(c);
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// "<Key:" has been read up to its colon at `at`: four digits and ">".
bool readRawWord(const char* line, uint16_t length, uint16_t& at, ListingToken& token) {
    constexpr uint16_t digits = 4;
    // The ">" must itself lie inside the line, so this test also covers the four digit reads
    // below. In "<Key:1E61>" the colon is at 4 and the ">" at 9, so the length must be at least
    // 10.
    if (at + 1 + digits >= length || line[at + 1 + digits] != '>') return false;
    uint16_t word = 0;
    for (uint16_t i = 1; i <= digits; ++i) {
        int digit = hexDigitValue(line[at + i]);
        if (digit < 0) return false;
        word = static_cast<uint16_t>((word << 4) | digit);
    }
    // "1E61" gives kind 0x1E and value 0x61.
    token.kind = static_cast<uint8_t>(word >> 8);
    token.value = static_cast<uint8_t>(word & 0xFF);
    token.rawWord = true;
    at = static_cast<uint16_t>(at + digits + 2);
    return true;
}

bool readBracketed(const char* line, uint16_t length, uint16_t& at, ListingToken& token) {
    uint16_t end = static_cast<uint16_t>(at + 1);
    while (end < length && line[end] != '>' && line[end] != ':') ++end;
    static const char rawKeyName[] = "<Key";
    constexpr uint16_t rawKeyNameLength = sizeof(rawKeyName) - 1;
    if (end < length && line[end] == ':' && end - at == rawKeyNameLength &&
        sameIgnoringCase(line + at, rawKeyName, rawKeyNameLength)) {
        at = end;
        return readRawWord(line, length, at, token);
    }
    uint16_t nameLength = static_cast<uint16_t>(end - at + 1);
    // Checked before the copy, since it keeps the name inside the buffer.
    if (nameLength > longestKeyName) return false;
    char name[longestKeyName + 1];
    for (uint16_t i = 0; i + 1 < nameLength; ++i) name[i] = line[at + i];
    // The lookups expect a closed name, so "<Delay:5>" is looked up as "<Delay>".
    name[nameLength - 1] = '>';
    if (!lookupKeyCode(name, nameLength, NameComparison::IgnoringCase, token.kind, token.value) &&
        !lookupKeyAlias(name, nameLength, token.kind, token.value))
        return false;
    bool closed = end < length && line[end] == '>';
    token.endsAtColon = end < length && line[end] == ':';
    at = closed ? static_cast<uint16_t>(end + 1) : end;
    if (!takesNumber(token.kind) || !token.endsAtColon) return true;
    ++at;
    uint32_t number = 0, written = 0;
    constexpr uint32_t largestTenth = 0xFFFFFFFFu / 10;
    // Only the low 8 bits count, so any number of digits is read exactly;
    // the number as written is kept for the warning while it fits.
    while (at < length && line[at] >= '0' && line[at] <= '9') {
        uint32_t digit = static_cast<uint32_t>(line[at++] - '0');
        // Reducing at each step gives the same low byte as reducing at the end: 300 runs 3, 30,
        // 44.
        number = (number * 10 + digit) & 0xFF;
        if (token.hugeNumber) continue;
        // 4294967295 still fits; one more sets hugeNumber, and written then stops growing while
        // number goes on.
        if (written > largestTenth || (written == largestTenth && digit > 0xFFFFFFFFu % 10))
            token.hugeNumber = true;
        else
            written = written * 10 + digit;
    }
    // Without digits after the colon the value becomes 0, whatever the lookup gave.
    token.value = static_cast<uint8_t>(number);
    token.number = written;
    token.numberTooLarge = token.hugeNumber || written > 0xFF;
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
    // Leading zeros do not count: "007" has one significant digit, while "4294967297" has ten and
    // is refused although its low 32 bits are 1.
    for (uint32_t i = 0; i < consumed; ++i) {
        char c = line[at + i];
        if ((c >= '1' && c <= '9') || (c == '0' && significantDigits > 0)) ++significantDigits;
    }
    if (significantDigits > largestPositionDigits) return false;
    at = static_cast<uint16_t>(end + 1);
    return true;
}

}  // namespace

// The column must be inside the line, because its character is read before any length check.
bool readListingToken(const char* line, uint16_t length, uint16_t& at, ListingToken& token) {
    token.start = at;
    token.endsAtColon = token.rawWord = token.numberTooLarge = token.hugeNumber = false;
    token.number = 0;
    if (line[at] != '<') {
        // Moves on before the lookup, so the cursor has passed the character even when it has no
        // key.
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
    // The range is tested only after a successful read, as a missing comma leaves the number
    // unset.
    if (!readPositionNumber(line, length, at, row) || row < 1 || row > largestRow) return false;
    if (!readPositionNumber(line, length, at, column) || column < 1 || column > largestColumn) return false;
    match.row = static_cast<uint8_t>(row - 1);
    match.column = static_cast<uint8_t>(column - 1);
    // Points at the text as written, with each ">>" still doubled, so it must be read back through
    // nextMatchTextByte.
    match.textStart = at;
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
        // Tested after the closing ">", so a text of exactly the longest length is still accepted.
        if (textLength == longestMatchText) return false;
        ++textLength;
        ++at;
    }
    return false;
}
