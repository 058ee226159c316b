// Stack positions and the switch onto another stack, for the popup.
//
// The popup runs from the timer tick or the DOS idle call, on whatever stack
// was active there (a program's, DOS's own). That stack may be small, so the
// popup moves onto a stack of the engine's own, recorded at installation.
//
// DOS: an assembly stub. currentStack reads SS:SP. runOnStack saves SS:ESP
// in a variable of its own, loads SS:SP from stackTop (upper half of ESP
// clear: -m16 code addresses the stack through ESP), calls body with the
// segment registers as they are (DS = ES = SS = the program's segment, which
// is what stackTop's segment is), then loads the saved SS:ESP back and
// returns. It changes neither the interrupt flag nor any other state: the
// caller disables interrupts around the switch and body enables them.
// Calls do not nest: the engine's popupActive flag keeps a second popup out.
//
// Host: the simulated PC has no stack of its own; body is simply called,
// and the call is recorded for the tests.
#pragma once

#include "platform/machine.h"

namespace platform {

// The stack position of the caller: offset = SP, segment = SS.
FarPointer currentStack();
// The top of the program's own stack (DOS: the link's __stack_top in our
// segment; host: the stack the simulated program reports, currentStack()).
// A resident program's popup may take all of it: once the program stays
// resident no frame of its start-up is live, and a popup that comes before
// starts below the code it interrupted (runOnStack).
FarPointer programStackTop();
// Runs body with SS:SP = stackTop and comes back to the caller's stack.
void runOnStack(FarPointer stackTop, void (*body)());

}  // namespace platform
