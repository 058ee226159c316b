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
// givenOutput, or else the input as typed without the extension of its
// last part (after the last "\\", "/" or ":"); either gets outputExtension
// when that part has none, so ..\FIRST.TXT gives ..\FIRST.KVN. With
// followCase (Linux) an added extension is in upper case when the last
// part has capitals and no small letters ("PROMPT" gets ".TXT"). False when
// a name does not fit. The standard input ("-" on Linux) keeps its name,
// and the standard output is its output unless another is given.
bool deriveConverterNames(const char* givenInput, const char* givenOutput, const char* inputExtension,
                          const char* outputExtension, ConverterNames& names, bool followCase = false);

// When no file has the name input, the names a user may have meant by it,
// the first that exists: input with extension, when its last part has no
// extension (..\FIRST for ..\FIRST.TXT); and with followCase, the
// extension in the other letter case (PROMPT.txt for PROMPT.TXT). input is
// left as it was when none exists.
void findInputFile(char* input, const char* extension, bool followCase);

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
