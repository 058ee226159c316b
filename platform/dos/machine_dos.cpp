// The machine seam on a real PC: software interrupts, ports, the interrupt
// flag and the vector table. (Far memory is in far_memory_dos.cpp; the
// interrupt entry stubs are a job of their own.)
#include "platform/machine.h"

#include <stddef.h>

// call_vector.S
extern "C" {
void dosCallVector(uint32_t vector, platform::Registers* registers);
void dosWaitOnChainStack();
extern platform::FarPointer chainStack;
}

namespace platform {

// call_vector.S addresses the fields by these offsets.
static_assert(offsetof(Registers, si) == 8 && offsetof(Registers, bp) == 12, "call_vector.S frame");
static_assert(offsetof(Registers, ds) == 14 && offsetof(Registers, es) == 16, "call_vector.S frame");
static_assert(offsetof(Registers, flags) == 18, "call_vector.S frame");
// dos_call_block.S likewise.
static_assert(offsetof(DosCallRegisters, ds) == 8 && offsetof(DosCallRegisters, es) == 10, "dos_call_block.S");
static_assert(offsetof(DosCallRegisters, di) == 12 && sizeof(DosCallRegisters) == 14, "dos_call_block.S");

namespace {

constexpr uint16_t vectorTableSegment = 0x0000;
constexpr uint8_t setVectorFunction = 0x25;
constexpr uint8_t getVectorFunction = 0x35;

uint32_t farAddress(FarPointer pointer) { return (static_cast<uint32_t>(pointer.segment) << 16) | pointer.offset; }

// Vector n straight from the table, as the CPU reads it for INT n. One
// 32-bit read: no interrupt can come between the offset and the segment.
uint32_t tableEntry(uint8_t number) {
    uint32_t entry;
    asm volatile("movw %w1, %%fs\n\tmovl %%fs:(%2), %0"
                 : "=r"(entry)
                 : "r"(vectorTableSegment), "r"(uint32_t{number} * sizeof(FarPointer))
                 : "memory");
    return entry;
}

}  // namespace

FarPointer readVectorTable(uint8_t number) {
    uint32_t entry = tableEntry(number);
    return FarPointer{static_cast<uint16_t>(entry), static_cast<uint16_t>(entry >> 16)};
}

// One 32-bit write, as the read: no interrupt sees half a vector.
void writeVectorTable(uint8_t number, FarPointer handler) {
    asm volatile("movw %w0, %%fs\n\tmovl %1, %%fs:(%2)"
                 :
                 : "r"(vectorTableSegment), "r"(farAddress(handler)), "r"(uint32_t{number} * sizeof(FarPointer))
                 : "memory");
}

void callVector(FarPointer vector, Registers& registers) { dosCallVector(farAddress(vector), &registers); }

// INT n is a call through vector n, read from the table as the CPU does.
void callInterrupt(uint8_t number, Registers& registers) { dosCallVector(tableEntry(number), &registers); }

uint8_t readPort(uint16_t port) {
    uint8_t value;
    asm volatile("inb %w1, %0" : "=a"(value) : "Nd"(port));
    return value;
}

void writePort(uint16_t port, uint8_t value) { asm volatile("outb %0, %w1" : : "a"(value), "Nd"(port)); }

void disableInterrupts() { asm volatile("cli" : : : "memory"); }

void enableInterrupts() { asm volatile("sti" : : : "memory"); }

// STI takes effect after the next instruction, so no interrupt can slip in
// between the two and leave HLT waiting for the one after it. Inside an
// interrupt entry the wait moves to the stack the entry interrupted, so
// that the interrupts it waits for do not land on the entry's reservation.
void idleWait() {
    if (chainStack.segment != 0 || chainStack.offset != 0)
        dosWaitOnChainStack();
    else
        asm volatile("sti\n\thlt" : : : "memory");
}

// Vectors are read and set through DOS (INT 21h 35h and 25h), as a DOS
// program is meant to, so that DOS and the tools that watch it see it.
FarPointer getVector(uint8_t number) {
    dosCall(makeWord(getVectorFunction, number));
    return FarPointer{dosCallRegisters.bx, dosCallRegisters.es};
}

void setVector(uint8_t number, FarPointer handler) {
    dosCallRegisters.dx = handler.offset;
    dosCallRegisters.ds = handler.segment;
    dosCall(makeWord(setVectorFunction, number));
}

}  // namespace platform
