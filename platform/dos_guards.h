// Handlers that the popup puts on INT 1Bh, 23h and 24h while it calls DOS
// on behalf of whatever program it interrupted, and kvnrun on INT 23h and
// 24h for its own calls, so that neither a break nor a critical error
// reaches another program's handlers (which would end that program from
// inside the popup, or kvnrun with its vectors hooked); and kvnrun's way
// out through its PSP's terminate address.
//
// DOS: assembly stubs in our own segment (dos_guards.S). Host: native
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

// A program's last word, however its process ends (its own exit, an Abort
// answered at a critical error, a Ctrl+Break that reached DOS's handler):
// DOS frees the program's memory, makes the parent current again and goes
// on at the terminate address in the program's PSP (0Ah). That address
// becomes a stub that runs action there, with interrupts off and on our
// own stack top (in the freed block, which nothing has been given yet),
// and then goes on to the address that stood there before, which it also
// puts into INT 22h (DOS set that vector from the PSP). action may not call
// DOS: the process it would call for is gone.
void runAtProcessExit(void (*action)());
// The terminate address as it was before runAtProcessExit.
void dropProcessExitAction();

}  // namespace platform
