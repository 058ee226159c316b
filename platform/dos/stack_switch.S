// void dosRunOnStack(uint32_t stackTop, void (*body)())
//
// Calls body with SS:ESP = stackTop (offset in the low word, segment in
// the high word; the upper half of ESP clear, as -m16 code needs), then
// comes back to the caller's stack. Saves only the caller's SS:ESP, in a
// variable: calls do not nest (the engine lets one popup run at a time).
// body is C++ and keeps EBX, ESI, EDI and EBP itself. The interrupt flag
// is left alone: LSS loads SS and ESP in one instruction. Returns with retw
// under its `.near` name, which the whole-program link calls
// (platform/dos/near_entries.h).
#include "platform/dos/near_entries.h"

        .code16
        .section .text.dosRunOnStack, "ax"
        .globl  dosRunOnStack.near
dosRunOnStack.near:
        movl    %esp, callerStack
        movw    %ss, callerStack+4
        movzwl  %ax, %ecx
        movl    %ecx, bodyStack
        shrl    $16, %eax
        movw    %ax, bodyStack+4
        lssl    bodyStack, %esp
        calll   *%edx
        lssl    callerStack, %esp
        retw
FOUR_BYTE_ENTRY dosRunOnStack

        .section .bss.dosRunOnStack, "aw", @nobits
        .balign 4
callerStack:                            // ESP, SS: the LSS layout
        .skip   6
        .balign 4
bodyStack:
        .skip   6

        // No executable stack wanted; says so to ld, which warns otherwise.
        .section .note.GNU-stack, "", @progbits
