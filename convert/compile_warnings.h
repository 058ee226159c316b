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
    NearMissLine,    // a line that looks like a macro or end line but is not one
    NoMacro,         // the text holds no macro line at all
    LittleRoom,      // the engine keeps less than its usual recording room beside the macros
};

struct CompileWarning {
    uint32_t line;
    uint32_t number;   // SameKey: the earlier macro's line; NumberTooLarge: the number as written;
                       // LittleRoom: the bytes of recording room
    uint16_t word;     // UntypableKey: the key word
    uint16_t column;   // from 0
    WarningKind kind;
    uint8_t value;     // UntypableKey: the shift mask; NumberTooLarge: the value used;
                       // SameKey: 1 when the earlier macro names the same shift keys;
                       // NearMissLine: the NearMiss
    bool hugeNumber;   // NumberTooLarge: more digits than number holds
};

// Warnings are found twice, so that they need no room of their own (DOS
// gives txt2kvn one 64 KiB segment for everything): the compile only
// notes whether there may be any; then, after the memory line, a second
// reading of the text prints each as it is found.

// The compile: nothing printed, macro keys kept as bits of a hash only.
void startNotingWarnings();
// True when the compile noted a warning, or a macro key that may repeat one.
bool warningsNoted();
// The second reading: each warning printed at once; the macro keys go into
// room (the compile's event buffer, free by then). editorName, when given,
// adds the "FILE:LINE:COLUMN: warning: ..." line that editors jump to.
void startPrintingWarnings(void* room, uint32_t roomBytes, const char* editorName);

void addWarning(const CompileWarning& warning);

// Returns true, the earlier macro's line and whether its shift keys are the
// same when an earlier macro takes the same key with no shift key this one
// lacks. While noting, true means only that one may.
bool findHidingMacro(uint16_t word, uint8_t shiftMask, uint32_t& earlierLine, bool& sameShifts);
void rememberMacroKey(uint16_t word, uint8_t shiftMask, uint32_t line);
