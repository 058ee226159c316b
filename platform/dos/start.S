// Entry point of every Keyvane DOS program.
//
// DOS starts us from the MZ header that tools/mz_writer writes: CS = DS =
// ES = SS = the PSP segment, IP = 100h, SP = __stack_top (the same state
// as a .COM file, with our own stack). The code below only does what C++
// cannot do for itself, then calls dosStart() and never comes back: the
// C++ side ends the program with INT 21h 4Ch.
//
// Saves nothing: there is no caller to return to.

#include "platform/dos/stack_paint.h"

        .code16
        .section .start, "ax"
        .globl  _start
_start:
        jmp     begin                   // short jump over the layout record

        // Layout record for tools/mz_writer, at image offset 2: the end of
        // the bytes the file must hold and the end of the memory the program
        // needs (its stack top). Keeping it in the image means the MZ header
        // can never disagree with what the linker laid out.
        .balign 2
layoutRecord:
        .ascii  "KVNL"
        .word   __image_end
        .word   __stack_top

begin:
        // Everything below is 386 code: find out first, with instructions an
        // 8086 runs, whether the CPU is one. FLAGS bits 12-15 always read as
        // set on an 8086, 8088 or 80186, and always as clear on a 286 in
        // real mode; only a 386 or later keeps what was written there.
        pushfw
        popw    %bx                     // the flags as DOS left them
        movw    %bx, %ax
        andw    $0x0FFF, %ax
        pushw   %ax
        popfw
        pushfw
        popw    %ax
#if KEYVANE_DOS_FORCE_CPU == 86
        orw     $0xF000, %ax            // test build: read as an 8086 would
#endif
        andw    $0xF000, %ax
        cmpw    $0xF000, %ax
        je      oldCpu
        movw    %bx, %ax
        orw     $0xF000, %ax
        pushw   %ax
        popfw
        pushfw
        popw    %ax
#if KEYVANE_DOS_FORCE_CPU == 286
        andw    $0x0FFF, %ax            // test build: read as a 286 would
#endif
        pushw   %bx                     // NT and IOPL back as they were
        popfw
        testw   $0xF000, %ax
        jnz     cpuChecked

oldCpu:
        movw    $oldCpuMessage, %dx     // DS is our segment
        movb    $0x09, %ah
        int     $0x21
        movw    $0x4C01, %ax            // exit code 1
        int     $0x21

cpuChecked:
        // Stack inside our own block before the block is shrunk (a .COM-like
        // start may leave SP at FFFEh, beyond the end). -m16 code addresses
        // the stack through ESP, so its upper half must be clear too.
        movl    $__stack_top, %esp
        // C++ code relies on the string instructions counting upward.
        cld

        // DOS does not clear BSS: zero it (ES = DS = our segment).
        movw    $__bss_start, %di
        movw    $__bss_end, %cx
        subw    %di, %cx
        xorb    %al, %al
        rep stosb

        // Paint the stack (nothing is on it yet) so that a build with
        // KEYVANE_DOS_STACK_REPORT can measure how deep it went.
        movw    $__stack_bottom, %di
        movw    $__stack_top, %cx
        subw    %di, %cx
        movb    $STACK_PAINT, %al
        rep stosb

        // Give back everything behind the stack top (ES = PSP segment), so
        // that the memory the program does not use stays free for DOS.
        movw    $__memory_paragraphs, %bx
        movb    $0x4A, %ah
        int     $0x21

        calll   dosStart                // 32-bit call: -m16 functions end with retl
1:      hlt                             // not reached
        jmp     1b

oldCpuMessage:
        .ascii  "This program needs a 386 or later.\r\n$"

        // No executable stack wanted; says so to ld, which warns otherwise.
        .section .note.GNU-stack, "", @progbits
