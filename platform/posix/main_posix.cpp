// Host start-up: hands the command line to the program as DOS would.
#include <string.h>

#include "platform/console.h"

int main(int argc, char** argv) {
    // Linux users ask for help with -h or --help; the programs know the DOS
    // spelling, "/?" or "-?".
    static char dosHelp[] = "-?";
    for (int i = 1; i < argc; ++i)
        if (strcmp(argv[i], "-h") == 0 || strcmp(argv[i], "--help") == 0) argv[i] = dosHelp;
    return programMain(argc, argv);
}
