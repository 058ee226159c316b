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

// INT 24h: AL = 3, Fail. DOS then ends the call that met the critical
// error with the carry flag set (error 83).
        .globl  failCriticalErrorEntry
failCriticalErrorEntry:
        movb    $3, %al
        iretw

        // No executable stack wanted; says so to ld, which warns otherwise.
        .section .note.GNU-stack, "", @progbits
