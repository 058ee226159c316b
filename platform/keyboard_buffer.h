// The BIOS's keyboard buffer emptied into a near array and filled again
// from it, for the popup: the keys waiting for the program are kept out of
// the popup's reads and handed back when it closes. The buffer is the one
// the BIOS data area describes: head 0040:001Ah, tail 001Ch, the first
// slot and the end of the last at 0080h and 0082h (a program may have
// moved or enlarged it inside segment 0040h). Call with interrupts off.
#pragma once
#include <stdint.h>

namespace platform {

// At most this many words go into the array in all: the 15 keys a buffer
// of the BIOS's 16 slots holds.
constexpr uint16_t keyboardBufferRoom = 15;

// Moves the words waiting in the buffer, oldest first, behind the count
// words at keys, as long as the count stays within keyboardBufferRoom;
// what is left of them stays in the buffer. A word 0000h at the head while
// the BIOS's Ctrl+Break flag (bit 7 of 0040:0071h) is set is the break's
// own and is dropped. Then, with refill, writes the words at keys back
// into the buffer from its first slot (as many as it holds, one slot
// staying free) as its only contents, and clears the Ctrl+Break flag.
// Returns the count in all.
uint16_t takeKeyboardBuffer(uint16_t* keys, uint16_t count, bool refill);

}  // namespace platform
