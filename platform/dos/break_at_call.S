// An INT 21h handler for the end-to-end tests only (e2e/programs/
// break_at_call.cpp): it stands for a user who presses Ctrl+Break just as
// a program makes a given DOS call. At the breakCountdown-th call with AH =
// breakFunction it sets the BIOS's Ctrl+Break flag (0040:0071h bit 7), as
// the BIOS's INT 09h does, and passes every call on unchanged; a DOS that
// checks the flag at its calls then takes the break in that very call.
// It saves DS around its one write; the flags it changes are the
// handler's own (the caller's stand in the interrupt's frame).

        .code16
        .section .text.breakAtCall, "ax"

        .set    BIOS_DATA, 0x40
        .set    BREAK_FLAG, 0x71

        .globl  breakAtCall
breakAtCall:
        cmpb    %cs:breakFunction, %ah
        jne     1f
        cmpw    $0, %cs:breakCountdown
        je      1f
        decw    %cs:breakCountdown
        jnz     1f
        pushw   %ds
        pushw   $BIOS_DATA
        popw    %ds
        orb     $0x80, BREAK_FLAG
        popw    %ds
1:      ljmpw   *%cs:breakPrevious

        .section .bss.breakAtCall, "aw", @nobits
        .globl  breakFunction
        .globl  breakCountdown
        .globl  breakPrevious
        .p2align 2
breakPrevious:
        .skip   4
breakCountdown:
        .skip   2
breakFunction:
        .skip   1

        // No executable stack wanted; says so to ld, which warns otherwise.
        .section .note.GNU-stack, "", @progbits
