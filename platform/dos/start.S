// Entry point of every Keyvane DOS program.
//
// DOS starts us from the MZ header that tools/mz_writer writes: CS = DS =
// ES = SS = the PSP segment, IP = 100h, SP = __memory_end (the same state
// as a .COM file, with our own stack at the very top, clear of every byte
// the file loaded: link.ld puts at least the resident BSS and stack
// between the end of the file and the end of memory). The code below only
// does what C++ cannot do for itself, then calls dosStart() and never comes
// back: the C++ side ends the program with INT 21h 4Ch.
//
// Only the jump, the layout record and the move of the start-up part stay
// in the resident part; the rest is start-up code itself.
//
// Saves nothing: there is no caller to return to.

#include "platform/dos/stack_paint.h"

        .code16
        .section .start, "ax"
        .globl  _start
_start:
        jmp     begin                   // short jump over the layout record

        // Layout record for tools/mz_writer, at image offset 2: the end of
        // the bytes the file must hold, the stack top and the end of the
        // memory the program needs. Keeping it in the image means the MZ
        // header can never disagree with what the linker laid out.
        .balign 2
layoutRecord:
        .ascii  "KVNL"
        .word   __image_end
        .word   __stack_top
        .word   __memory_end

begin:
        // The start-up part was loaded right behind the resident data, over
        // what becomes the resident BSS and stack; move it up to where it
        // was linked. The areas may overlap and the target lies higher:
        // copy from the last byte down. No interrupt may push a frame into
        // it meanwhile. 8086 instructions only: the CPU check comes after.
        cli
        movw    $__transient_end, %cx
        subw    $__transient_start, %cx
        movw    $__transient_load, %si
        addw    %cx, %si
        decw    %si
        movw    $__transient_end - 1, %di
        std
        rep movsb
        // C++ code relies on the string instructions counting upward.
        cld
        // The program's stack, now that nothing loaded lies there any more
        // (a .COM-like start may even leave SP at FFFEh, beyond the block's
        // end once it is shrunk).
        movw    $__stack_top, %sp
        sti
        jmp     checkCpu

        .section .transient.text, "ax"
checkCpu:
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
        // -m16 code addresses the stack through ESP: its upper half must
        // be clear too. The check left nothing on the stack.
        movl    $__stack_top, %esp

        // DOS does not clear BSS: zero both (ES = DS = our segment).
        movw    $__bss_start, %di
        movw    $__bss_end, %cx
        subw    %di, %cx
        xorb    %al, %al
        rep stosb
        movw    $__transient_bss_start, %di
        movw    $__transient_bss_end, %cx
        subw    %di, %cx
        rep stosb

        // Paint the stack (nothing is on it yet) so that a build with
        // KEYVANE_DOS_STACK_REPORT can measure how deep it went.
        movw    $__stack_bottom, %di
        movw    $__stack_top, %cx
        subw    %di, %cx
        movb    $STACK_PAINT, %al
        rep stosb

        // Give back everything behind the image (ES = PSP segment), so that
        // the memory the program does not use stays free for DOS.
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
