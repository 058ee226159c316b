// The popup's stack switch on DOS; the switch itself is stack_switch.S.
#include "platform/dos/stack_marks.h"
#include "platform/dos/stack_paint.h"
#include "platform/stack_switch.h"

#include <string.h>

extern "C" {
// stack_switch.S
void dosRunOnStack(uint32_t stackTop, void (*body)());
// interrupt_entries.S: where the outermost active interrupt entry came from.
extern platform::FarPointer interruptedProgramStack;
// call_vector.S: where foreign code called from an interrupt entry runs.
extern platform::FarPointer chainStack;
// link.ld: the program's own stack.
extern uint8_t __stack_bottom[];
extern uint8_t __stack_top[];
}

namespace platform {

namespace {

uint16_t programStackBottom() { return nearOffset(__stack_bottom); }

// The popup starts below the code it interrupted when that code runs on
// the very stack the popup switches to, under its top: a launcher's own
// calls right after it hooked the vectors (kvnres records the popup's stack
// above them). Its frames there are live.
FarPointer belowInterruptedCode(FarPointer stackTop) {
    FarPointer interrupted = interruptedProgramStack;
    if (interrupted.segment == stackTop.segment && interrupted.offset < stackTop.offset &&
        interrupted.offset >= programStackBottom())
        return interrupted;
    return stackTop;
}

#ifdef KEYVANE_DOS_STACK_REPORT
// Measuring builds: the room below the top is painted before the body runs
// and searched for the deepest overwritten byte afterwards.
void paintBelow(FarPointer top) {
    memset(__stack_bottom, STACK_PAINT, static_cast<size_t>(top.offset - programStackBottom()));
}

void noteDeepest(FarPointer top) {
    const uint8_t* deepest = __stack_bottom;
    const uint8_t* end = __stack_bottom + (top.offset - programStackBottom());
    while (deepest < end && *deepest == STACK_PAINT) ++deepest;
    uint16_t used = static_cast<uint16_t>(end - deepest);
    if (used > interruptStackMarks.popupBytes) interruptStackMarks.popupBytes = used;
    interruptStackMarks.popupTop = top.offset;
    interruptStackMarks.programStackTop = nearOffset(__stack_top);
}
#endif

}  // namespace

FarPointer currentStack() {
    FarPointer stack;
    asm volatile("movw %%ss, %0\n\tmovw %%sp, %1" : "=r"(stack.segment), "=r"(stack.offset));
    return stack;
}

FarPointer programStackTop() { return FarPointer{nearOffset(__stack_top), dataSegment()}; }

void runOnStack(FarPointer stackTop, void (*body)()) {
    FarPointer top = belowInterruptedCode(stackTop);
#ifdef KEYVANE_DOS_STACK_REPORT
    paintBelow(top);
#endif
    // The popup's own calls to DOS and the BIOS run on its stack, which has
    // the room for them; the entry's chain stack is back once it ends.
    FarPointer entryChainStack = chainStack;
    chainStack = FarPointer{0, 0};
    dosRunOnStack((static_cast<uint32_t>(top.segment) << 16) | top.offset, body);
    chainStack = entryChainStack;
#ifdef KEYVANE_DOS_STACK_REPORT
    noteDeepest(top);
#endif
}

}  // namespace platform
