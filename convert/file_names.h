// Command-line names of the two converters: the input name with its default
// extension, and the output name derived from it when none is given.
#pragma once
#include <stdint.h>

constexpr uint32_t fileNameCapacity = 260;

struct ConverterNames {
    char input[fileNameCapacity];
    char output[fileNameCapacity];
};

// input gets inputExtension when it holds no "." anywhere. output is
// givenOutput, or else the input as typed cut at its last "."; either gets
// outputExtension when it holds no ".". False when a name does not fit.
bool deriveConverterNames(const char* givenInput, const char* givenOutput, const char* inputExtension,
                          const char* outputExtension, ConverterNames& names);

// A file beside target that a new output is written to first; it takes
// target's place only when the output is complete.
bool sideFileName(const char* target, char* side, uint32_t capacity);
