/*
 * Builds the fixed-width token in place, zero included.
 */
#include "convert/raw_key.h"

void formatRawKey(char* text, uint16_t word) {
    static const char digits[] = "0123456789ABCDEF";
    static const char prefix[] = "<Key:";
    for (uint16_t i = 0; i < 5; ++i) text[i] = prefix[i];
    // Shifts of 12, 8, 4, 0 put the high digit first: 0x1C0D gives "1C0D".
    for (uint16_t i = 0; i < 4; ++i) text[5 + i] = digits[(word >> (12 - 4 * i)) & 0xF];
    text[9] = '>';
    text[10] = '\0';
}
