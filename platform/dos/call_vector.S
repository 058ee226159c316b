// void dosCallVector(uint32_t vector, platform::Registers* registers)
//
// Calls a far address the way INT calls a handler: FLAGS, CS and IP of the
// return point on the stack, interrupts off, registers loaded from the
// Registers frame (AX BX CX DX SI DI BP DS ES; the FLAGS field is only an
// output). When the handler returns (IRET, or RETF 2 as DOS does), every
// register it left, the flags included, is stored back into the frame.
//
// Compiled C++ passes the arguments in EAX and EDX (-mregparm=3). Saves
// EBX, ESI, EDI and EBP, which the C++ caller expects unchanged, and the
// frame's address, which the handler's registers overwrite. DS and ES are
// set back to our segment (SS, which every handler restores) afterwards,
// the upper half of ESP and the direction flag cleared.
// The field offsets follow platform::Registers in platform/machine.h.

        .code16
        .section .text.dosCallVector, "ax"
        .globl  dosCallVector
dosCallVector:
        pushl   %ebp
        pushl   %ebx
        pushl   %esi
        pushl   %edi
        pushw   %dx                     // the frame's address, for after the call

        pushfw                          // what INT pushes: FLAGS,
        pushw   %cs                     //   CS
        pushw   $returned               //   and the return offset
        pushl   %eax                    // the target: LRET pops offset, then segment

        movw    %dx, %si
        movw    0(%si), %ax
        movw    2(%si), %bx
        movw    4(%si), %cx
        movw    6(%si), %dx
        movw    10(%si), %di
        movw    12(%si), %bp
        movw    16(%si), %es
        pushw   14(%si)                 // DS last: the frame is addressed through it
        movw    8(%si), %si
        popw    %ds
        cli                             // as INT: the handler starts with interrupts off
        lretw                           // "jump" to the handler

returned:
        pushfw                          // the handler's results, flags first
        // Foreign code may leave the upper half of ESP set (DOS gives back
        // only SP after EXEC, whatever the child left above it) and the
        // direction flag set; the C++ code we return to addresses the stack
        // through ESP and counts string instructions upward.
        movzwl  %sp, %esp
        cld
        pushw   %bp
        pushw   %si
        pushw   %ds
        movw    %sp, %bp                // +0 DS, +2 SI, +4 BP, +6 FLAGS, +8 frame address
        movw    8(%bp), %si             // SS:BP: SS is our segment again
        pushw   %ss
        popw    %ds
        movw    %ax, 0(%si)
        movw    %bx, 2(%si)
        movw    %cx, 4(%si)
        movw    %dx, 6(%si)
        movw    %di, 10(%si)
        movw    %es, 16(%si)
        popw    14(%si)                 // DS
        popw    8(%si)                  // SI
        popw    12(%si)                 // BP
        popw    18(%si)                 // FLAGS
        popw    %dx                     // the frame's address: done with it
        pushw   %ds
        popw    %es                     // C++ code needs ES = DS

        popl    %edi
        popl    %esi
        popl    %ebx
        popl    %ebp
        retl

        // No executable stack wanted; says so to ld, which warns otherwise.
        .section .note.GNU-stack, "", @progbits
