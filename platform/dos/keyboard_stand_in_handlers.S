// INT 09h handlers that stand for other people's keyboard programs, for
// the end-to-end tests only (e2e/programs/keyboard_hook.cpp). Hooked before
// or after the engine, they do to the handlers around them what such
// programs do on real PCs.

        .code16

        .set    BIOS_DATA, 0x40
        .set    TICK_COUNT, 0x6C
        .set    BUFFER_HEAD, 0x1A
        .set    BUFFER_TAIL, 0x1C
        .set    BUFFER_START, 0x80
        .set    BUFFER_END, 0x82

        .section .text.keyboardStandIns, "ax"

// A keyboard driver that takes its time (a layout driver, a slow AT BIOS, a
// busy resident program): it enables interrupts and waits standInTicks
// timer ticks before it chains on with PUSHF and a far call, so the flags
// it pushes carry the interrupt flag set. Keys typed meanwhile wait in the
// keyboard controller, since the keyboard's interrupt is still in service;
// they come in at the first IRET that enables interrupts once the BIOS has
// acknowledged it. Saves AX, BX and ES, which it uses for the wait; SUB
// changes only the arithmetic flags, which IRET gives back.
        .globl  slowKeyboard
slowKeyboard:
        sti
        pushw   %ax
        pushw   %bx
        pushw   %es
        movw    $BIOS_DATA, %ax
        movw    %ax, %es
        movw    %es:TICK_COUNT, %ax
        addw    %cs:standInTicks, %ax
1:      movw    %es:TICK_COUNT, %bx
        subw    %ax, %bx                // below the target while negative,
        js      1b                      //   also across a wrap of the count
        popw    %es
        popw    %bx
        popw    %ax
        pushfw
        lcallw  *%cs:standInPrevious
        iret

// A hot-key program or screen saver that reads its key out of the buffer
// (through the head, as INT 16h does) right after the BIOS stored it. It
// chains first, with the flags the interrupt left (interrupts off), then
// takes the word at the head when it is standInEaten. Saves AX, BX and DS;
// the flags it changes are the arithmetic ones, which IRET gives back.
        .globl  keyEater
keyEater:
        pushfw
        lcallw  *%cs:standInPrevious
        pushw   %ax
        pushw   %bx
        pushw   %ds
        movw    $BIOS_DATA, %ax
        movw    %ax, %ds
        movw    BUFFER_HEAD, %bx
        cmpw    BUFFER_TAIL, %bx
        je      1f
        movw    (%bx), %ax
        cmpw    %cs:standInEaten, %ax
        jne     1f
        addw    $2, %bx
        cmpw    BUFFER_END, %bx
        jb      2f
        movw    BUFFER_START, %bx
2:      movw    %bx, BUFFER_HEAD
1:      popw    %ds
        popw    %bx
        popw    %ax
        iret

// A stop watch around the handlers installed before it (the engine and the
// BIOS), for the benchmark of the keyboard interrupt's time with interrupts
// off: it reads the timer's counter 0 (which the program has set to count
// down once a tick, mode 2) before and after the call, with interrupts off
// all along (it pushes the flags the interrupt left), and keeps the most
// counts one interrupt took: right while that is under a tick, since the
// counter starts again at every tick. Saves AX and DX; IRET gives back the
// flags.
        .set    TIMER_CONTROL, 0x43
        .set    TIMER_COUNTER0, 0x40
        .set    LATCH_COUNTER0, 0x00

// AX = counter 0, latched (low byte first).
.macro READ_COUNTER0
        movb    $LATCH_COUNTER0, %al
        outb    %al, $TIMER_CONTROL
        inb     $TIMER_COUNTER0, %al
        movb    %al, %ah
        inb     $TIMER_COUNTER0, %al
        xchgb   %al, %ah
.endm

        .globl  timedKeyboard
timedKeyboard:
        pushw   %ax
        pushw   %dx
        READ_COUNTER0
        movw    %ax, %cs:timedStart
        pushfw
        lcallw  *%cs:standInPrevious
        READ_COUNTER0
        movw    %cs:timedStart, %dx
        subw    %ax, %dx                // it counts down
        incw    %cs:timedCount
        cmpw    %cs:timedMost, %dx
        jbe     1f
        movw    %dx, %cs:timedMost
1:      popw    %dx
        popw    %ax
        iret

        .section .data.keyboardStandIns, "aw"
        .balign 4
// The handler INT 09h held before ours (offset, segment); the program
// fills it in, with the two settings, before it sets the vector.
        .globl  standInPrevious, standInTicks, standInEaten, timedCount, timedMost
standInPrevious:
        .long   0
standInTicks:
        .word   0
standInEaten:
        .word   0
timedStart:
        .word   0
// The stop watch's figures: interrupts timed, the most counts one took.
timedCount:
        .word   0
timedMost:
        .word   0

        // No executable stack wanted; says so to ld, which warns otherwise.
        .section .note.GNU-stack, "", @progbits
