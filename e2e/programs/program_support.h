// What the end-to-end test programs share: reading the BIOS tick count,
// comparing and parsing their arguments, building short text reports and
// writing them out whole, hooking vectors and staying resident.
#pragma once

#include "platform/machine.h"

#include <stdint.h>

namespace testprogram {

constexpr uint16_t biosDataSegment = 0x40;
constexpr uint16_t tickCountOffset = 0x6C;

// The low word of the BIOS tick count: enough for spans of under an hour,
// compared with 16-bit differences. Inline, so that a timed loop costs what
// it cost with a reader of its own.
inline uint16_t tickCount() { return platform::readFarWord(biosDataSegment, tickCountOffset); }

bool sameText(const char* a, const char* b);

// Digits of the base from the start of the text; the first other
// character ends the number.
uint32_t parseNumber(const char* text, uint32_t base);

char* appendText(char* at, const char* text);
// At least width digits, with leading zeros; upper-case hexadecimal.
char* appendNumber(char* at, uint32_t value, uint32_t base, int width);
inline char* appendDecimal(char* at, uint32_t value) { return appendNumber(at, value, 10, 1); }

// The file made anew with exactly these bytes; false when it could not be
// made, written in full or closed.
bool writeWholeFile(const char* name, const void* bytes, uint32_t length);

// The output file's name with another extension (".RDY"), into name.
void besideName(const char* outputName, const char* extension, char* name, uint32_t capacity);

// One vector and the handler of ours it gets.
struct Hook {
    uint8_t vector;
    void (*handler)();
};
// Each vector to its handler, the handler it held before into previous (in
// the order of hooks), each with interrupts off in between.
void hookVectors(const Hook* hooks, unsigned count, platform::FarPointer* previous);

// Paragraphs from the PSP to the top of the stack: the whole program.
uint16_t wholeProgramParagraphs();
// Ends the program and keeps that many paragraphs of it; does not come back.
int keepResident(uint16_t paragraphs);

}  // namespace testprogram
