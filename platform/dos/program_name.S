// uint16_t platform::leadingProgramWords(uint16_t storeSegment, uint16_t header, uint16_t psp)
// platform::programNameSource, platform::currentProcessWord
//
// Runs inside the keyboard interrupt, once for a macro key: string
// instructions keep it short. Compiled C++ passes storeSegment in AX,
// header in DX and psp in CX (-mregparm=3) and expects EBX, ESI, EDI, EBP,
// DS and ES unchanged; DS = SS, our segment, as in all compiled code. Only
// 16-bit registers and addressing are used, so only their low halves are
// saved.
// First DS:BX is set to the running program's name; then each program
// event in front of the macro (ES:DI) is compared with it, the running
// name's letters in upper case. An environment's strings end with an empty
// one, then a count word (0: no path) and the program's fully qualified
// path, as DOS 3 and later write it: a DOS-made block always has the zeros
// the scans stop at.
        .code16

        .set    PROGRAM_EVENT, 0xF1
        .set    EVENT_COUNT, 3                  // in a macro's header
        .set    FIRST_EVENT, 5
        .set    NAME_LENGTH, 8
        .set    BLOCK_NAME, 8                   // in a memory control block
        .set    ENVIRONMENT, 0x2C               // in the PSP
        .set    FOREIGN_HIGH, 0x80              // foreignMacro, in DH

        .section .bss.programNames, "aw", @nobits
        .globl  _ZN8platform17programNameSourceE, _ZN8platform18currentProcessWordE
_ZN8platform18currentProcessWordE:
        .skip   4
_ZN8platform17programNameSourceE:
        .skip   1
noName:                                         // an empty name, where none is known
        .skip   1

        .section .text.leadingProgramWords, "ax"
        .globl  _ZN8platform19leadingProgramWordsEttt
_ZN8platform19leadingProgramWordsEttt:
        pushw   %si                             // 16-bit instructions only: the upper
        pushw   %di                             //   halves stay as they are
        pushw   %bx
        pushw   %ds
        pushw   %es
        cld
        movw    %ax, %es                        // ES:DI: the macro
        movw    %dx, %di
        movb    _ZN8platform17programNameSourceE, %al
        testw   %cx, %cx                        // no PSP given: the one DOS has current
        jnz     1f
        ldsw    _ZN8platform18currentProcessWordE, %si
        movw    (%si), %cx
1:      decb    %al
        js      none                            // source 0: nowhere known
        jnz     2f                              // source 2: the environment
        decw    %cx                             // source 1: the control block, the paragraph before the PSP
        movw    %cx, %ds
        movw    $BLOCK_NAME, %bx
        jmp     walk
2:      movw    %cx, %ds
        movw    ENVIRONMENT, %ds
        xorw    %si, %si
3:      lodsb                                   // to the zero that ends a string
        orb     %al, %al
        jnz     3b
        cmpb    $0, (%si)                       // an empty string behind it ends them
        jne     3b
        cmpw    $0, 1(%si)
        je      none
        addw    $3, %si
        movw    %si, %bx                        // the name follows the path's last backslash
4:      lodsb
        cmpb    $'\\', %al
        jne     5f
        movw    %si, %bx
5:      orb     %al, %al
        jnz     4b
        jmp     walk
none:   pushw   %ss
        popw    %ds
        movw    $noName, %bx

walk:   movw    %es:EVENT_COUNT(%di), %cx       // CX: event words left
        addw    $FIRST_EVENT, %di
        xorw    %dx, %dx                        // DX: words taken, with foreignMacro
7:      jcxz    done
        cmpb    $PROGRAM_EVENT, %es:1(%di)
        jne     done
        testw   %dx, %dx
        jnz     8f
        movb    $FOREIGN_HIGH, %dh              // some programs named: foreign until one is running
8:      pushw   %cx
        pushw   %di
        movzbw  %es:(%di), %cx                  // CX: the name's length, kept in AH
        movb    %cl, %ah
        incw    %di
        incw    %di
        movw    %bx, %si
        cmpw    $NAME_LENGTH, %cx
        ja      11f
        jcxz    11f
9:      lodsb
        cmpb    $'a', %al
        jb      10f
        cmpb    $'z', %al
        ja      10f
        subb    $'a'-'A', %al
10:     scasb
        jne     11f
        loop    9b
        cmpb    $NAME_LENGTH, %ah               // all 8 compared, or the running name ends here
        je      12f
        lodsb
        cmpb    $'.', %al
        je      12f
        cmpb    $' ', %al
        ja      11f
12:     andb    $~FOREIGN_HIGH & 0xFF, %dh      // one is running: not foreign
11:     popw    %di
        popw    %cx
        movzbw  %ah, %ax                        // the event's words: 1 + (length + 1) / 2,
        incw    %ax
        shrw    %ax
        incw    %ax
        cmpw    %cx, %ax                        //   no more than the macro has left
        jbe     13f
        movw    %cx, %ax
13:     addw    %ax, %dx
        subw    %ax, %cx
        shlw    %ax
        addw    %ax, %di
        jmp     7b
done:   movw    %dx, %ax
        popw    %es
        popw    %ds
        popw    %bx
        popw    %di
        popw    %si
        retl

        // No executable stack wanted; says so to ld, which warns otherwise.
        .section .note.GNU-stack, "", @progbits
