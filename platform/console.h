// Standard output and program exit. On DOS standard output is a text
// stream: every "\n" goes out as CR LF, as from a DOS C program.
#pragma once
#include <stdint.h>

namespace platform {

void writeConsole(const char* text, uint32_t length);
void writeConsoleText(const char* text);  // zero-terminated
[[noreturn]] void exitProgram(int code);

}  // namespace platform

// Every program provides this; the platform's start-up calls it with the
// parsed command line (argv[0] is the program name, possibly empty).
int programMain(int argc, char** argv);
