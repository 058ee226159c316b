#include "resident/installation.h"

#include "common/macro_file.h"
#include "engine/dos_calls.h"
#include "engine/engine_state.h"
#include "engine/interrupt_hooks.h"
#include "engine/macro_store.h"
#include "engine/popup_dos_state.h"
#include "engine/player.h"
#include "engine/program_macros.h"
#include "engine/screen_output.h"
#include "platform/program_image.h"
#include "platform/transient.h"

namespace {

constexpr uint16_t environmentSegmentOffset = 0x2C;  // in the PSP

// Taken before the block changes: the host reads its sizes from the block.
// Start-up data: the keep call reads them last.
TRANSIENT_BSS uint16_t residentPart;
TRANSIENT_BSS bool storeBehindImage;

TRANSIENT_CONST const char programsUnknownMessage[] =
    "This DOS does not tell which program is running: macros for one program will not play.\n";

TRANSIENT_CODE bool storeNamesPrograms() {
    for (uint16_t header = 0; !isLastRecordAt(header); header = nextMacroAt(header))
        if (macroEventCount(header) > 0 &&
            eventKind(storeWord(static_cast<uint16_t>(header + macroHeaderBytes))) == ProgramEvent)
            return true;
    return false;
}

}  // namespace

TRANSIENT_CODE void installEngine(platform::FarPointer popupStack) {
    // Everything a handler reads is set before the first vector changes.
    engineStack = popupStack;
    recordEngineProcess();
    // Said only where it matters: a file of general macros starts as ever.
    if (!findForegroundProgram() && storeNamesPrograms()) printString(programsUnknownMessage);
    hookEngineVectors();
    if (autoStart) selectFirstMacro();
}

TRANSIENT_CODE uint16_t allocateStoreBehindImage(uint16_t fileParagraphs) {
    raiseStoreSize(fileParagraphs);
    uint16_t psp = platform::programPrefixSegment();
    uint16_t image = platform::imageParagraphs();
    residentPart = platform::residentParagraphs();
    uint32_t grown = uint32_t{image} + storeParagraphs();
    storeBehindImage = grown <= 0xFFFF && dosResize(psp, static_cast<uint16_t>(grown));
    if (storeBehindImage) {
        storeStart = {0, static_cast<uint16_t>(psp + image)};
        return storeSize;
    }
    // DOS grew the block as far as it could before it refused.
    dosResize(psp, image);
    return allocateStore(fileParagraphs);
}

TRANSIENT_CODE void releaseEnvironment() {
    uint16_t psp = platform::programPrefixSegment();
    uint16_t environment = platform::readFarWord(psp, environmentSegmentOffset);
    if (environment == 0) return;
    dosFree(environment);
    // Nothing may find the block through the PSP once it is someone else's.
    platform::writeFarWord(psp, environmentSegmentOffset, 0);
}

TRANSIENT_CODE void stayResident() {
    if (!storeBehindImage) dosKeepResident(residentPart, 0);
    // The store may be larger than the start-up part: the two overlap.
    uint16_t home = static_cast<uint16_t>(platform::programPrefixSegment() + residentPart);
    platform::moveDownAndKeep(home, storeStart.segment, storeParagraphs(), storeStart.segment,
                              static_cast<uint16_t>(residentPart + storeParagraphs()));
}
