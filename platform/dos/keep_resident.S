// void dosMoveDownAndKeep(uint16_t target, uint16_t source, uint16_t paragraphs,
//                         uint16_t* segmentWord, uint16_t keepParagraphs)
//
// The last steps of a resident program whose store lies behind its image:
// moves the paragraphs from source down to target (lowest address first,
// so the two may overlap), writes target into *segmentWord, and ends with
// the keep call (INT 21h 31h, exit code 0) for keepParagraphs. Interrupts
// are off from before the move until the segment word is written, so no
// handler sees the store half moved or at its old place afterwards.
//
// Resident code on purpose: the move overwrites the start-up part, where
// the caller runs; nothing here returns to it. At most 1000h paragraphs
// (64 KiB, the largest store): one REP MOVSW of 8000h words, which SI and
// DI cover without wrapping.
//
// Compiled C++ passes target, source and paragraphs in EAX, EDX and ECX
// (-mregparm=3), segmentWord and keepParagraphs on the stack behind the
// 32-bit return address. Saves nothing: it does not return. DS is our
// segment again before the segment word is written and DOS is called.

        .code16
        .section .text.dosMoveDownAndKeep, "ax"
        .globl  dosMoveDownAndKeep
dosMoveDownAndKeep:
        movl    %esp, %ebp
        movw    4(%bp), %bx             // segmentWord
        movw    8(%bp), %bp             // keepParagraphs
        shlw    $3, %cx                 // words
        cli
        pushw   %ds
        movw    %ax, %es
        movw    %dx, %ds
        xorw    %si, %si
        xorw    %di, %di
        rep movsw
        popw    %ds
        movw    %ax, (%bx)
        pushw   %ds
        popw    %es
        sti
        movw    %bp, %dx
        movw    $0x3100, %ax
        int     $0x21
1:      hlt                             // DOS does not come back
        jmp     1b

        // No executable stack wanted; says so to ld, which warns otherwise.
        .section .note.GNU-stack, "", @progbits
