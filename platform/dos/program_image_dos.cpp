// The program's PSP on DOS, and another copy of it in memory.
#include <string.h>

#include "platform/machine.h"
#include "platform/program_image.h"
#include "platform/transient.h"

// link.ld: the code and constants from 100h up to here, which nothing
// writes at run time (the data and the settings block come behind them).
extern "C" const uint8_t __code_end[];

namespace platform {

// Tiny model: the PSP lies at offset 0 of the one segment that holds code,
// data and stack, and start-up never changes DS.
uint16_t programPrefixSegment() { return dataSegment(); }

// Laid out by link.ld; their addresses are the values.
extern "C" const uint8_t __memory_paragraphs[];
extern "C" const uint8_t __resident_paragraphs[];

// keep_resident.S
extern "C" [[noreturn]] void dosMoveDownAndKeep(uint16_t target, uint16_t source, uint16_t paragraphs,
                                                uint16_t* segmentWord, uint16_t keepParagraphs);

uint16_t imageParagraphs() { return nearOffset(__memory_paragraphs); }
uint16_t residentParagraphs() { return nearOffset(__resident_paragraphs); }

TRANSIENT_CODE bool sameProgramAt(uint16_t segment) {
    constexpr uint16_t imageStart = 0x100;
    constexpr uint16_t pieceBytes = 64;
    uint8_t piece[pieceBytes];
    const uint16_t end = nearOffset(__code_end);
    for (uint16_t at = imageStart; at < end; at = static_cast<uint16_t>(at + pieceBytes)) {
        uint16_t count = static_cast<uint16_t>(end - at < pieceBytes ? end - at : pieceBytes);
        copyFromFar(piece, segment, at, count);
        if (memcmp(piece, reinterpret_cast<const void*>(static_cast<uintptr_t>(at)), count) != 0) return false;
    }
    return true;
}

void moveDownAndKeep(uint16_t target, uint16_t source, uint16_t paragraphs, uint16_t& segmentWord,
                     uint16_t keepParagraphs) {
    dosMoveDownAndKeep(target, source, paragraphs, &segmentWord, keepParagraphs);
}

}  // namespace platform
