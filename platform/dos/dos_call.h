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
// True when DOS reported success (carry clear). DOS keeps DS, ES and BP;
// the whole of EBP is saved here all the same, since compiled code keeps
// 32-bit values in it and a 386 program hooked on INT 21h may change its
// upper half (the other registers are operands: the compiler keeps nothing
// else in them). The upper half of ESP and the direction flag are cleared
// after the call for the same reason.
inline bool callDos(DosRegisters& r) {
    bool carry;
    asm volatile("pushl %%ebp\n\tint $0x21\n\tmovzwl %%sp, %%esp\n\tpopl %%ebp\n\tcld"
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
