// An argument that starts with "-" or "/" is an option, as on DOS.
#pragma once

inline bool isOption(const char* argument) { return argument[0] == '-' || argument[0] == '/'; }
