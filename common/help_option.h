// "/?" asks a program for its usage text, as on DOS since version 5; "-?"
// too, since every Keyvane program takes "-" where DOS takes "/". Whatever
// follows the "?" is ignored, as after other option letters.
#pragma once

inline bool isHelpOption(const char* argument) {
    return (argument[0] == '-' || argument[0] == '/') && argument[1] == '?';
}

// True when one of the arguments from position 1 on asks for help.
inline bool helpAsked(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (isHelpOption(argv[i])) return true;
    return false;
}
