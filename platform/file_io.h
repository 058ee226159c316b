// File access for every program. The DOS side maps these onto INT 21h
// handle calls; the host side onto POSIX calls (or the simulated DOS).
#pragma once
#include <stdint.h>

namespace platform {

using FileHandle = int;
constexpr FileHandle invalidFile = -1;

// Opens an existing file for reading.
FileHandle openFile(const char* name);
// Creates a file, or empties one that exists, for writing.
FileHandle createFile(const char* name);
// Opens an existing file for writing from its start, never creating it and
// never cutting it short: bytes not written over stay as they were.
FileHandle openFileForWriting(const char* name);
// Both return the bytes transferred, or -1 on an error. DOS moves at most
// 65,535 bytes per call; the DOS side splits larger counts itself.
int32_t readFile(FileHandle file, void* buffer, uint32_t count);
int32_t writeFile(FileHandle file, const void* buffer, uint32_t count);
// Moves to an absolute offset from the start of the file.
bool seekFile(FileHandle file, uint32_t offset);
bool closeFile(FileHandle file);
bool removeFile(const char* name);
// Renames over nothing: the target must not exist.
bool renameFile(const char* from, const char* to);
// True when both names reach one and the same existing file.
bool sameFile(const char* first, const char* second);
// True where "prompt.txt" and "PROMPT.TXT" are two names (Linux), false
// where they name one file (DOS).
bool namesKeepLetterCase();
// True for the name of the standard input or output: "-" on Linux, where
// openFile and createFile give them (readable again from the start, and
// written out at closeFile unless removeFile dropped it first), and
// sameFile never matches it. DOS has none: known when compiling, so that
// the programs carry no code for them there.
#if defined(KEYVANE_TARGET_DOS)
inline bool isStandardStream(const char*) { return false; }
#else
bool isStandardStream(const char* name);
#endif

}  // namespace platform
