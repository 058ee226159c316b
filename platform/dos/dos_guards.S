// The popup's handlers for INT 1Bh, 23h and 24h (platform/dos_guards.h),
// in our own segment. Both run on the caller's stack and save nothing:
// they change no register but AL and touch no memory.

        .code16
        .section .text.dosGuards, "ax"

// INT 1Bh (the BIOS's Ctrl+Break) and INT 23h (DOS's Ctrl+C): ignored.
// An IRET from INT 23h tells DOS to go on with the call it was in.
        .globl  ignoreBreakEntry
ignoreBreakEntry:
        iretw

// INT 24h: AL = 3, Fail, when AH bit 3 allows it; DOS then ends the call
// that met the critical error with the carry flag set (error 83). A Fail
// not allowed DOS takes as Abort, which ends the current process: during
// the popup the engine's own. So then AL = 0, Ignore, when AH bit 5 allows
// it, and Fail all the same when neither does: Retry could wait for ever
// on an empty drive, and Abort ends the engine for certain. The TESTs
// change the flags, which the IRET takes back from the caller's.
        .globl  failCriticalErrorEntry
failCriticalErrorEntry:
        movb    $3, %al
        testb   $0x08, %ah
        jnz     1f
        testb   $0x20, %ah
        jz      1f
        movb    $0, %al
1:      iretw

// The terminate address of runAtProcessExit: DOS has freed our block, made
// the parent current and come here with the parent's SS:SP, by an IRET
// with the flags of the parent's EXEC call. Everything is saved on that
// stack (42 bytes; DOS's own frame of the call stood there a moment ago),
// the action runs with interrupts off on our own stack top, as C++ code
// needs it (DS = ES = SS = our segment, ESP's upper half and the direction
// flag clear), INT 22h is set to the address the PSP held before, and the
// saved flags, registers and stack go back before the jump there.
        .section .text.exitPath, "ax"
        .globl  processExitEntry
processExitEntry:
        pushfw
        cli
        pushal
        pushw   %ds
        pushw   %es
        pushw   %fs
        pushw   %gs
        movw    %cs, %ax
        movw    %ax, %ds
        movl    %esp, exitCallerStack
        movw    %ss, exitCallerStack+4
        movw    %ax, %ss
        movl    $__stack_top, %esp
        movw    %ax, %es
        cld
        calll   *exitAction
        // DOS set INT 22h from our PSP: the address it held before goes
        // there too, so that no vector is left pointing into our block.
        movl    exitNext, %eax
        xorw    %bx, %bx
        movw    %bx, %ds
        movl    %eax, 4*0x22
        lssl    %cs:exitCallerStack, %esp
        popw    %gs
        popw    %fs
        popw    %es
        popw    %ds
        popal
        popfw
        ljmpw   *%cs:exitNext

        .section .bss.exitPath, "aw", @nobits
        .globl  exitAction
        .globl  exitNext
        .p2align 2
exitAction:
        .skip   4
exitNext:
        .skip   4
// ESP, then SS: what LSS reads.
exitCallerStack:
        .skip   6

        // No executable stack wanted; says so to ld, which warns otherwise.
        .section .note.GNU-stack, "", @progbits
