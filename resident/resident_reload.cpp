#include "resident/resident_reload.h"

#include "common/macro_file.h"
#include "common/text.h"
#include "engine/dos_calls.h"
#include "engine/engine_state.h"
#include "engine/file_commands.h"
#include "engine/macro_loading.h"
#include "engine/macro_store.h"
#include "engine/screen_output.h"
#include "platform/transient.h"
#include "resident/startup_store.h"

namespace {

constexpr uint16_t copyPieceBytes = 64;

TRANSIENT_CONST const char onlyAtInstallation[] = " takes effect only when KVNRES is installed: not used.\n";
TRANSIENT_CONST const char alreadyResident[] = "KVNRES is already resident.\n";
TRANSIENT_CONST const char notFound[] = "] not found.\n";
TRANSIENT_CONST const char notAMacroFile[] = "] not a MACRO file.\n";
TRANSIENT_CONST const char tooBig[] = "] too big for the resident MACRO memory of ";
TRANSIENT_CONST const char tooBigHint[] =
    " bytes.\nTo load it, remove KVNRES with KVNRES /U, then start KVNRES with the file.\n";
TRANSIENT_CONST const char tooShort[] = "] is shorter than its header says.\n";
TRANSIENT_CONST const char nameTooLong[] = "] is too long.\n";
TRANSIENT_CONST const char notEnoughMemory[] = "Not enough memory.\n";
TRANSIENT_CONST const char loaded[] = "] loaded into the resident KVNRES.\n";
TRANSIENT_CONST const char storeSizeOption[] = "/B";
TRANSIENT_CONST const char extendedKeyboardOption[] = "/E";
TRANSIENT_CONST const char bufferFeedOption[] = "/F";
TRANSIENT_CONST const char optionsGiven[] = "Options given to the resident KVNRES.\n";

// The name as completed; the resident copy takes it only after the load.
TRANSIENT_BSS char fileNameText[macroFileNameBytes];

// Prints one line for each such option and refuses nothing: the rest of the command still runs.
TRANSIENT_CODE void noteInstallationOnly(const LauncherOptions& options) {
    const struct {
        bool given;
        const char* text;
    } options_[] = {{options.storeSizeGiven, storeSizeOption},
                    {options.extendedKeyboard, extendedKeyboardOption},
                    {options.bufferFeed, bufferFeedOption}};
    for (const auto& option : options_) {
        if (!option.given) continue;
        printString(option.text);
        printString(onlyAtInstallation);
    }
}

TRANSIENT_CODE void copyFarToFar(uint16_t targetSegment, uint16_t sourceSegment, uint16_t bytes) {
    uint8_t piece[copyPieceBytes];
    // The counter is 32 bits wide because a 16-bit one would wrap from 65472 to 0 and never end
    // for sizes above 65472. A copy of 150 bytes goes in pieces of 64, 64 and 22.
    for (uint32_t at = 0; at < bytes; at += copyPieceBytes) {
        uint16_t count = static_cast<uint16_t>(bytes - at < copyPieceBytes ? bytes - at : copyPieceBytes);
        platform::copyFromFar(piece, sourceSegment, static_cast<uint16_t>(at), count);
        platform::copyToFar(targetSegment, static_cast<uint16_t>(at), piece, count);
    }
}

// The file's body, checked against the resident store's size, in a block
// of its own. 0 after a refusal (reported).
TRANSIENT_CODE uint16_t readBodyAside(char* name, uint16_t residentStoreSize, uint16_t& bodyBytes) {
    DosHandle file = 0;
    if (!openMacroFile(name, file)) {
        refuse(fileNameOpening, name, notFound);
        return 0;
    }
    MacroFileHeader header;
    uint16_t block = 0;
    uint32_t fileBytes = 0;
    uint32_t body = 0;
    if (!readMacroFileHeader(file, header) || !checkMagic(reinterpret_cast<const uint8_t*>(header.magic))) {
        refuse(nameOpening, name, notAMacroFile);
    } else if ((body = macroFileBodyBytes(header)) > residentStoreSize) {
        printString(nameOpening);
        printString(name);
        refuse(tooBig, decimalText(residentStoreSize), tooBigHint);
    } else if (!dosFileLength(file, fileBytes) || fileBytes < sizeof header + body || !dosSeek(file, sizeof header)) {
        refuse(nameOpening, name, tooShort);
    } else if ((block = dosAllocateLow(static_cast<uint16_t>(body / paragraphBytes + 1))) == 0) {
        refuse(notEnoughMemory);
    } else if (dosRead(file, platform::FarPointer{0, block}, static_cast<uint16_t>(body)) != static_cast<int32_t>(body)) {
        dosFree(block);
        block = 0;
        refuse(nameOpening, name, tooShort);
    }
    dosClose(file);
    bodyBytes = static_cast<uint16_t>(body);
    return block;
}

// With the engine claimed: the new store sealed within what was read, and
// the resident copy's cursor and free room counted by our own store code,
// pointed at the resident store for the purpose.
TRANSIENT_CODE void replaceResidentStore(const ResidentCopy& copy, uint16_t block, uint16_t bodyBytes) {
    // Our own variables are free for this use: residentMain calls prepareStore only when no
    // resident copy has handled the command.
    storeStart = residentValue(copy, storeStart);
    storeSize = residentValue(copy, storeSize);
    copyFarToFar(storeStart.segment, block, bodyBytes);
    // The limit is bodyBytes, not storeSize, because the bytes behind the copied body are still
    // those of the earlier contents.
    sealStoreWithin(bodyBytes);
    computeFreeEvents();
    // The results so far lie in our data segment; the resident handlers see them only once they
    // are written to the copy's.
    setResidentValue(copy, storeCursor, storeCursor);
    setResidentValue(copy, freeEvents, freeEvents);
    platform::copyToFar(copy.dataSegment, platform::nearOffset(macroFileName), fileNameText, sizeof fileNameText);
}

// Autostart in the resident copy, as installation prepares it: the first
// macro selected, the mode written last. A paused engine stays paused and
// starts it at Resume.
TRANSIENT_CODE void selectResidentFirstMacro(const ResidentCopy& copy) {
    storeStart = residentValue(copy, storeStart);
    if (isTerminatorAt(0)) return;
    setResidentValue(copy, storeCursor, uint16_t{0});
    setResidentValue(copy, playCursor, static_cast<uint16_t>(macroHeaderBytes));
    setResidentValue(copy, eventsLeft, macroEventCount(0));
    setResidentValue(copy, repeatCount, uint16_t{0});
    bool paused = residentValue(copy, engineMode) == EngineMode::Paused;
    setResidentValue(copy, paused ? pausedMode : engineMode, EngineMode::Starting);
}

}  // namespace

