#include "convert/file_names.h"

#include "common/text.h"

namespace {

bool withDefaultExtension(char* name, const char* extension) {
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
        if (!copyText(names.output, fileNameCapacity, givenInput)) return false;
        int32_t dot = lastIndexOf(names.output, '.');
        if (dot >= 0) names.output[dot] = '\0';
    }
    return withDefaultExtension(names.output, outputExtension);
}

bool sideFileName(const char* target, char* side, uint32_t capacity) {
    if (!copyText(side, capacity, target)) return false;
    // Keep the directory and the base name (so the file stays on the same
    // drive and fits 8.3), replace only the extension.
    int32_t start = 0;
    for (int32_t i = 0; side[i] != '\0'; ++i)
        if (side[i] == '/' || side[i] == '\\' || side[i] == ':') start = i + 1;
    int32_t dot = lastIndexOf(side + start, '.');
    if (dot >= 0) side[start + dot] = '\0';
    if (side[start] == '\0') return false;
    return appendText(side, capacity, ".$$$");
}
