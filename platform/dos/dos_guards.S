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

        // No executable stack wanted; says so to ld, which warns otherwise.
        .section .note.GNU-stack, "", @progbits
