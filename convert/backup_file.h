// No silent loss: a converter that is about to replace a file first keeps
// the old one under its backup name, and says so.
#pragma once

// When target exists, renames it to its backup name (extension from
// file_names.h), replacing an older backup, and prints
// "Old <what> [target] kept as [backup].". Returns false, after a message,
// when the old file cannot be kept: the caller must then write nothing.
// inputName is never given up as a backup. backup is room for the name
// (fileNameCapacity bytes): the caller's, so that neither converter keeps
// a buffer or a large stack frame for it.
bool keepOldFile(const char* target, const char* extension, const char* inputName, const char* what, char* backup);
