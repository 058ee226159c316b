// Interrupt handlers that use the upper halves of EBX, ESI, EDI and EBP
// without saving them, for the end-to-end tests only (e2e/programs/
// upper_half_user.cpp): they stand for a video BIOS, a driver or a resident
// program written with 386 code, which as 16-bit code keeps only the low
// halves of what it is called with. Each one calls the handler installed
// before it as INT does, then sets those upper halves to HALF_FILL and
// returns with the flags that handler gave, interrupts enabled as DOS and
// the BIOS return.

        .code16

        .set    HALF_FILL, 0xA5C30000           // upper halves only: the low ones stay

.macro UPPER_HALF_HANDLER name, index
        .globl  \name
\name:
        pushfw
        lcallw  *%cs:upperHalfPrevious+\index*4
        pushw   %bx                             // MOV and PUSH/POP leave the flags alone
        movl    $HALF_FILL, %ebx
        popw    %bx
        pushw   %si
        movl    $HALF_FILL, %esi
        popw    %si
        pushw   %di
        movl    $HALF_FILL, %edi
        popw    %di
        pushw   %bp
        movl    $HALF_FILL, %ebp
        popw    %bp
        sti
        lretw   $2
.endm

        .section .text.upperHalfHandlers, "ax"
UPPER_HALF_HANDLER upperHalfVideo, 0
UPPER_HALF_HANDLER upperHalfKeyboardService, 1
UPPER_HALF_HANDLER upperHalfDos, 2

        .section .data.upperHalfHandlers, "aw"
        .balign 4
// The handler each vector held before ours (offset, segment), in the order
// above; the program fills them in before it sets the vectors.
        .globl  upperHalfPrevious
upperHalfPrevious:
        .long   0, 0, 0

        // No executable stack wanted; says so to ld, which warns otherwise.
        .section .note.GNU-stack, "", @progbits
