// The two interrupt controllers as the timer tick sees them: whether some
// other device's interrupt is still in service below the tick, and the
// acknowledgement of the tick alone.
#pragma once

// True when no hardware interrupt but the timer's is in service: the tick
// did not land inside a keyboard, mouse, network or disk handler that had
// enabled interrupts before its end-of-interrupt.
bool onlyTimerInService();
// True when no hardware interrupt at all is in service.
bool noInterruptInService();
// True when the tick came inside a keyboard handler that had enabled
// interrupts before its end-of-interrupt.
bool keyboardInService();
// Ends the timer's interrupt at the controller and no other, so that long
// work inside the tick (the popup, a print screen) lets ticks and keys in.
void acknowledgeTimer();
