// kvnres [options] [macrofile[.kvn]] [options]
#include "platform/console.h"
#include "platform/transient.h"
#include "resident/resident_startup.h"

// Hands the command line to residentMain and returns its exit code.
TRANSIENT_CODE int programMain(int argc, char** argv) { return residentMain(argc, argv); }
