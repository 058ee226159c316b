/*
 * Builds candidate paths one at a time and asks DOS for the attributes of each, until one belongs
 * to something that is not a folder. The plain name goes through tryIn first, then the same
 * function runs for the folders of PATH, which are read byte by byte out of the environment
 * segment. The caller's path buffer is the workspace for the attempts, so its text counts only
 * after a true result.
 */
#include "runner/program_search.h"

#include "common/text.h"
#include "engine/dos_calls.h"

namespace {

constexpr uint8_t attributesFunction = 0x43;  // AL 0: get attributes
constexpr uint16_t directoryAttribute = 0x10;
// An environment is at most 32 KiB.
constexpr uint16_t environmentLimit = 0x8000;
constexpr char pathVariable[] = "PATH=";
constexpr uint16_t pathVariableLength = sizeof pathVariable - 1;

const char* const extensionsToTry[] = {"", ".COM", ".EXE"};

bool isSeparator(char c) { return c == '\\' || c == '/' || c == ':'; }

bool hasFolder(const char* name) {
    for (; *name != 0; ++name)
        if (isSeparator(*name)) return true;
    return false;
}

// A dot counts only behind the last separator: in C:\A.B\EDIT the second backslash clears the
// flag, so the name still gets .COM and .EXE.
bool hasExtension(const char* name) {
    bool dot = false;
    for (; *name != 0; ++name) {
        if (isSeparator(*name)) dot = false;
        if (*name == '.') dot = true;
    }
    return dot;
}

bool hasWildcard(const char* name) {
    for (; *name != 0; ++name)
        if (*name == '*' || *name == '?') return true;
    return false;
}

// A file, not a folder, under that name.
bool isProgramFile(const char* path) {
    platform::DosCallRegisters& dos = platform::dosCallRegisters;
    dos.ds = platform::dataSegment();
    dos.dx = platform::nearOffset(path);
    if (!platform::dosCall(platform::makeWord(attributesFunction, 0))) return false;
    return (dos.cx & directoryAttribute) == 0;
}

// Tries the name in one folder (folderLength characters of folder; none:
// the name as it stands), with the extensions it may take.
bool tryIn(const char* folder, uint16_t folderLength, const char* name, char (&path)[programPathBytes]) {
    bool extension = hasExtension(name);
    for (const char* added : extensionsToTry) {
        // The empty extension stands first in the table, so EDIT.EXE gets its one try as given
        // before this ends the loop.
        if (extension && added[0] != 0) break;
        uint32_t length = 0;
        for (; length < folderLength && length + 1 < programPathBytes; ++length) path[length] = folder[length];
        if (length < folderLength) return false;  // too long for DOS
        path[length] = 0;
        if (folderLength > 0 && !isSeparator(folder[folderLength - 1]))
            if (!appendText(path, programPathBytes, "\\")) return false;
        if (!appendText(path, programPathBytes, name) || !appendText(path, programPathBytes, added)) continue;
        if (isProgramFile(path)) return true;
    }
    return false;
}

// Offset of the value of PATH in the environment, or 0xFFFF when unset.
uint16_t findPathValue(uint16_t environmentSegment) {
    if (environmentSegment == 0) return 0xFFFF;
    uint16_t at = 0;
    while (at < environmentLimit && platform::readFarByte(environmentSegment, at) != 0) {
        bool match = true;
        // Stops at the first difference, so a shorter variable is not read past its closing zero.
        for (uint16_t i = 0; i < pathVariableLength && match; ++i)
            match = platform::readFarByte(environmentSegment, static_cast<uint16_t>(at + i)) ==
                    static_cast<uint8_t>(pathVariable[i]);
        if (match) return static_cast<uint16_t>(at + pathVariableLength);
        while (at < environmentLimit && platform::readFarByte(environmentSegment, at) != 0) ++at;
        ++at;
    }
    return 0xFFFF;
}

}  // namespace

bool findProgram(const char* name, uint16_t environmentSegment, char (&path)[programPathBytes]) {
    if (name[0] == 0 || hasWildcard(name)) return false;
    if (tryIn("", 0, name, path)) return true;
    if (hasFolder(name)) return false;
    uint16_t value = findPathValue(environmentSegment);
    if (value == 0xFFFF) return false;
    // The folders of PATH, separated by ";".
    char folder[programPathBytes];
    uint16_t length = 0;
    for (uint16_t at = value;; ++at) {
        char c = static_cast<char>(platform::readFarByte(environmentSegment, at));
        if (c == ';' || c == 0) {
            // The closing zero also ends the last folder, so that one is tried before giving up.
            // Empty entries, as in A;;B, are passed over.
            if (length > 0 && length < programPathBytes && tryIn(folder, length, name, path)) return true;
            length = 0;
            if (c == 0 || at >= environmentLimit) return false;
            continue;
        }
        // length counts on when the buffer is full: a folder of 200 characters gives 200, and the
        // check above skips it instead of trying a cut-off path.
        if (length < programPathBytes) folder[length] = c;
        ++length;
    }
}
