// kvnrun [options] macrofile[.kvn] [options] program[.exe|.com] [arguments]
#include "platform/console.h"
#include "runner/runner_startup.h"

int programMain(int argc, char** argv) { return runnerMain(argc, argv); }
