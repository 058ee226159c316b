// An argument that starts with "-" or "/" is an option, as on DOS; on Linux
// only "-" starts one, since "/" starts a path, and "-" alone names the
// standard input or output.
#pragma once

#include "platform/console.h"

inline bool isOption(const char* argument) {
    if (argument[0] == '-') return argument[1] != '\0' || platform::dosCommandLine();
    return argument[0] == '/' && platform::dosCommandLine();
}
