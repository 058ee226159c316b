// hookEntry on DOS: the far addresses of the assembly entries of
// interrupt_entries.S, which call the engine's handlers; and what the
// measuring build adds to them.
#include <stddef.h>

#include "platform/console.h"
#include "platform/dos/interrupt_stacks.h"
#include "platform/dos/stack_marks.h"
#include "platform/interrupt_entries.h"
#include "platform/transient.h"

// interrupt_entries.S
extern "C" {
void keyboardEntry();
void diskEntry();
void keyboardServiceEntry();
void timerEntry();
void dosIdleEntry();
void multiplexEntry();
extern uint8_t multiplexFilter;
extern platform::FarPointer entryPassOn[ENTRY_COUNT];
extern uint16_t interruptPoolTop;
extern uint8_t interruptStackPoolEnd[];
extern uint16_t passCallOnRequested;
extern uint16_t timerTicksPassedOn;
extern uint16_t diskCallCounter;  // a near pointer to the count
}

namespace platform {

// The entries build the frame word by word in this order.
static_assert(offsetof(Registers, ax) == 0 && offsetof(Registers, bx) == 2, "interrupt_entries.S frame");
static_assert(offsetof(Registers, cx) == 4 && offsetof(Registers, dx) == 6, "interrupt_entries.S frame");
static_assert(offsetof(Registers, si) == 8 && offsetof(Registers, di) == 10, "interrupt_entries.S frame");
static_assert(offsetof(Registers, bp) == 12 && offsetof(Registers, ds) == 14, "interrupt_entries.S frame");
static_assert(offsetof(Registers, es) == 16 && offsetof(Registers, flags) == 18, "interrupt_entries.S frame");
static_assert(sizeof(Registers) == ENTRY_FRAME_BYTES, "interrupt_entries.S frame");

namespace {

struct Entry {
    HookedInterrupt vector;
    void (*code)();
    uint8_t index;
};

// One row per entry; the index selects its row in the assembly's tables.
TRANSIENT_CONST const Entry entries[] = {
    {HookedInterrupt::Keyboard, keyboardEntry, KEYBOARD_ENTRY_INDEX},
    {HookedInterrupt::Disk, diskEntry, DISK_ENTRY_INDEX},
    {HookedInterrupt::KeyboardService, keyboardServiceEntry, KEYBOARD_SERVICE_ENTRY_INDEX},
    {HookedInterrupt::TimerTick, timerEntry, TIMER_ENTRY_INDEX},
    {HookedInterrupt::DosIdle, dosIdleEntry, DOS_IDLE_ENTRY_INDEX},
    {HookedInterrupt::Multiplex, multiplexEntry, MULTIPLEX_ENTRY_INDEX},
};


}  // namespace

TRANSIENT_CODE FarPointer hookEntry(HookedInterrupt which) {
    for (const Entry& entry : entries) {
        if (entry.vector != which) continue;
        // The engine asks for the entry right before it sets the vector, so
        // the vector still holds the handler it chains to: an entry that
        // finds the pool full passes the interrupt on to that one.
        entryPassOn[entry.index] = getVector(static_cast<uint8_t>(which));
        return entryAddress(which, dataSegment());
    }
    return FarPointer{0, 0};  // not one of the six: nothing to hook
}

TRANSIENT_CODE FarPointer entryAddress(HookedInterrupt which, uint16_t segment) {
    for (const Entry& entry : entries)
        if (entry.vector == which) return FarPointer{nearOffset(reinterpret_cast<const void*>(entry.code)), segment};
    return FarPointer{0, 0};
}

TRANSIENT_CODE bool entriesIdleIn(uint16_t segment) {
    // Every active entry holds a reservation below the pool's end.
    return readFarWord(segment, nearOffset(&interruptPoolTop)) == nearOffset(interruptStackPoolEnd);
}

TRANSIENT_CODE void setMultiplexFilter(uint8_t functionNumber) { multiplexFilter = functionNumber; }

uint16_t takeTicksPassedOn() {
    uint16_t ticks = timerTicksPassedOn;
    timerTicksPassedOn = 0;
    return ticks;
}

// The request is one word for every entry: set with interrupts enabled, it
// would be taken by the exit of whatever interrupt came next. Disabled here
// too, whatever the caller did; the entry's exit keeps them so.
void passCallOn() {
    disableInterrupts();
    passCallOnRequested = 1;
}

TRANSIENT_CODE void countDiskCallsIn(uint16_t* counter) { diskCallCounter = nearOffset(counter); }

}  // namespace platform

#ifdef KEYVANE_DOS_STACK_REPORT
// Spelt as characters: no second copy of the marker in the string pool.
__attribute__((used)) StackMarks interruptStackMarks = {{'K', 'V', 'N', 'S', 'T', 'A', 'C', 'K'}, {}, 0, 0, 0, 0};

namespace {

TRANSIENT_CODE void writeNumber(uint16_t number) {
    char digits[6];
    int at = 5;
    digits[at] = 0;
    do {
        digits[--at] = static_cast<char>('0' + number % 10);
        number = static_cast<uint16_t>(number / 10);
    } while (number != 0);
    platform::writeConsoleText(digits + at);
}

TRANSIENT_CODE void writeMark(const char* name, uint16_t used, uint16_t size) {
    platform::writeConsoleText(name);
    writeNumber(used);
    platform::writeConsoleText(" of ");
    writeNumber(size);
}

}  // namespace

// Runs at the program's exit, with the rest of the start-up part.
extern "C" TRANSIENT_CODE void reportInterruptStackUse() {
    const uint16_t sizes[MARKED_ENTRY_COUNT] = {KEYBOARD_ENTRY_BYTES, DISK_ENTRY_BYTES, KEYBOARD_SERVICE_ENTRY_BYTES,
                                         TIMER_ENTRY_BYTES, DOS_IDLE_ENTRY_BYTES, MULTIPLEX_ENTRY_BYTES};
    const char* const names[MARKED_ENTRY_COUNT] = {"entry stacks: int09 ", ", int13 ", ", int16 ", ", int1c ", ", int28 ",
                                                   ", int2f "};
    for (int i = 0; i < MARKED_ENTRY_COUNT; ++i) writeMark(names[i], interruptStackMarks.entryBytes[i], sizes[i]);
    platform::writeConsoleText(", popup ");
    writeNumber(interruptStackMarks.popupBytes);
    platform::writeConsoleText(" below ");
    writeNumber(interruptStackMarks.popupTop);
    platform::writeConsoleText(", stack top ");
    writeNumber(interruptStackMarks.programStackTop);
    platform::writeConsoleText(", canaries broken ");
    writeNumber(interruptStackMarks.brokenCanaries);
    platform::writeConsoleText("\n");
}
#endif
