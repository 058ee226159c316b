// The usage texts that "/?" shows for the two converters (on Linux also
// "-h" and "--help", which the host start-up hands over as "-?").
#pragma once

extern const char kvn2txtHelp[];
extern const char txt2kvnHelp[];

// Writes helpText on standard output when an argument asks for it; true
// then, and the program ends with exit code 0 having done nothing else.
bool showHelpIfAsked(int argc, char** argv, const char* helpText);
