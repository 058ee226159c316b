// The name of the file configured when the command line names one.
#pragma once

constexpr int fileNameCapacity = 80;  // with the terminating zero

// The argument without its extension, then ".exe". Only the last part of a
// path loses its extension, so dots in folder names ("..\kvnres") stay.
// False, with nothing usable in name, when the result does not fit.
bool buildFileName(const char* argument, char* name);
