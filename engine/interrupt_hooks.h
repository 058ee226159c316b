// Hooking and unhooking the engine's five interrupt vectors. Each previous
// vector is saved before it is replaced; the handlers chain through it.
#pragma once

// INT 09h, 13h, 16h (not under buffer feeding), 1Ch and 28h, in this order.
void hookEngineVectors();
// Puts the saved vectors back, in the same order.
void unhookEngineVectors();
