#include "engine/program_macros.h"

#include "common/macro_file.h"
#include "engine/engine_state.h"
#include "engine/macro_store.h"
#include "engine/popup_dos_state.h"
#include "platform/program_image.h"
#include "platform/program_name.h"
#include "platform/transient.h"

namespace {

// DOS's swappable data area (the one INT 21h 5D06h names) begins with the
// critical-error byte and InDOS, whose address 34h gives; the current PSP
// is its word at 10h. So from DOS 3.1 on and in FreeDOS; start-up checks it.
constexpr uint16_t currentPspBehindInDos = 0x10 - 1;
constexpr uint16_t versionFunction = 0x3000;
constexpr uint8_t firstNamingVersion = 4;  // the first DOS to name memory blocks

}  // namespace

TRANSIENT_CODE bool findForegroundProgram() {
    platform::FarPointer word = {static_cast<uint16_t>(inDosFlag.offset + currentPspBehindInDos), inDosFlag.segment};
    // Trust the area only where it holds our own PSP, which is current now.
    if (platform::readFarWord(word.segment, word.offset) != platform::programPrefixSegment()) return false;
    platform::currentProcessWord = word;
    platform::dosCall(versionFunction);
    bool named = platform::lowByte(platform::dosCallRegisters.ax) >= firstNamingVersion;  // AL: the major version
    platform::programNameSource = named ? platform::BlockProgramName : platform::PathProgramName;
    return true;
}

uint16_t programWordsOf(uint16_t header) {
    // The popup makes the engine's PSP current for its own DOS calls.
    return platform::leadingProgramWords(storeStart.segment, header, popupActive ? interruptedProgramPsp() : 0);
}
