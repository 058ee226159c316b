#include "resident/startup_store.h"

#include "common/macro_file.h"
#include "common/text.h"
#include "engine/dos_calls.h"
#include "engine/engine_state.h"
#include "engine/file_commands.h"
#include "engine/macro_loading.h"
#include "engine/macro_store.h"
#include "engine/screen_output.h"

namespace {

// The largest store a 16-bit offset reaches, and the room kept behind a
// loaded file for recording: a file needing more cannot be held at all.
constexpr uint32_t largestStoreSize = 0xFFFF;

bool fail(const char* before, const char* name, const char* after) {
    printString(before);
    printString(name);
    printString(after);
    ringBell();
    return false;
}

bool failNoMemory() { return fail("", "", "Not enough memory.\n"); }

bool loadFile(DosHandle file) {
    MacroFileHeader header;
    if (!readMacroFileHeader(file, header) || !checkMagic(reinterpret_cast<const uint8_t*>(header.magic)))
        return fail("[", macroFileName, "] not a MACRO file.\n");
    uint32_t bodyBytes = macroFileBodyBytes(header);
    // Checked before allocating: the 16-bit size of the store would wrap
    // and a smaller block would be read past.
    if (bodyBytes + storeRecordingRoom > largestStoreSize)
        return fail("[", macroFileName, "] too big for MACRO memory.\n");
    allocateStore(header.storeParagraphs);
    if (storeStart.segment == 0) return failNoMemory();
    uint16_t read = readStoreBody(file, static_cast<uint16_t>(bodyBytes));
    if (read != bodyBytes) return fail("[", macroFileName, "] is shorter than its header says.\n");
    return true;
}

}  // namespace

void recordInDosAddress() { inDosFlag = dosInDosAddress(); }

bool prepareStore(const char* fileName) {
    if (fileName == nullptr) {
        allocateStore(1);
        if (storeStart.segment == 0) return failNoMemory();
        clearStore();
        return true;
    }
    if (textLength(fileName) > longestMacroFileName) return fail("File name [", fileName, "] is too long.\n");
    copyText(macroFileName, sizeof macroFileName, fileName);
    completeMacroFileName(macroFileName, sizeof macroFileName);

    DosHandle file = 0;
    if (!dosOpenForReading(macroFileName, file)) return fail("File [", macroFileName, "] not found.\n");
    bool loaded = loadFile(file);
    dosClose(file);
    if (loaded) computeFreeEvents();
    return loaded;
}
