// The one way the DOS runtime calls INT 21h. Tiny model: DS = ES = our
// segment, so every pointer argument is a plain near offset.
#pragma once
#include <stdint.h>

namespace platform {
namespace dos {

struct DosRegisters {
    uint16_t ax, bx, cx, dx, si, di;
};

// Calls INT 21h with the registers and returns them as DOS left them.
// True when DOS reported success (carry clear). BP, DS, ES and the upper
// halves of the 32-bit registers are preserved by DOS itself; the upper half
// of ESP and the direction flag are cleared after the call all the same, in
// case foreign code hooked on INT 21h left them set.
inline bool callDos(DosRegisters& r) {
    bool carry;
    asm volatile("int $0x21\n\tmovzwl %%sp, %%esp\n\tcld"
                 : "+a"(r.ax), "+b"(r.bx), "+c"(r.cx), "+d"(r.dx), "+S"(r.si), "+D"(r.di), "=@ccc"(carry)
                 :
                 : "memory");
    return !carry;
}

inline uint16_t nearAddress(const void* pointer) {
    return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(pointer));
}

constexpr uint16_t functionWord(uint8_t function, uint8_t subfunction = 0) {
    return static_cast<uint16_t>((function << 8) | subfunction);
}

}  // namespace dos
}  // namespace platform
