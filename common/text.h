// Small text helpers for freestanding code: there is no C library on DOS.
#pragma once
#include <stdint.h>

uint32_t textLength(const char* text);
bool sameBytes(const char* first, const char* second, uint32_t length);
// Compares letters A to Z without regard to case, every other byte exactly.
bool sameIgnoringCase(const char* first, const char* second, uint32_t length);
char lowerAscii(char c);
bool containsText(const char* text, const char* part);
// Position of the last occurrence of c, or -1.
int32_t lastIndexOf(const char* text, char c);
// Copies with a zero at the end; false (and a cut copy) when it does not fit.
bool copyText(char* target, uint32_t capacity, const char* source);
bool appendText(char* target, uint32_t capacity, const char* source);

// Reads a decimal number as the C library's atoi does: leading blanks, an
// optional sign, digits until the first other character. Wraps modulo 2^32
// instead of overflowing, so the low bits are always exact.
int32_t parseDecimal(const char* text, uint32_t length, uint32_t* consumed = nullptr);
