// The player walks the event words of the current macro. It pushes no keys:
// it leaves playCursor on the next key and the mode PlayingBack, and the
// keyboard service or the buffer feed hands that key over.
#pragma once
#include <stdint.h>

// Carries out the event at playCursor (and any shift-state events directly
// in front of it). True for a handled non-key event; false when a key is
// ready at playCursor or the macro has ended.
bool stepEvent();
// Steps events while they are not keys and the mode stays PlayingBack.
void settle();
// After the key at playCursor was handed over; true when it is used up
// (false while a repeat still owes deliveries of it).
bool advanceKey();
// After a key was handed over: with a delay after every key, wait now.
void applyDelayAll();
// Selects count event words from firstEvent on; playback starts at the next
// tick with no Shift, Ctrl or Alt held.
void selectMacro(uint16_t firstEvent, uint16_t count);
void selectMacroAt(uint16_t header);
void beginPlayback();
// Autostart: selects the first macro of the store, if there is one.
void selectFirstMacro();

// The key at playCursor as a read hands it over (grey-key marker E0h as 0).
uint16_t keyForRead();
