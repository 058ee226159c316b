// The run of kvncfg from start to exit: the version question or the file
// named on the command line, reading each file, the questions, the write
// back, and the error end. Returns the exit code: 0 after a normal end
// (also when the user backed out), 1 after an error message.
#pragma once

int runConfigurator(int argc, char** argv);
