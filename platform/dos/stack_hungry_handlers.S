// Interrupt handlers that take much stack, for the end-to-end tests only
// (e2e/programs/stack_hog.cpp): they stand for the older resident programs
// and drivers that a real PC has below the engine, whose handlers run on
// whatever stack they are called on. Each one lowers SP by HUNGRY_BYTES,
// writes every byte of that room (a handler's locals), gives it back and
// jumps on to the handler installed before it, with every register, the
// flags and the stack as it found them. 10 bytes more go to the words it
// saves while it writes.

        .code16

        .set    HUNGRY_BYTES, 320
        .set    HUNGRY_FILL, 0x4848             // neither stack paint nor canary

// Every register it uses is saved first, the flags too: SUB, ADD and CLD
// change them.
.macro HUNGRY_HANDLER name, index
        .globl  \name
\name:
        pushfw
        pushw   %ax
        pushw   %cx
        pushw   %di
        pushw   %es
        subw    $HUNGRY_BYTES, %sp
        movw    %ss, %ax
        movw    %ax, %es
        movw    %sp, %di
        movw    $(HUNGRY_BYTES / 2), %cx
        movw    $HUNGRY_FILL, %ax
        cld
        rep stosw
        addw    $HUNGRY_BYTES, %sp
        popw    %es
        popw    %di
        popw    %cx
        popw    %ax
        popfw
        ljmpw   *%cs:hungryPrevious+\index*4
.endm

        .section .text.hungryHandlers, "ax"
HUNGRY_HANDLER hungryKeyboard, 0
HUNGRY_HANDLER hungryKeyboardService, 1
HUNGRY_HANDLER hungryTimerTick, 2
HUNGRY_HANDLER hungryDosIdle, 3

        .section .data.hungryHandlers, "aw"
        .balign 4
// The handler each vector held before ours (offset, segment), in the order
// above; the program fills them in before it sets the vectors.
        .globl  hungryPrevious
hungryPrevious:
        .long   0, 0, 0, 0

        // No executable stack wanted; says so to ld, which warns otherwise.
        .section .note.GNU-stack, "", @progbits
