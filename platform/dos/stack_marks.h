// Measuring builds (KEYVANE_DOS_STACK_REPORT) keep the high-water mark of
// each interrupt entry's reservation and of the popup's stack here, behind
// a marker, so that a test can read them out of a resident program's memory
// as well as from the report a program prints at its exit.
#pragma once
#include <stdint.h>

#include <stddef.h>

#include "platform/dos/interrupt_stacks.h"

constexpr uint16_t stackMarksMarkerLength = 8;

struct StackMarks {
    char marker[stackMarksMarkerLength];  // "KVNSTACK", no terminating zero
    uint16_t entryBytes[MARKED_ENTRY_COUNT];  // deepest use of each entry's reservation, by index
    uint16_t popupBytes;                  // deepest use below the popup's stack top
    uint16_t popupTop;                    // that top, the last time the popup ran
    uint16_t programStackTop;             // the program stack's top, for the distance
    uint16_t brokenCanaries;              // entry exits that found their floor's canary overwritten
};
static_assert(sizeof(StackMarks) == 28, "interrupt_entries.S writes entryBytes at offset 8");
static_assert(offsetof(StackMarks, brokenCanaries) == STACK_MARKS_BROKEN_CANARIES, "interrupt_entries.S");

#ifdef KEYVANE_DOS_STACK_REPORT
extern "C" StackMarks interruptStackMarks;
#endif

// Writes "entry stacks: ..." with the figures above (measuring builds; a
// program without interrupt entries does not link it).
extern "C" void reportInterruptStackUse() __attribute__((weak));
