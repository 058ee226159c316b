// How a simulated INT 21h function answers its caller: carry clear for
// success, or carry set with the error code in AX.
#pragma once
#include "platform/host/simulated_dos.h"

namespace host {

inline void succeed(Registers& r) { r.flags = static_cast<uint16_t>(r.flags & ~platform::carryFlag); }

inline void fail(Registers& r, DosError error) {
    r.ax = static_cast<uint16_t>(error);
    r.flags = static_cast<uint16_t>(r.flags | platform::carryFlag);
}

}  // namespace host
