// Far memory through the FS register (a 386 has it, and no C++ code of
// ours uses it): g++ -m16 code only ever addresses DS, ES and SS, which
// must all stay our own segment. FS is loaded afresh on every access, so
// nothing depends on what an interrupt handler left in it.
#include "platform/machine.h"

namespace platform {

// A constant offset (a place in the BIOS data area) is written into the
// instruction; any other goes in BX, SI or DI, the registers that 16-bit
// addressing takes as a base: no address-size prefix and no widening to 32
// bits (%w prints the 16-bit name). Which form is known once the optimiser
// has inlined the call.
uint8_t readFarByte(uint16_t segment, uint16_t offset) {
    uint8_t value;
    if (__builtin_constant_p(offset))
        asm volatile("movw %w1, %%fs\n\tmovb %%fs:%c2, %0" : "=q"(value) : "r"(segment), "i"(offset) : "memory");
    else
        asm volatile("movw %w1, %%fs\n\tmovb %%fs:(%w2), %0"
                     : "=q,q,q"(value)
                     : "r,r,r"(segment), "b,S,D"(offset)
                     : "memory");
    return value;
}

uint16_t readFarWord(uint16_t segment, uint16_t offset) {
    uint16_t value;
    if (__builtin_constant_p(offset))
        asm volatile("movw %w1, %%fs\n\tmovw %%fs:%c2, %0" : "=r"(value) : "r"(segment), "i"(offset) : "memory");
    else
        asm volatile("movw %w1, %%fs\n\tmovw %%fs:(%w2), %0"
                     : "=r,r,r"(value)
                     : "r,r,r"(segment), "b,S,D"(offset)
                     : "memory");
    return value;
}

void writeFarByte(uint16_t segment, uint16_t offset, uint8_t value) {
    if (__builtin_constant_p(offset))
        asm volatile("movw %w0, %%fs\n\tmovb %2, %%fs:%c1" : : "r"(segment), "i"(offset), "q"(value) : "memory");
    else
        asm volatile("movw %w0, %%fs\n\tmovb %2, %%fs:(%w1)"
                     :
                     : "r,r,r"(segment), "b,S,D"(offset), "q,q,q"(value)
                     : "memory");
}

void writeFarWord(uint16_t segment, uint16_t offset, uint16_t value) {
    if (__builtin_constant_p(offset))
        asm volatile("movw %w0, %%fs\n\tmovw %2, %%fs:%c1" : : "r"(segment), "i"(offset), "r"(value) : "memory");
    else
        asm volatile("movw %w0, %%fs\n\tmovw %2, %%fs:(%w1)"
                     :
                     : "r,r,r"(segment), "b,S,D"(offset), "r,r,r"(value)
                     : "memory");
}

// One string move with the far side's segment in DS (reading) or ES
// (writing) for its duration: put back before anything else runs on our
// side. The 16-bit move uses SI, DI and CX only. The direction is set here:
// an interrupt handler cannot count on the interrupted program's.
void copyFromFar(void* target, uint16_t segment, uint16_t offset, uint16_t count) {
    uint16_t to = nearOffset(target);
    asm volatile("pushw %%ds\n\tmovw %w3, %%ds\n\tcld\n\trep movsb\n\tpopw %%ds"
                 : "+D"(to), "+S"(offset), "+c"(count)
                 : "r"(segment)
                 : "memory");
}

void copyToFar(uint16_t segment, uint16_t offset, const void* source, uint16_t count) {
    uint16_t from = nearOffset(source);
    asm volatile("pushw %%es\n\tmovw %w3, %%es\n\tcld\n\trep movsb\n\tpopw %%es"
                 : "+D"(offset), "+S"(from), "+c"(count)
                 : "r"(segment)
                 : "memory");
}

uint16_t dataSegment() {
    uint16_t segment;
    asm volatile("movw %%ds, %0" : "=r"(segment));
    return segment;
}

uint16_t nearOffset(const void* pointer) { return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(pointer)); }

}  // namespace platform
