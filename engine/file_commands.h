// The menu's Load and Save commands: the macros in memory replaced by a
// macro file's, or written out to one, from inside the popup. Both return 1
// when the popup is to close and 0 when the menu is to be shown again.
#pragma once
#include <stdint.h>

// The file-name field holds 64 characters; Load may add ".kvn" behind them.
constexpr uint16_t longestMacroFileName = 64;
constexpr uint16_t macroFileNameBytes = longestMacroFileName + 4 + 1;

// The name given at start-up, then the name typed last at the prompt.
extern char macroFileName[macroFileNameBytes];

uint16_t loadCommand();
uint16_t saveCommand();

void resetFileCommands();  // for tests
