// bool platform::dosCall(uint16_t ax)
//
// INT 21h with AX from the argument (EAX, -mregparm=3) and BX CX DX DS ES
// from platform::dosCallRegisters; AX BX CX DX DI ES as DOS left them go
// back there, and the result is the carry flag turned into success (AL 1
// when clear).
//
// Saves EBX, ESI, EDI and EBP, which the C++ caller expects unchanged:
// some DOS functions (59h) do not keep the low halves, and a handler hooked
// on the interrupt, or a BIOS written with 386 code (video BIOSes are), may
// use the upper halves without saving them, as 16-bit code is entitled to.
// DS and ES come back from SS, our segment wherever the engine calls DOS. The
// upper half of ESP and the direction flag are cleared, in case a program
// hooked on INT 21h left them set.
// The field offsets follow platform::DosCallRegisters in platform/machine.h.
//
// Each stub has two entries. The one under the C++ name (`calll`, `retl`)
// serves the programs built file by file; the whole-program link calls the
// one named with `.near` behind it (`callw`, `retw`: tools/narrow_calls.py
// rewrites the calls), 3 bytes less at each of the engine's calls of these
// three. The link drops a C++-name entry that nothing calls.

#include "platform/dos/near_entries.h"

        .code16
        // One section: dosCall and the video stub end in the keyboard stub's tail.
        .section .text.platformServiceCalls, "ax"

        .globl  _ZN8platform7dosCallEt.near
_ZN8platform7dosCallEt.near:
        pushl   %ebp
        pushl   %ebx
        pushl   %esi
        pushl   %edi
        movw    $_ZN8platform16dosCallRegistersE, %si
        movw    2(%si), %bx
        movw    4(%si), %cx
        movw    6(%si), %dx
        movw    10(%si), %es
        movw    8(%si), %ds             // last: the block is addressed through DS
        int     $0x21
        pushw   %ss
        popw    %ds
        movw    $_ZN8platform16dosCallRegistersE, %si   // 59h does not keep SI
        movw    %ax, 0(%si)
        movw    %bx, 2(%si)
        movw    %cx, 4(%si)
        movw    %dx, 6(%si)
        movw    %es, 10(%si)
        movw    %di, 12(%si)
        setnc   %al                     // no instruction since INT has changed the carry
        jmp     afterService

// uint32_t platform::callVideoService(uint16_t ax, uint16_t bx)
//
// INT 10h with AX and BX from the arguments (EAX, EDX); DX:AX as the BIOS
// left them come back in EAX. Kept and restored as for dosCall.
        .globl  _ZN8platform16callVideoServiceEtt.near
_ZN8platform16callVideoServiceEtt.near:
        pushl   %ebp
        pushl   %ebx
        pushl   %esi
        pushl   %edi
        movw    %dx, %bx
        int     $0x10
        pushw   %dx
        pushw   %ax                     // DX above AX: one 32-bit pop takes both
        popl    %eax
        jmp     afterService

// uint32_t platform::callKeyboardService(uint16_t ax)
//
// INT 16h with AX from the argument; FLAGS:AX as the service left them
// come back in EAX. The same registers kept and restored as for dosCall,
// whatever a handler before the BIOS does with them.
        .globl  _ZN8platform19callKeyboardServiceEt.near
_ZN8platform19callKeyboardServiceEt.near:
        pushl   %ebp
        pushl   %ebx
        pushl   %esi
        pushl   %edi
        int     $0x16
        pushfw
        pushw   %ax                     // FLAGS above AX: one 32-bit pop takes both
        popl    %eax
afterService:
        pushw   %ss
        popw    %ds
        pushw   %ss
        popw    %es
        movzwl  %sp, %esp
        cld
        popl    %edi
        popl    %esi
        popl    %ebx
        popl    %ebp
        retw

FOUR_BYTE_ENTRY _ZN8platform7dosCallEt
FOUR_BYTE_ENTRY _ZN8platform16callVideoServiceEtt
FOUR_BYTE_ENTRY _ZN8platform19callKeyboardServiceEt

        .section .bss._ZN8platform16dosCallRegistersE, "aw", @nobits
        .globl  _ZN8platform16dosCallRegistersE
        .p2align 1
_ZN8platform16dosCallRegistersE:
        .skip   14

        // No executable stack wanted; says so to ld, which warns otherwise.
        .section .note.GNU-stack, "", @progbits
