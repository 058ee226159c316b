// The right end of the popup's menu line: the program's title while the
// engine is idle, else "Status:" and a word for what the engine is doing.
#pragma once
#include <stdint.h>

#include "engine/engine_state.h"

constexpr uint16_t titleColumn = 59;
// The status word ends in this column, whatever its length.
constexpr uint16_t statusLastColumn = 76;

extern const char* statusName;  // the word last shown; null before the first
extern uint16_t statusColumn;   // where statusName begins

// Writes the title or the status for mode onto the top row. A mode with
// nothing to show (Completing) writes nothing.
void writeStatus(EngineMode mode);

void resetStatusLine();  // for tests
