/*
 * Completes a file name and reads header and body separately; the caller checks the header and
 * positions the file in between.
 */
#include "engine/macro_loading.h"

#include "common/text.h"
#include "engine/engine_state.h"
#include "engine/macro_store.h"

bool completeMacroFileName(char* name, uint16_t capacity) {
    if (lastIndexOf(name, '.') >= 0) return true;
    uint32_t length = textLength(name);
    // sizeof counts the terminating zero: 64 + 5 = 69 just fits macroFileNameBytes.
    if (length + sizeof macroFileExtension > capacity) return false;
    appendText(name, capacity, macroFileExtension);
    return true;
}

bool readMacroFileHeader(DosHandle file, MacroFileHeader& header) {
    return dosRead(file, farAddress(&header), sizeof header) == static_cast<int32_t>(sizeof header);
}

uint16_t readStoreBody(DosHandle file, uint16_t bytes) {
    if (bytes > storeSize) bytes = storeSize;
    int32_t read = dosRead(file, storeStart, bytes);
    // A failed read counts as 0 bytes, so sealing leaves an empty store.
    uint16_t got = read < 0 ? 0 : static_cast<uint16_t>(read);
    sealStoreWithin(got);
    return got;
}
