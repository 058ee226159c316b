// kvnres [options] [macrofile[.kvn]] [options]
#include "platform/console.h"
#include "resident/resident_startup.h"

int programMain(int argc, char** argv) { return residentMain(argc, argv); }
