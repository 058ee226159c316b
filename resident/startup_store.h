// The first half of the launchers' start-up: the InDOS address, the macro
// file named on the command line loaded into a newly allocated store (or
// an empty store), the free room counted. Every failure is reported here,
// with the bell, before anything outside the program has changed.
#pragma once
#include <stdint.h>

// Raises storeSize for a file of that many paragraphs and gives the store
// its memory, setting storeStart (null when DOS has none): allocateStore, or
// kvnres's placement behind its image.
using StoreAllocation = uint16_t (*)(uint16_t fileParagraphs);

// Pieces of the start-up's messages around a file name, shared by the
// launchers' reports. Start-up data: a literal would stay resident.
extern const char noText[];              // ""
extern const char nameOpening[];         // "["
extern const char fileNameOpening[];     // "File ["
extern const char longFileNameOpening[]; // "File name ["

// The decimal digits of value, in a buffer that the next call reuses.
const char* decimalText(uint16_t value);

// Asks DOS where its InDOS byte is; the popup checks need it.
void recordInDosAddress();

// fileName null: an empty store of the minimum size. Otherwise the name is
// copied into macroFileName, completed with ".kvn" when it has no ".", and
// the file is loaded. The store's memory comes from allocate. False after a
// message (the caller ends with exit code 1). A file that leaves less than
// the usual recording room in the largest store is loaded all the same,
// and the start-up says how much room there is.
bool prepareStore(const char* fileName, StoreAllocation allocate);
