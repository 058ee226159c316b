// The program's place in memory, for the launchers' layout decisions.
//
// The launchers rely on this layout, which the platform's start-up makes
// before programMain runs: the program's DOS memory block holds its PSP,
// then the resident part (code, data, BSS and stacks that the interrupt
// handlers and the popup use), then the start-up-only part (the code and
// data marked TRANSIENT_..., see platform/transient.h); the block has been
// shrunk (INT 21h 4Ah) to the end of the start-up-only part, the stack
// having been moved into the image first.
// kvnres grows the block for its store behind the image, moves the store
// down over the start-up-only part at the end and keeps the resident part
// and the store; kvnrun leaves the rest of memory to its child.
//
// DOS: the image is tiny-model, so the PSP segment is the segment of the
// code, the data and the stack (CS = DS = SS); the two sizes come from the
// link. Host: the simulated DOS's current process, whose block as the
// simulated start-up left it stands for the image, its first three quarters
// for the resident part.
#pragma once
#include <stdint.h>

namespace platform {

// Segment of the running program's PSP.
uint16_t programPrefixSegment();

// Paragraphs from the PSP to the end of the whole image, start-up-only part
// included: the size the start-up left the program's block at. The host
// reads the block, so ask before changing it.
uint16_t imageParagraphs();
// Paragraphs from the PSP to the end of the resident part: what the keep
// call must hold besides the store.
uint16_t residentParagraphs();

// True when the program whose data lie in that segment is this very build:
// its code and constants are byte for byte ours, so every variable of it
// lies at the offset of ours (kvnres reaching into its resident copy).
// DOS: the resident part of the image is compared. Host: there is one
// program image, and the question is whether the segment is its data.
bool sameProgramAt(uint16_t dataSegment);

// The end of a resident program whose store lies behind its image: moves
// the paragraphs from source down to target (the two may overlap), writes
// target into segmentWord, and terminates and stays resident with
// keepParagraphs (INT 21h 31h, exit code 0). Interrupts are off from the
// move until segmentWord holds the new place. At most 1000h paragraphs.
// DOS: resident assembly, since the move overwrites the start-up part its
// caller runs in. Host: the same through the simulated DOS.
[[noreturn]] void moveDownAndKeep(uint16_t target, uint16_t source, uint16_t paragraphs, uint16_t& segmentWord,
                                  uint16_t keepParagraphs);

}  // namespace platform
