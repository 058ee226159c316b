/*
 * Builds the file names the converters work with: input and output from the command line, and the
 * side and backup names beside a target. All work is done in the caller's buffers, and false means
 * that the name must not be used, even though the buffer may already hold part of it.
 */
#include "convert/file_names.h"

#include "common/text.h"

namespace {

bool withDefaultExtension(char* name, const char* extension) {
    // A name typed with a closing dot, such as "notes.", counts as having an extension and stays
    // as it is.
    if (lastIndexOf(name, '.') >= 0) return true;
    return appendText(name, fileNameCapacity, extension);
}

}  // namespace

bool deriveConverterNames(const char* givenInput, const char* givenOutput, const char* inputExtension,
                          const char* outputExtension, ConverterNames& names) {
    if (!copyText(names.input, fileNameCapacity, givenInput)) return false;
    if (!withDefaultExtension(names.input, inputExtension)) return false;
    if (givenOutput != nullptr) {
        if (!copyText(names.output, fileNameCapacity, givenOutput)) return false;
    } else {
        // Starts from the name as typed, before the default extension: "demo.txt" is cut to "demo"
        // and then becomes "demo.kvn".
        if (!copyText(names.output, fileNameCapacity, givenInput)) return false;
        int32_t dot = lastIndexOf(names.output, '.');
        if (dot >= 0) names.output[dot] = '\0';
    }
    return withDefaultExtension(names.output, outputExtension);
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
