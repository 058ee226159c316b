/*
 * Fills an edit-distance matrix one row per letter of the first name, keeping three rows in a
 * fixed buffer and rotating their pointers.
 */
#include "common/name_distance.h"

#include "common/text.h"

uint8_t nameDistance(const char* first, uint16_t firstLength, const char* second, uint16_t secondLength) {
    if (firstLength > longestComparedName || secondLength > longestComparedName) return farName;
    // Three rows of the distance matrix: two back for a swap, one back, this one.
    uint8_t rows[3][longestComparedName + 1];
    uint8_t* before = rows[0];
    uint8_t* last = rows[1];
    uint8_t* row = rows[2];
    // From an empty first name, j letters take j additions.
    for (uint16_t j = 0; j <= secondLength; ++j) last[j] = static_cast<uint8_t>(j);
    for (uint16_t i = 1; i <= firstLength; ++i) {
        row[0] = static_cast<uint8_t>(i);
        char a = lowerAscii(first[i - 1]);
        for (uint16_t j = 1; j <= secondLength; ++j) {
            char b = lowerAscii(second[j - 1]);
            uint8_t best = static_cast<uint8_t>(last[j - 1] + (a != b));
            if (last[j] + 1 < best) best = static_cast<uint8_t>(last[j] + 1);
            if (row[j - 1] + 1 < best) best = static_cast<uint8_t>(row[j - 1] + 1);
            // A swap builds on the row two back, which holds nothing before i is 2: "ab" to "ba"
            // costs before[0] + 1 = 1, not two changes.
            if (i > 1 && j > 1 && a == lowerAscii(second[j - 2]) && lowerAscii(first[i - 2]) == b &&
                before[j - 2] + 1 < best)
                best = static_cast<uint8_t>(before[j - 2] + 1);
            row[j] = best;
        }
        uint8_t* oldest = before;
        before = last;
        last = row;
        row = oldest;
    }
    // The rotation has left the finished row in last, even when the first name is empty.
    return last[secondLength];
}
