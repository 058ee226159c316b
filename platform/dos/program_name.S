// uint16_t platform::leadingProgramWords(uint16_t storeSegment, uint16_t header, uint16_t psp)
// uint8_t platform::programNameSource
//
// Runs inside the keyboard interrupt, once for a macro key: string
// instructions keep it short. Compiled C++ passes storeSegment in AX,
// header in DX and psp in CX (-mregparm=3) and expects EBX, ESI, EDI, EBP,
// DS and ES unchanged; ES = DS = SS, our segment, as in all compiled code.
// The running program's name is first copied, upper case and padded with
// zeros, into 8 bytes on our stack; then the macro's program events are
// compared with it (the store in DS, the name in ES). An environment's
// strings end with an empty one, then a count word (0: no path) and the
// path; its scans stop after 32 KiB, the most an environment holds.
        .code16

        .set    PROGRAM_EVENT, 0xF1
        .set    EVENT_COUNT, 3                  // in a macro's header
        .set    FIRST_EVENT, 5
        .set    NAME_LENGTH, 8
        .set    BLOCK_NAME, 8                   // in a memory control block
        .set    ENVIRONMENT, 0x2C               // in the PSP
        .set    ENVIRONMENT_LIMIT, 0x8000
        .set    FOREIGN_HIGH, 0x80              // foreignMacro, in DH

        .section .bss.programNameSource, "aw", @nobits
        .globl  _ZN8platform17programNameSourceE
_ZN8platform17programNameSourceE:
        .skip   1

        .section .text.leadingProgramWords, "ax"
        .globl  _ZN8platform19leadingProgramWordsEttt
_ZN8platform19leadingProgramWordsEttt:
        pushl   %esi
        pushl   %edi
        pushl   %ebx
        pushw   %ds
        cld
        subw    $NAME_LENGTH, %sp
        movw    %sp, %di                        // ES:DI: the name on our stack
        pushw   %ax                             // the store and the header, for the walk
        pushw   %dx
        movw    %cx, %ax                        // AX: the PSP
        movzbw  _ZN8platform17programNameSourceE, %cx
        movw    $NAME_LENGTH, %dx               // the bytes still to write
        jcxz    none
        loop    1f                              // source 2: the environment
        decw    %ax                             // source 1: the control block, the paragraph before the PSP
        movw    %ax, %ds
        movw    $BLOCK_NAME, %si
        jmp     copy
1:      movw    %ax, %ds
        movw    ENVIRONMENT, %ds
        xorw    %si, %si
        movw    $ENVIRONMENT_LIMIT, %cx
2:      lodsb                                   // to the zero that ends a string
        orb     %al, %al
        loopnz  2b
        jcxz    none
        cmpb    $0, (%si)                       // an empty string behind it ends them
        jne     2b
        cmpw    $0, 1(%si)
        je      none
        addw    $3, %si
        movw    %si, %bx                        // the name follows the last \, / or :
3:      lodsb
        cmpb    $'\\', %al
        je      4f
        cmpb    $'/', %al
        je      4f
        cmpb    $':', %al
        jne     5f
4:      movw    %si, %bx
5:      orb     %al, %al
        loopnz  3b
        movw    %bx, %si
copy:   lodsb
        cmpb    $'.', %al
        je      none
        cmpb    $' ', %al
        jbe     none
        cmpb    $'a', %al
        jb      6f
        cmpb    $'z', %al
        ja      6f
        subb    $'a'-'A', %al
6:      stosb
        decw    %dx
        jnz     copy
none:   movw    %dx, %cx                        // zeros behind a shorter name
        xorb    %al, %al
        rep stosb

        popw    %si
        popw    %ds                             // DS:SI: the macro's header
        movw    EVENT_COUNT(%si), %cx           // CX: event words left
        addw    $FIRST_EVENT, %si
        movw    %sp, %bx                        // ES:BX: the running program's name
        xorw    %dx, %dx                        // DX: words taken, with foreignMacro
7:      jcxz    done
        cmpb    $PROGRAM_EVENT, 1(%si)
        jne     done
        testw   %dx, %dx
        jnz     8f
        movb    $FOREIGN_HIGH, %dh              // some programs named: foreign until one is running
8:      movzbw  (%si), %ax                      // AX: the name's length
        pushw   %cx
        pushw   %si
        incw    %si
        incw    %si
        movw    %bx, %di
        movw    %ax, %cx
        // No name known leaves zeros, which no stored name begins with. A
        // length of 0 compares nothing and keeps the flags of the test
        // before it: not equal, no match.
        cmpw    $NAME_LENGTH, %cx
        ja      9f
        repe cmpsb
        jne     9f
        cmpw    $NAME_LENGTH, %ax
        je      10f
        cmpb    $0, %es:(%di)                   // the running name ends there too
        jne     9f
10:     andb    $0x7F, %dh                      // one is running: not foreign
9:      popw    %si
        popw    %cx
        incw    %ax                             // the event's words: 1 + (length + 1) / 2,
        shrw    %ax
        incw    %ax
        cmpw    %cx, %ax                        //   no more than the macro has left
        jbe     11f
        movw    %cx, %ax
11:     addw    %ax, %dx
        subw    %ax, %cx
        shlw    %ax
        addw    %ax, %si
        jmp     7b
done:   movw    %dx, %ax
        addw    $NAME_LENGTH, %sp
        popw    %ds
        popl    %ebx
        popl    %edi
        popl    %esi
        retl

        // No executable stack wanted; says so to ld, which warns otherwise.
        .section .note.GNU-stack, "", @progbits
