// Things txt2kvn compiles but that will not do what the text seems to say.
// They are collected while compiling and printed after the memory line;
// they never change the macro file or the exit status.
#pragma once
#include <stdint.h>

enum class WarningKind : uint8_t {
    UntypableKey,    // the macro key never arrives with its shift keys held
    ToggleShifts,    // the shift mask asks for lock or insert bits, never held
    SameKey,         // an earlier macro takes this key first
    NumberTooLarge,  // a number after a colon keeps only its low 8 bits
    EndsInMacro,     // the text ends before the macro's end line
};

struct CompileWarning {
    uint32_t line;
    uint32_t number;   // SameKey: the earlier macro's line; NumberTooLarge: the number as written
    uint16_t word;     // UntypableKey: the key word
    uint16_t column;   // from 0
    WarningKind kind;
    uint8_t value;     // UntypableKey: the shift mask; NumberTooLarge: the value used;
                       // SameKey: 1 when the earlier macro names the same shift keys
    bool hugeNumber;   // NumberTooLarge: more digits than number holds
};

void clearWarnings();
void addWarning(const CompileWarning& warning);

// The macro keys seen so far, to find a macro that an earlier one hides.
// Returns true, the earlier macro's line and whether its shift keys are
// the same when one takes the same key with no shift key this one lacks.
bool findHidingMacro(uint16_t word, uint8_t shiftMask, uint32_t& earlierLine, bool& sameShifts);
void rememberMacroKey(uint16_t word, uint8_t shiftMask, uint32_t line);

// One line each, in the order found; editorName, when given, adds the
// "FILE:LINE:COLUMN: warning: ..." line that editors jump to.
void printWarnings(const char* editorName);
