/*
 * Builds the name of a program file by cutting the argument at the first dot of its last path part
 * and adding the fixed extension, so "a.b.c" gives "a.exe".
 */
#include "config/file_name.h"

namespace {

constexpr char executableExtension[] = ".exe";

bool isPathSeparator(char c) { return c == '\\' || c == '/' || c == ':'; }

// Where the extension of the last path part begins, or the end.
int baseNameEnd(const char* argument) {
    int end = -1;
    int at = 0;
    for (; argument[at] != 0; ++at) {
        if (isPathSeparator(argument[at])) end = -1;
        else if (argument[at] == '.' && end < 0) end = at;
    }
    return end < 0 ? at : end;
}

}  // namespace

bool buildFileName(const char* argument, char* name) {
    const int baseLength = baseNameEnd(argument);
    // sizeof counts the terminating zero, so 5 is added: a base of 75 characters just fits the 80,
    // one of 76 fails.
    if (baseLength + static_cast<int>(sizeof executableExtension) > fileNameCapacity) {
        name[0] = 0;
        return false;
    }
    int length = 0;
    for (; length < baseLength; ++length) name[length] = argument[length];
    for (const char* at = executableExtension;; ++at) {
        name[length++] = *at;
        if (*at == 0) break;
    }
    return true;
}
