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

// Where each converter keeps the file it is about to replace. The two
// extensions differ from each other and from the ".BAK" of DOS editors, so
// neither converter nor an editor overwrites the other's backup.
extern const char macroBackupExtension[];    // txt2kvn: the old macro file
extern const char listingBackupExtension[];  // kvn2txt: the old listing

// target with its extension replaced by extension, written in the letter
// case of target's own extension. False when the name does not fit.
bool backupFileName(const char* target, const char* extension, char* backup, uint32_t capacity);