TRANSIENT_CODE int loadIntoResidentCopy(const ResidentCopy& copy, const LauncherOptions& options,
                                        const char* fileName) {
    noteInstallationOnly(options);
    bool recordingOptions = options.recordDelays || options.recordShiftState;
    if (fileName == nullptr && !recordingOptions && !options.autoStart) return refuse(alreadyResident);

    uint16_t block = 0;
    uint16_t bodyBytes = 0;
    if (fileName != nullptr) {
        if (textLength(fileName) > longestMacroFileName) return refuse(longFileNameOpening, fileName, nameTooLong);
        copyText(fileNameText, sizeof fileNameText, fileName);
        block = readBodyAside(fileNameText, residentValue(copy, storeSize), bodyBytes);
        if (block == 0) return 1;
    }

    const char* refusal = claimResidentEngine(copy);
    if (refusal == nullptr) {
        if (block != 0) replaceResidentStore(copy, block, bodyBytes);
        if (options.recordDelays) setResidentValue(copy, recordDelays, uint16_t{1});
        if (options.recordShiftState) setResidentValue(copy, recordShiftState, uint16_t{1});
        if (options.autoStart) selectResidentFirstMacro(copy);
        releaseResidentEngine(copy);
    }
    if (block != 0) dosFree(block);
    if (refusal != nullptr) return refuse(refusal);

    if (fileName == nullptr) {
        printString(optionsGiven);
        return 0;
    }
    printString(nameOpening);
    printString(fileNameText);
    printString(loaded);
    return 0;
}
