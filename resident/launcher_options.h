// The command-line options of kvnres and kvnrun: "-" or "/" and a letter in
// either case. They set the engine's settings and are taken out of the
// argument list, so that what is left are the file and program names.
#pragma once

// Examines the arguments from position 1 on, up to and including
// lastPosition (0: every position). An option is applied and removed, the
// arguments behind it move down one place, and the one that now stands at
// the same position is examined next. argv[argc] stays null.
void takeOptions(int& argc, char** argv, int lastPosition);

bool isOptionArgument(const char* argument);
