// kvnres started while its own build is resident: the macro file's macros
// replace those of the resident copy's store, which keeps the size it got
// at installation, and D, S and A go to that copy; no second copy is
// installed. The store is changed only while the resident engine is idle
// with no popup open, and only once the whole file has been read and
// checked: a refusal leaves every macro as it was.
#pragma once

#include "resident/launcher_options.h"
#include "resident/resident_copy.h"

// fileName null: no file, only the options. Returns the exit code: 0 when
// the file was loaded or the options given, 1 after a refusal (its
// message and the bell written) and when there was nothing to do.
int loadIntoResidentCopy(const ResidentCopy& copy, const LauncherOptions& options, const char* fileName);
