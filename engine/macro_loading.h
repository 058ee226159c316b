// Reading a macro file into the store, shared by the launchers' start-up
// and the menu's Load command. The file's body is read in place into the
// store block; the store is then cut at the first record that the bytes
// read do not hold whole, so that a short or inconsistent file can never
// leave it without a terminator.
#pragma once
#include <stdint.h>

#include "common/macro_file.h"
#include "engine/dos_calls.h"

constexpr char macroFileExtension[] = ".kvn";

// Opens a macro file by the name the user gave, completing name in place:
// a name with no "." anywhere gets ".kvn" first (one in a directory part
// counts); a name that DOS does not find, whose last part (after "\\", "/"
// or ":") has no extension, is tried once more with ".kvn", so ..\MACROS
// finds ..\MACROS.KVN. That ".kvn" stays in name only when it found the
// file. name must have room for ".kvn" behind it (macroFileNameBytes).
bool openMacroFile(char* name, DosHandle& file);

// True when all 40 header bytes were read.
bool readMacroFileHeader(DosHandle file, MacroFileHeader& header);
// The body's size as the header gives it, in 32 bits: 4,096 paragraphs or
// more do not wrap to a small count.
inline uint32_t macroFileBodyBytes(const MacroFileHeader& header) {
    return static_cast<uint32_t>(header.storeParagraphs) * paragraphBytes;
}
// Reads up to bytes (at most storeSize) from the file's current position
// into the store from its start, then seals the store within what was read.
// Returns the bytes read (0 after a read error).
uint16_t readStoreBody(DosHandle file, uint16_t bytes);
