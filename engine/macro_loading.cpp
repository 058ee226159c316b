#include "engine/macro_loading.h"

#include "common/text.h"
#include "engine/engine_state.h"
#include "engine/macro_store.h"

bool openMacroFile(char* name, DosHandle& file) {
    // 8-bit flags keep this resident code short. A ":" needs no test: only
    // a drive letter stands before it, never a ".".
    char* end = name;
    uint8_t dots = 0;  // bit 0: a "." anywhere; bit 1: one in the last part
    for (char c; (c = *end) != 0; ++end) {
        if (c == '.') dots = 3;
        if (c == '\\' || c == '/') dots &= 1;
    }
    // A name with no "." gets ".kvn" at once, as it always has; one whose
    // "." stands only in a directory part gets it on a second try.
    bool extended = dots == 0;
    for (;;) {
        if (extended) appendText(end, sizeof macroFileExtension, macroFileExtension);
        bool found = dosOpenForReading(name, file);
        if (found || extended || dots & 2) {
            if (!found && dots) *end = 0;
            return found;
        }
        extended = true;
    }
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
