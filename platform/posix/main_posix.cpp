// Host start-up: hands the command line to the program as DOS would, after
// what a Linux user expects of a command-line tool: --version, -h and
// --help, and a message (exit code 1) for an option the program does not
// know, where DOS ignores it.
#include <stdio.h>
#include <string.h>

#include "platform/console.h"

namespace {

char lowerLetter(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// programOptions: each letter the program knows, "#" after one that takes a
// number ("-L30").
bool knownOption(const char* argument) {
    for (const char* option = programOptions; *option != '\0'; ++option) {
        if (*option == '#' || *option != lowerLetter(argument[1])) continue;
        const char* rest = argument + 2;
        if (option[1] == '#') {
            if (*rest == '-' || *rest == '+') ++rest;
            while (*rest >= '0' && *rest <= '9') ++rest;
        }
        return *rest == '\0';
    }
    return false;
}

const char* programName(const char* path) {
    const char* slash = strrchr(path, '/');
    return slash != nullptr ? slash + 1 : path;
}

}  // namespace

int main(int argc, char** argv) {
    const char* name = programName(argc > 0 ? argv[0] : "");
    // Linux users ask for help with -h or --help; the programs know the DOS
    // spelling, "/?" or "-?".
    static char dosHelp[] = "-?";
    bool help = false;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--version") == 0) {
            printf("%s (Keyvane) %s\n", name, KEYVANE_VERSION);
            return 0;
        }
        if (strcmp(argv[i], "-h") == 0 || strcmp(argv[i], "--help") == 0) argv[i] = dosHelp;
        help = help || (argv[i][0] == '-' && argv[i][1] == '?');
    }
    // "-" alone is the standard input or output, not an option.
    for (int i = 1; i < argc && !help; ++i) {
        if (argv[i][0] != '-' || argv[i][1] == '\0' || knownOption(argv[i])) continue;
        fprintf(stderr, "Option [%s] is not known; %s -h lists the options.\n", argv[i], name);
        return 1;
    }
    return programMain(argc, argv);
}
