// The command-line options of kvnres and kvnrun: "-" or "/" and a letter in
// either case. They are collected into LauncherOptions and taken out of the
// argument list, so that what is left are the file and program names. The
// engine's settings change only when the options are applied: a kvnres that
// finds its resident copy hands them to that copy instead.
#pragma once
#include <stdint.h>

struct LauncherOptions {
    bool autoStart = false;         // A
    bool storeSizeGiven = false;    // B, with its number in storeSize
    uint16_t storeSize = 0;
    bool recordDelays = false;      // D
    bool extendedKeyboard = false;  // E
    bool bufferFeed = false;        // F
    bool recordShiftState = false;  // S
    bool removeResident = false;    // U (kvnres only)
    bool help = false;              // ?
};

// Examines the arguments from position 1 on, up to and including
// lastPosition (0: every position). An option is noted and removed, the
// arguments behind it move down one place, and the one that now stands at
// the same position is examined next. argv[argc] stays null.
void takeOptions(int& argc, char** argv, int lastPosition, LauncherOptions& options);

// A, B, D, E, F and S into the engine's settings (E into the parameter
// block, in memory only).
void applyOptions(const LauncherOptions& options);

bool isOptionArgument(const char* argument);
