// The program's PSP on DOS.
#include "platform/machine.h"
#include "platform/program_image.h"

namespace platform {

// Tiny model: the PSP lies at offset 0 of the one segment that holds code,
// data and stack, and start-up never changes DS.
uint16_t programPrefixSegment() { return dataSegment(); }

// Laid out by link.ld; their addresses are the values.
extern "C" const uint8_t __memory_paragraphs[];
extern "C" const uint8_t __resident_paragraphs[];

uint16_t imageParagraphs() { return nearOffset(__memory_paragraphs); }
uint16_t residentParagraphs() { return nearOffset(__resident_paragraphs); }

}  // namespace platform
