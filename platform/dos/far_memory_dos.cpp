// Far memory through the FS register (a 386 has it, and no C++ code of
// ours uses it): g++ -m16 code only ever addresses DS, ES and SS, which
// must all stay our own segment. FS is loaded afresh on every access, so
// nothing depends on what an interrupt handler left in it.
#include "platform/machine.h"

namespace platform {

uint8_t readFarByte(uint16_t segment, uint16_t offset) {
    uint8_t value;
    asm volatile("movw %w1, %%fs\n\tmovb %%fs:(%2), %0" : "=q"(value) : "r"(segment), "r"(uint32_t{offset}) : "memory");
    return value;
}

uint16_t readFarWord(uint16_t segment, uint16_t offset) {
    uint16_t value;
    asm volatile("movw %w1, %%fs\n\tmovw %%fs:(%2), %0" : "=r"(value) : "r"(segment), "r"(uint32_t{offset}) : "memory");
    return value;
}

void writeFarByte(uint16_t segment, uint16_t offset, uint8_t value) {
    asm volatile("movw %w0, %%fs\n\tmovb %2, %%fs:(%1)" : : "r"(segment), "r"(uint32_t{offset}), "q"(value) : "memory");
}

void writeFarWord(uint16_t segment, uint16_t offset, uint16_t value) {
    asm volatile("movw %w0, %%fs\n\tmovw %2, %%fs:(%1)" : : "r"(segment), "r"(uint32_t{offset}), "r"(value) : "memory");
}

void copyFromFar(void* target, uint16_t segment, uint16_t offset, uint16_t count) {
    uint8_t* bytes = static_cast<uint8_t*>(target);
    for (uint16_t i = 0; i < count; ++i) bytes[i] = readFarByte(segment, static_cast<uint16_t>(offset + i));
}

void copyToFar(uint16_t segment, uint16_t offset, const void* source, uint16_t count) {
    const uint8_t* bytes = static_cast<const uint8_t*>(source);
    for (uint16_t i = 0; i < count; ++i) writeFarByte(segment, static_cast<uint16_t>(offset + i), bytes[i]);
}

uint16_t dataSegment() {
    uint16_t segment;
    asm volatile("movw %%ds, %0" : "=r"(segment));
    return segment;
}

uint16_t nearOffset(const void* pointer) { return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(pointer)); }

}  // namespace platform
