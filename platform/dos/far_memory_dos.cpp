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

// The loop keeps the record in EBX, its key in AX and the end of its words
// in ECX, figured in 32 bits so that no sum wraps: 11 instructions a
// record, no call and no FS load inside.
bool findKeyRecord(uint16_t segment, uint16_t& at, uint16_t limit, uint16_t key) {
    uint32_t record = at;
    bool found;
    asm volatile(
        "movw %w[segment], %%fs\n"
        "1:\n\t"
        "movw %%fs:(%w[record]), %%ax\n\t"
        "testw %%ax, %%ax\n\t"
        "jz 2f\n\t"
        "movzwl %%fs:3(%w[record]), %%ecx\n\t"
        "leal 5(%[record],%%ecx,2), %%ecx\n\t"
        "cmpl %[limit], %%ecx\n\t"
        "ja 2f\n\t"
        "cmpw %w[key], %%ax\n\t"
        "je 3f\n\t"
        "movl %%ecx, %[record]\n\t"
        "jmp 1b\n"
        "2:\n\t"
        "orw $1, %%cx\n"  // ZF clear: not found
        "3:"
        : [record] "+b"(record), "=@ccz"(found)
        : [segment] "r"(segment), [limit] "r"(uint32_t{limit}), [key] "r"(key)
        : "eax", "ecx", "memory");
    at = static_cast<uint16_t>(record);
    return found;
}

}  // namespace platform
