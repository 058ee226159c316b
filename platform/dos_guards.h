// Handlers that the popup puts on INT 1Bh, 23h and 24h while it calls DOS
// on behalf of whatever program it interrupted, so that neither a break nor
// a critical error reaches that program's own handlers (which would end it
// from inside the popup).
//
// DOS: two assembly stubs in our own segment (dos_guards.S). Host: native
// handlers of the simulated PC.
#pragma once

#include "platform/machine.h"

namespace platform {

// Returns at once (IRET): Ctrl+Break (INT 1Bh) and Ctrl+C (INT 23h) are
// ignored, and the DOS call that saw the break goes on.
FarPointer ignoreBreakHandler();
// Answers Fail (AL = 3) when the error allows it (AH bit 3): the DOS call
// that met the error returns with the carry flag set, as for any other
// failure. Else Ignore (AL = 0) when allowed (AH bit 5): a Fail not allowed
// is taken as Abort, which would end the engine's own process; Retry could
// wait for ever. With neither allowed, Fail all the same.
FarPointer failCriticalErrorHandler();

}  // namespace platform
