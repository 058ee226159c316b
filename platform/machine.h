// The machine seam: everything the engine and the configurator do to the
// PC beyond files and the console. The DOS side implements it with segment
// registers and real instructions (platform/dos/), the host side with the
// simulated PC (platform/host/).
#pragma once
#include <stdint.h>

namespace platform {

// A real-mode address as the interrupt vector table stores it: offset in
// the low word, segment in the high word.
struct FarPointer {
    uint16_t offset;
    uint16_t segment;
};
static_assert(sizeof(FarPointer) == 4, "vector table entries are 4 bytes");

constexpr uint16_t carryFlag = 0x0001;
constexpr uint16_t zeroFlag = 0x0040;
constexpr uint16_t interruptFlag = 0x0200;

// Registers passed to and from a software interrupt, and the frame an
// interrupt entry hands to its C++ handler. The DOS entry stubs lay the
// frame out in this order; change both together.
struct Registers {
    uint16_t ax, bx, cx, dx, si, di, bp, ds, es, flags;
};
static_assert(sizeof(Registers) == 20, "the DOS entry stubs push this layout");

inline uint8_t highByte(uint16_t word) { return static_cast<uint8_t>(word >> 8); }
inline uint8_t lowByte(uint16_t word) { return static_cast<uint8_t>(word & 0xFF); }
inline uint16_t makeWord(uint8_t high, uint8_t low) { return static_cast<uint16_t>((high << 8) | low); }

// Far memory: the BIOS data area, video memory, the vector table and DOS
// memory blocks all lie outside the program's own segment.
uint8_t readFarByte(uint16_t segment, uint16_t offset);
uint16_t readFarWord(uint16_t segment, uint16_t offset);
void writeFarByte(uint16_t segment, uint16_t offset, uint8_t value);
void writeFarWord(uint16_t segment, uint16_t offset, uint16_t value);
void copyFromFar(void* target, uint16_t segment, uint16_t offset, uint16_t count);
void copyToFar(uint16_t segment, uint16_t offset, const void* source, uint16_t count);
// Walks a table of records in far memory from offset at: each record is a
// key word, a byte and a count n, then n words (5 + 2n bytes). True at the
// first record whose key word is key; false at a record whose key word is
// 0 (the table's end) or one that would reach past limit bytes (computed
// without wrapping), if that comes first. Leaves at at the record where it
// stopped. One tight loop: a keyboard interrupt walks up to 64 KiB of
// records with interrupts off.
bool findKeyRecord(uint16_t segment, uint16_t& at, uint16_t limit, uint16_t key);
// The segment of the program's own data, so that a buffer of ours can be
// handed to DOS or the BIOS as segment:offset.
uint16_t dataSegment();
uint16_t nearOffset(const void* pointer);

// INT n with the given registers; the results come back in the same set.
// Called from an interrupt entry's handler (platform/interrupt_entries.h),
// the callee runs on the stack the entry interrupted, not on the entry's
// own small one, finds the interrupt flag of registers.flags in the flags
// it returns to, and the call comes back with interrupts disabled.
void callInterrupt(uint8_t number, Registers& registers);
// Calls a saved vector as INT does (flags pushed, far call), for chaining;
// from an entry's handler, as callInterrupt.
void callVector(FarPointer vector, Registers& registers);

// DOS (INT 21h) with AX as given and the other registers from one block,
// instead of a frame per call: what the engine calls from the popup stays
// small and off its stack. The caller sets every register the function
// reads, DS and ES included; the block keeps what the last call left.
// DOS's AX, BX, CX, DX, DI and ES come back into it. True when DOS reported
// success (carry clear). Code that interrupts foreground code and calls DOS
// this way (the popup) puts the block back as it found it. This call and
// the two below run the service on the caller's stack: never from an
// interrupt entry's handler, whose stack holds only our own code.
struct DosCallRegisters {
    uint16_t ax, bx, cx, dx, ds, es, di;
};
extern DosCallRegisters dosCallRegisters;
bool dosCall(uint16_t ax);
// INT 16h, the BIOS keyboard service, with AX as given: FLAGS in the high
// word and AX in the low word of the result, as the service returns them.
uint32_t callKeyboardService(uint16_t ax);
// INT 10h, the BIOS video service, with AX and BX as given: DX in the high
// word and AX in the low word of the result.
uint32_t callVideoService(uint16_t ax, uint16_t bx);

uint8_t readPort(uint16_t port);
void writePort(uint16_t port, uint8_t value);

void disableInterrupts();
void enableInterrupts();
// Enables interrupts and waits for the next one (sti; hlt). From an
// interrupt entry's handler the wait is on the stack the entry interrupted
// and comes back with interrupts disabled. enableInterrupts is never for an
// entry's handler: the entry's stack has no room for what would come in.
// On the host the simulated machine delivers its next scripted event here.
void idleWait();

FarPointer getVector(uint8_t number);
void setVector(uint8_t number, FarPointer handler);
// The vector table itself, with no DOS call: DOS may take a pending
// Ctrl+Break at 25h and 35h and run whatever INT 23h stands then. The
// caller disables interrupts around a set of them that belongs together.
FarPointer readVectorTable(uint8_t number);
void writeVectorTable(uint8_t number, FarPointer handler);

}  // namespace platform
