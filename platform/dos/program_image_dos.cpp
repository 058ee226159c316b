// The program's PSP on DOS.
#include "platform/machine.h"
#include "platform/program_image.h"

namespace platform {

// Tiny model: the PSP lies at offset 0 of the one segment that holds code,
// data and stack, and start-up never changes DS.
uint16_t programPrefixSegment() { return dataSegment(); }

}  // namespace platform
