// kvnrun: loads a macro file, installs the engine, runs one program with
// it, and takes the engine out again when that program ends. The DOS
// program's programMain hands its command line here.
#pragma once

// Exit code: 0 after the usage message and after the program ran; 1 after
// a start-up failure, when no program was named or it could not be run.
int runnerMain(int argc, char** argv);
