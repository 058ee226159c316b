// bool platform::dosCall(uint16_t ax)
//
// INT 21h with AX from the argument (EAX, -mregparm=3) and BX CX DX DS ES
// from platform::dosCallRegisters;
// AX BX CX DX DI ES as DOS left them go back there, and the result is the
// carry flag turned into success (AL 1 when clear).
//
// Saves BX, SI, DI and BP, which the C++ caller expects unchanged and
// some DOS functions (59h) do not keep; DOS leaves the upper halves alone. DS comes back from SS, our segment
// wherever the engine calls DOS; ES is set equal to it for C++ code. The
// upper half of ESP and the direction flag are cleared, in case a program
// hooked on INT 21h left them set.
// The field offsets follow platform::DosCallRegisters in platform/machine.h.

        .code16
        .set    block, _ZN8platform16dosCallRegistersE

        .section .text._ZN8platform7dosCallEt, "ax"
        .globl  _ZN8platform7dosCallEt
_ZN8platform7dosCallEt:
        pushw   %bp
        pushw   %bx
        pushw   %si
        pushw   %di
        movw    block+2, %bx
        movw    block+4, %cx
        movw    block+6, %dx
        movw    block+10, %es
        movw    block+8, %ds            // last: the block is addressed through DS
        int     $0x21
        pushw   %ss
        popw    %ds
        movw    %ax, block+0
        movw    %bx, block+2
        movw    %cx, block+4
        movw    %dx, block+6
        movw    %es, block+10
        movw    %di, block+12
        pushw   %ds
        popw    %es
        movzwl  %sp, %esp
        cld
        setnc   %al                     // no instruction since INT has changed the carry
        popw    %di
        popw    %si
        popw    %bx
        popw    %bp
        retl

// uint32_t platform::callKeyboardService(uint16_t ax)
//
// INT 16h with AX from the argument; FLAGS:AX as the service left them
// come back in EAX. Keeps BX, SI, DI and BP, DS and ES (our segment, from
// SS) whatever a handler before the BIOS does with them, and clears the
// upper half of ESP and the direction flag as dosCall does.
        .section .text._ZN8platform19callKeyboardServiceEt, "ax"
        .globl  _ZN8platform19callKeyboardServiceEt
_ZN8platform19callKeyboardServiceEt:
        pushw   %bp
        pushw   %bx
        pushw   %si
        pushw   %di
        int     $0x16
        pushfw
        pushw   %ax                     // FLAGS above AX: one 32-bit pop takes both
        popl    %eax
        pushw   %ss
        popw    %ds
        pushw   %ss
        popw    %es
        movzwl  %sp, %esp
        cld
        popw    %di
        popw    %si
        popw    %bx
        popw    %bp
        retl

        .section .bss._ZN8platform16dosCallRegistersE, "aw", @nobits
        .globl  _ZN8platform16dosCallRegistersE
        .p2align 1
_ZN8platform16dosCallRegistersE:
        .skip   14

        // No executable stack wanted; says so to ld, which warns otherwise.
        .section .note.GNU-stack, "", @progbits
