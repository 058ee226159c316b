// Lines that look like a macro line or an end line but are not one: text
// pasted with its indentation, "Macro" without its colon, a misspelt
// keyword. They compile as comments (or as typed keys inside a body), so
// the user is told which line it was.
#pragma once
#include <stdint.h>

enum class NearMiss : uint8_t {
    None,
    IndentedMacroLine,  // blanks before "Macro:"
    IndentedEndLine,    // blanks before "Endmacro"
    MacroWithoutColon,  // "Macro <F5>"
    MisspeltMacro,      // "Marco:<F5>"
    MisspeltEndLine,    // "Endmarco", "End macro"
};

// How a line that is neither a macro line nor an end line resembles one.
// Inside a body only the clear cases count, since any text may be keys.
NearMiss findNearMiss(const char* line, uint16_t length, bool inBody, uint16_t& column);
