/*
 * Scans, compares, copies and parses byte strings without a C library. Functions given a length
 * never look for a terminating zero; the others rely on one. Copying is appending to a target that
 * was emptied first, so the rule for cutting text stands in one place.
 */
#include "common/text.h"

uint32_t textLength(const char* text) {
    uint32_t length = 0;
    while (text[length] != '\0') ++length;
    return length;
}

bool sameBytes(const char* first, const char* second, uint32_t length) {
    for (uint32_t i = 0; i < length; ++i)
        if (first[i] != second[i]) return false;
    return true;
}

char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool sameIgnoringCase(const char* first, const char* second, uint32_t length) {
    for (uint32_t i = 0; i < length; ++i)
        if (lowerAscii(first[i]) != lowerAscii(second[i])) return false;
    return true;
}

bool containsText(const char* text, const char* part) {
    uint32_t partLength = textLength(part);
    uint32_t length = textLength(text);
    // Adding partLength to start, instead of subtracting it from length, keeps a part longer than
    // the text from wrapping below zero. An empty part is found at once.
    for (uint32_t start = 0; start + partLength <= length; ++start)
        if (sameBytes(text + start, part, partLength)) return true;
    return false;
}

int32_t lastIndexOf(const char* text, char c) {
    int32_t found = -1;
    for (int32_t i = 0; text[i] != '\0'; ++i)
        if (text[i] == c) found = i;
    return found;
}

bool copyText(char* target, uint32_t capacity, const char* source) {
    // With no capacity there is no room even for the zero, so the target stays untouched.
    if (capacity == 0) return false;
    target[0] = '\0';
    return appendText(target, capacity, source);
}

bool appendText(char* target, uint32_t capacity, const char* source) {
    // The target must already be terminated within its capacity.
    uint32_t at = textLength(target);
    for (uint32_t i = 0; source[i] != '\0'; ++i) {
        // One byte stays reserved for the zero: with capacity 4, appending "cd" to "ab" leaves
        // "abc" and returns false.
        if (at + 1 >= capacity) {
            target[at] = '\0';
            return false;
        }
        target[at++] = source[i];
    }
    target[at] = '\0';
    return true;
}

int32_t parseDecimal(const char* text, uint32_t length, uint32_t* consumed) {
    uint32_t at = 0;
    while (at < length && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r' ||
                           text[at] == '\v' || text[at] == '\f'))
        ++at;
    bool negative = false;
    if (at < length && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
    uint32_t value = 0;
    while (at < length && text[at] >= '0' && text[at] <= '9') value = value * 10 + static_cast<uint32_t>(text[at++] - '0');
    // Counts the blanks and the sign too, even when no digit follows: " -5x" reports 3.
    if (consumed != nullptr) *consumed = at;
    // Negating as unsigned is defined for every value, including the one that becomes the smallest
    // int32_t.
    if (negative) value = 0u - value;
    return static_cast<int32_t>(value);
}
