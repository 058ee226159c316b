#include "convert/file_names.h"

#include "common/text.h"
#include "platform/file_io.h"

namespace {

// Where the last part of a name starts: after its last "\\", "/" or ":".
uint32_t lastPartStart(const char* name) {
    uint32_t start = 0;
    for (uint32_t i = 0; name[i] != '\0'; ++i)
        if (name[i] == '/' || name[i] == '\\' || name[i] == ':') start = i + 1;
    return start;
}

bool lastPartHasExtension(const char* name) { return lastIndexOf(name + lastPartStart(name), '.') >= 0; }

bool isCapital(char c) { return c >= 'A' && c <= 'Z'; }
bool isSmall(char c) { return c >= 'a' && c <= 'z'; }

// Upper case from first on, or lower case.
void setLetterCase(char* first, bool capitals) {
    for (; *first != '\0'; ++first) {
        if (capitals && isSmall(*first)) *first = static_cast<char>(*first - 'a' + 'A');
        if (!capitals && isCapital(*first)) *first = lowerAscii(*first);
    }
}

// A name written in capitals only ("PROMPT", "..\\FIRST") wants its
// extension in capitals too.
bool writtenInCapitals(const char* name) {
    bool capitals = false;
    for (const char* c = name + lastPartStart(name); *c != '\0'; ++c) {
        if (isSmall(*c)) return false;
        if (isCapital(*c)) capitals = true;
    }
    return capitals;
}

bool appendExtension(char* name, const char* extension, bool followCase) {
    uint32_t end = textLength(name);
    bool capitals = followCase && writtenInCapitals(name);
    if (!appendText(name, fileNameCapacity, extension)) return false;
    setLetterCase(name + end, capitals);
    return true;
}

bool exists(const char* name) { return platform::sameFile(name, name); }

}  // namespace

bool deriveConverterNames(const char* givenInput, const char* givenOutput, const char* inputExtension,
                          const char* outputExtension, ConverterNames& names, bool followCase) {
    if (!copyText(names.input, fileNameCapacity, givenInput)) return false;
    // The standard input gets no extension, and its output is the standard output.
    bool fromStream = platform::isStandardStream(givenInput);
    if (fromStream && givenOutput == nullptr) givenOutput = givenInput;
    if (!fromStream && lastIndexOf(names.input, '.') < 0 && !appendExtension(names.input, inputExtension, followCase))
        return false;
    if (givenOutput != nullptr && platform::isStandardStream(givenOutput))
        return copyText(names.output, fileNameCapacity, givenOutput);
    if (!copyText(names.output, fileNameCapacity, givenOutput != nullptr ? givenOutput : givenInput)) return false;
    if (givenOutput == nullptr) {
        uint32_t start = lastPartStart(names.output);
        int32_t dot = lastIndexOf(names.output + start, '.');
        if (dot >= 0) names.output[start + dot] = '\0';
    }
    return lastPartHasExtension(names.output) || appendExtension(names.output, outputExtension, followCase);
}

namespace {

// name's extension, when it is extension in any letter case, in the other
// case (all capitals unless it was so already); true when that exists,
// else the extension stays as it was.
bool existsInOtherCase(char* name, const char* extension) {
    int32_t dot = lastIndexOf(name, '.');
    uint32_t length = textLength(extension);
    constexpr uint32_t longestExtension = 4;  // ".txt", ".kvn"
    char original[longestExtension + 1];
    if (dot < 0 || length > longestExtension || textLength(name + dot) != length ||
        !sameIgnoringCase(name + dot, extension, length))
        return false;
    copyText(original, sizeof original, name + dot);
    setLetterCase(name + dot, !writtenInCapitals(original));
    if (exists(name)) return true;
    copyText(name + dot, length + 1, original);
    return false;
}

}  // namespace

void findInputFile(char* input, const char* extension, bool followCase) {
    if (platform::isStandardStream(input) || exists(input)) return;
    uint32_t end = textLength(input);
    bool added = !lastPartHasExtension(input);
    if (added && !appendExtension(input, extension, followCase)) return;
    if (added && exists(input)) return;
    if (followCase && existsInOtherCase(input, extension)) return;
    if (added) input[end] = '\0';
}

const char macroBackupExtension[] = ".KBK";
const char listingBackupExtension[] = ".TBK";

namespace {

// Keeps the directory and the base name (so the file stays on the same
// drive and fits 8.3) and replaces only the extension.
bool replaceExtension(const char* target, const char* extension, bool lowerCase, char* name, uint32_t capacity) {
    if (!copyText(name, capacity, target)) return false;
    int32_t start = 0;
    // The search for the dot starts behind the last separator, so C:\A.B\FILE keeps its directory
    // whole.
    for (int32_t i = 0; name[i] != '\0'; ++i)
        if (name[i] == '/' || name[i] == '\\' || name[i] == ':') start = i + 1;
    int32_t dot = lastIndexOf(name + start, '.');
    if (dot >= 0) name[start + dot] = '\0';
    // Without a base name, as in "DIR\" or ".kvn", there is nothing to build on.
    if (name[start] == '\0') return false;
    uint32_t end = textLength(name);
    if (!appendText(name, capacity, extension)) return false;
    if (lowerCase)
        for (uint32_t i = end; name[i] != '\0'; ++i) name[i] = lowerAscii(name[i]);
    return true;
}

}  // namespace

bool sideFileName(const char* target, char* side, uint32_t capacity) {
    return replaceExtension(target, ".$$$", false, side, capacity);
}

bool backupFileName(const char* target, const char* extension, char* backup, uint32_t capacity) {
    int32_t dot = lastIndexOf(target, '.');
    // The first letter of the extension decides: "demo.kvn" gives "demo.kbk", while "DEMO.KVN"
    // gives "DEMO.KBK".
    bool lowerCase = dot >= 0 && target[dot + 1] >= 'a' && target[dot + 1] <= 'z';
    return replaceExtension(target, extension, lowerCase, backup, capacity);
}
