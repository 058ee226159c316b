/*
 * Brings the macro store into being before the engine is installed, either empty or filled from a
 * file. prepareStore picks the path: without a name it takes one paragraph and clears it; with one
 * it opens the file, lets loadFile check the header, allocate and read the body, then closes it
 * and counts the free events. The allocator is passed in and reports through storeStart and
 * storeSize, so both are read after it has run. Failures leave through fail, whose false travels
 * back to the caller.
 */
#include "resident/startup_store.h"

#include "common/macro_file.h"
#include "common/text.h"
#include "engine/dos_calls.h"
#include "engine/engine_state.h"
#include "engine/file_commands.h"
#include "engine/macro_loading.h"
#include "engine/macro_store.h"
#include "engine/screen_output.h"
#include "platform/transient.h"

namespace {


TRANSIENT_CONST const char notEnoughMemory[] = "Not enough memory.\n";
TRANSIENT_CONST const char notAMacroFile[] = "] not a MACRO file.\n";
TRANSIENT_CONST const char tooBig[] = "] too big for MACRO memory.\n";
TRANSIENT_CONST const char tooShort[] = "] is shorter than its header says.\n";
TRANSIENT_CONST const char nameTooLong[] = "] is too long.\n";
TRANSIENT_CONST const char fileNotFound[] = "] not found.\n";
TRANSIENT_CONST const char leaves[] = "] leaves ";
TRANSIENT_CONST const char bytesForRecording[] = " bytes of MACRO memory for recording.\n";

// Five digits for 65535, the largest uint16_t, and the terminating zero.
TRANSIENT_BSS char digits[6];

// Returns false in every case, so a caller can report and give up in one return statement.
TRANSIENT_CODE bool fail(const char* before, const char* name, const char* after) {
    printString(before);
    printString(name);
    printString(after);
    ringBell();
    return false;
}

TRANSIENT_CODE bool failNoMemory() { return fail(noText, noText, notEnoughMemory); }

// The caller keeps ownership of file and closes it whatever the result.
TRANSIENT_CODE bool loadFile(DosHandle file, StoreAllocation allocate) {
    MacroFileHeader header;
    if (!readMacroFileHeader(file, header) || !checkMagic(reinterpret_cast<const uint8_t*>(header.magic)))
        return fail(nameOpening, macroFileName, notAMacroFile);
    uint32_t bodyBytes = macroFileBodyBytes(header);
    // Checked before allocating: the 16-bit size of the store would wrap
    // and a smaller block would be read past. Whatever txt2kvn writes
    // (65,519 bytes at most) fits, with less recording room.
    if (header.storeParagraphs > largestStoreParagraphs) return fail(nameOpening, macroFileName, tooBig);
    allocate(header.storeParagraphs);
    if (storeStart.segment == 0) return failNoMemory();
    // The cast loses nothing, since larger stores were refused above.
    uint16_t read = readStoreBody(file, static_cast<uint16_t>(bodyBytes));
    if (read != bodyBytes) return fail(nameOpening, macroFileName, tooShort);
    // A body of 32 bytes in a store of 544 leaves 512.
    uint16_t room = static_cast<uint16_t>(storeSize - bodyBytes);
    if (room < storeRecordingRoom) {
        printString(nameOpening);
        printString(macroFileName);
        printString(leaves);
        printString(decimalText(room));
        printString(bytesForRecording);
    }
    return true;
}

}  // namespace

TRANSIENT_CONST const char noText[] = "";
TRANSIENT_CONST const char nameOpening[] = "[";
TRANSIENT_CONST const char fileNameOpening[] = "File [";
TRANSIENT_CONST const char longFileNameOpening[] = "File name [";

// Fills the buffer from its end: 307 stores 7, 0, 3 backwards and returns the address of the 3, at
// digits + 2.
TRANSIENT_CODE const char* decimalText(uint16_t value) {
    char* at = digits + sizeof digits - 1;
    *at = 0;
    // Tested after the first digit, so 0 gives "0" and not an empty text.
    do {
        *--at = static_cast<char>('0' + value % 10);
        value = static_cast<uint16_t>(value / 10);
    } while (value != 0);
    return at;
}

TRANSIENT_CODE void recordInDosAddress() { inDosFlag = dosInDosAddress(); }

TRANSIENT_CODE bool prepareStore(const char* fileName, StoreAllocation allocate) {
    if (fileName == nullptr) {
        allocate(1);
        if (storeStart.segment == 0) return failNoMemory();
        clearStore();
        return true;
    }
    // Checked before the copy; the message therefore shows the name as typed, while later ones
    // show macroFileName.
    if (textLength(fileName) > longestMacroFileName) return fail(longFileNameOpening, fileName, nameTooLong);
    copyText(macroFileName, sizeof macroFileName, fileName);

    DosHandle file = 0;
    if (!openMacroFile(macroFileName, file)) return fail(fileNameOpening, macroFileName, fileNotFound);
    // The result is held back so that the handle is closed after a failed load too.
    bool loaded = loadFile(file, allocate);
    dosClose(file);
    if (loaded) computeFreeEvents();
    return loaded;
}
