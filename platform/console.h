// Standard output and program exit. On DOS standard output is a text
// stream: every "\n" goes out as CR LF, as from a DOS C program.
#pragma once
#include <stdint.h>

namespace platform {

void writeConsole(const char* text, uint32_t length);
void writeConsoleText(const char* text);  // zero-terminated
// Errors and warnings: standard error on Linux; standard output on DOS,
// where programs write them and a redirected run keeps them with the rest.
// True where the command line is DOS's: "/X" is an option as well as "-X",
// and so is a lone "-". On Linux "/" starts a path and "-" names the
// standard input or output. On DOS both are known when compiling.
#if defined(KEYVANE_TARGET_DOS)
inline void writeProblem(const char* text, uint32_t length) { writeConsole(text, length); }
inline bool dosCommandLine() { return true; }
#else
void writeProblem(const char* text, uint32_t length);
bool dosCommandLine();
#endif
[[noreturn]] void exitProgram(int code);

}  // namespace platform

// Every program provides this; the platform's start-up calls it with the
// parsed command line (argv[0] is the program name, possibly empty).
int programMain(int argc, char** argv);
// The option letters a program knows, "#" after one that takes a number:
// the Linux start-up refuses any other (DOS ignores them). Only programs
// built for Linux provide it.
extern const char programOptions[];
