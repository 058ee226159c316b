// Finding the program kvnrun is to run, as a DOS shell would: a name with a
// drive or folder is tried only there; any other name in the current
// folder first, then in each folder of PATH, in order. In each place a name
// with an extension is tried as given, one without as given, then with
// ".COM", then with ".EXE". A name with wildcards is never run.
#pragma once
#include <stdint.h>

// Longest path DOS takes for a program to load.
constexpr uint16_t programPathBytes = 128;

// The first existing file in search order, written into path. False when
// there is none. environmentSegment: where PATH is read.
bool findProgram(const char* name, uint16_t environmentSegment, char (&path)[programPathBytes]);
