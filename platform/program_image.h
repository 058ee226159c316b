// The program's place in memory, for the launchers' layout decisions.
//
// The launchers rely on this layout, which the platform's start-up makes
// before programMain runs:
//   - the program's DOS memory block holds its PSP, code, data and stack,
//     and has been shrunk (INT 21h 4Ah) to the end of the stack, the stack
//     having been moved into the image first;
//   - so the first block the program then allocates (the macro store, INT
//     21h 48h) is the next DOS block in memory, right behind it.
// kvnres then keeps, with the keep call, everything from the PSP to the end
// of the store's block; kvnrun leaves the rest of memory to its child.
//
// DOS: the image is tiny-model, so the PSP segment is the segment of the
// code, the data and the stack (CS = DS = SS). Host: the simulated DOS's
// current process.
#pragma once
#include <stdint.h>

namespace platform {

// Segment of the running program's PSP.
uint16_t programPrefixSegment();

}  // namespace platform
