// uint16_t platform::takeKeyboardBuffer(uint16_t* keys, uint16_t count, bool refill)
//
// The popup's opening and closing, with interrupts off: string
// instructions keep it short (compiled code spends some 20 bytes on every
// far access and every step to the next slot). Compiled C++ passes the
// arguments in AX, DX and CX (-mregparm=3) and expects EBX, ESI, EDI, EBP,
// DS and ES unchanged; DS = ES = SS, our segment. Only 16-bit registers
// and addressing are used, so only their low halves are saved. Two
// entries, as for the stubs in dos_call_block.S.
        .code16

        .set    BIOS_DATA, 0x40
        .set    HEAD, 0x1A
        .set    TAIL, 0x1C
        .set    BREAK_FLAG, 0x71                // bit 7: Ctrl+Break was pressed
        .set    FIRST_SLOT, 0x80
        .set    SLOTS_END, 0x82
        .set    ROOM, 15                        // keyboardBufferRoom

        .section .text.keyboardBuffer, "ax"

        .globl  _ZN8platform18takeKeyboardBufferEPttb.near
_ZN8platform18takeKeyboardBufferEPttb.near:
        pushw   %si
        pushw   %di
        pushw   %ds
        pushw   %es
        cld
        xchgw   %ax, %dx                        // DX: the first key, where a refill starts
        movw    %ax, %di
        addw    %di, %di
        addw    %dx, %di                        // ES:DI: behind the keys already there
        pushw   %cx                             // CL: refill
        movw    $ROOM, %cx
        subw    %ax, %cx                        // CX: room left
        movw    $BIOS_DATA, %ax
        movw    %ax, %ds
        movw    HEAD, %si
        testb   $0x80, BREAK_FLAG               // a pending Ctrl+Break's word at the
        jz      1f                              //   head is dropped
        cmpw    TAIL, %si
        je      1f
        cmpw    $0, (%si)
        jne     1f
        lodsw
        jmp     3f
1:      cmpw    TAIL, %si                       // the buffer is empty
        je      2f
        jcxz    2f                              // the array is full
        lodsw
        stosw
        decw    %cx
3:      cmpw    SLOTS_END, %si                  // past the last slot: the first
        jb      1b
        movw    FIRST_SLOT, %si
        jmp     1b
2:      movw    %si, HEAD
        movw    %di, %cx
        subw    %dx, %cx
        shrw    %cx                             // CX: the count in all
        popw    %ax
        pushw   %cx
        testb   %al, %al
        jz      4f
        pushw   %ds                             // ES: the BIOS's data, DS: ours
        popw    %es
        pushw   %ss
        popw    %ds
        movw    %dx, %si
        movw    %es:FIRST_SLOT, %di
        movw    %di, %es:HEAD
        movw    %es:SLOTS_END, %ax              // a buffer made smaller than the
        subw    %di, %ax                        //   BIOS's holds fewer: one slot
        shrw    %ax                             //   stays free
        decw    %ax
        cmpw    %ax, %cx
        jbe     3f
        xchgw   %ax, %cx
3:      rep movsw
        movw    %di, %es:TAIL
        movb    $0, %es:BREAK_FLAG              // bit 7 is all the byte holds
4:      popw    %ax
        popw    %es
        popw    %ds
        popw    %di
        popw    %si
        retw

// The 4-byte entry for the programs built file by file, in a section of
// its own: the whole-program link calls the one above (callw, through
// tools/narrow_calls.py) and drops this one.
        .section .text._ZN8platform18takeKeyboardBufferEPttb, "ax"
        .globl  _ZN8platform18takeKeyboardBufferEPttb
_ZN8platform18takeKeyboardBufferEPttb:
        callw   _ZN8platform18takeKeyboardBufferEPttb.near
        retl

        // No executable stack wanted; says so to ld, which warns otherwise.
        .section .note.GNU-stack, "", @progbits
