// void dosCallVector(uint32_t vector, platform::Registers* registers)
//
// Calls a far address the way INT calls a handler: FLAGS, CS and IP of the
// return point on the stack, interrupts off, registers loaded from the
// Registers frame (AX BX CX DX SI DI BP DS ES; the FLAGS field is an
// output, but for the one case below). When the handler returns (IRET, or RETF 2 as DOS does), every
// register it left, the flags included, is stored back into the frame.
//
// Compiled C++ passes the arguments in EAX and EDX (-mregparm=3). Saves
// EBX, ESI, EDI and EBP, which the C++ caller expects unchanged, and the
// frame's address, which the handler's registers overwrite. DS and ES are
// set back to our segment (SS, which every handler restores) afterwards,
// the upper half of ESP and the direction flag cleared.
// The field offsets follow platform::Registers in platform/machine.h.
//
// Inside an interrupt entry the call does not run on the entry's
// reservation: chainStack then holds the stack the entry interrupted (SS:SP
// at its IRET frame), and the call moves there, so that the BIOS, DOS and
// every handler installed before ours get the room they would have without
// us. That stack carries 12 bytes more than it would without us: our SS:ESP
// for the way back and the call's FLAGS, CS and IP. Those FLAGS carry the
// frame's interrupt flag, which a chained call copies from the entry's
// frame: the callee returns to the interrupt flag of the code the entry
// interrupted, as it would without us. The move is made with interrupts
// off, and the call comes back with them off: the reservation never takes
// an interrupt. Nesting stays reentrant: our SS:ESP lies on the
// stack we moved to, and an interrupt under the call sets a chain stack of
// its own below ours and gives this one back before it returns.
//
// Both functions here return with retw under their `.near` names, which
// the whole-program link calls (platform/dos/near_entries.h).
#include "platform/dos/near_entries.h"

        .code16

        .set    INTERRUPT_FLAG, 0x0200

// Interrupts off, DS = ours: SS:SP to the chain stack, with our SS:ESP
// pushed there for the way back (lssl (%esp) reads it). The upper half of
// ESP stays ours, that is clear.
//
// While the foreign code runs, nothing of ours lives below SP on the
// reservation: the room under it is lent to the entries that come in
// meanwhile (interruptPoolTop), and the floor goes back with the return
// (RECLAIM_LENT_ROOM). A slow keyboard driver that lets the next byte in
// before it returns nests one keyboard entry per byte of a chord; lent,
// each waiting level holds about 124 bytes (its saved registers and the
// frames down to this call) instead of its whole reservation. Only when SP
// lies on the innermost reservation, as it does inside an entry. Measuring
// builds keep each reservation whole: the marks and canaries there count
// the owner's bytes only.
.macro MOVE_TO_CHAIN_STACK
#ifndef KEYVANE_DOS_STACK_REPORT
        pushw   interruptPoolTop
        cmpw    interruptPoolTop, %sp
        jb      1001f
        cmpw    $interruptStackPoolEnd, %sp
        jae     1001f
        movw    %sp, interruptPoolTop
1001:
#endif
        movl    %esp, callerStack
        movw    %ss, callerStack+4
        lssw    chainStack, %sp
        pushw   callerStack+4
        pushl   callerStack
.endm

// Back on our stack, interrupts off: the lent room is ours again. Every
// entry that borrowed it has returned, since interrupts nest strictly.
.macro RECLAIM_LENT_ROOM
#ifndef KEYVANE_DOS_STACK_REPORT
        popw    %cs:interruptPoolTop
#endif
.endm

        .section .text.dosCallVector, "ax"
        .globl  dosCallVector.near
dosCallVector.near:
        pushl   %ebp
        pushl   %ebx
        pushl   %esi
        pushl   %edi
        pushw   %dx                     // the frame's address, for after the call

        // 0:0 is never an interrupted SS:SP: its IRET frame would lie on
        // the vectors of INT 0 and 1.
        cmpl    $0, chainStack
        jne     1f
        pushfw                          // what INT pushes: FLAGS,
        pushw   %cs                     //   CS
        pushw   $returned               //   and the return offset
        jmp     2f
1:      pushfw                          // the caller's FLAGS, for the INT frame there,
        cli
        popw    callFlags
        movw    %dx, %si                //   with the frame's interrupt flag
        movw    18(%si), %cx
        andw    $INTERRUPT_FLAG, %cx
        andw    $~INTERRUPT_FLAG, callFlags
        orw     %cx, callFlags
        MOVE_TO_CHAIN_STACK
        pushw   callFlags               // what INT pushes: FLAGS,
        pushw   %cs                     //   CS
        pushw   $returnedOnChainStack   //   and the return offset
2:      pushl   %eax                    // the target: LRET pops offset, then segment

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

// Back from the chain stack to ours with the results' flags, interrupts
// off from here to the C++ caller. DS is still the handler's: the scratch
// word goes through CS, which is our segment (tiny model).
returnedOnChainStack:
        pushfw
        cli
        movzwl  %sp, %esp               // (%esp) below must address SS:SP
        popw    %cs:callFlags
        lssl    (%esp), %esp            // our stack, as MOVE_TO_CHAIN_STACK left it
        RECLAIM_LENT_ROOM
        pushw   %cs:callFlags
        jmp     1f

returned:
        pushfw                          // the handler's results, flags first
1:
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
        retw
FOUR_BYTE_ENTRY dosCallVector

// void dosWaitOnChainStack()
//
// sti; hlt on the chain stack, for an interrupt entry's handler that waits
// for the next interrupt (a blocking key read): whatever comes in meanwhile
// lands on the stack the entry interrupted, as it would in the BIOS's own
// wait, and not on the reservation. Comes back with interrupts off.
        .globl  dosWaitOnChainStack.near
dosWaitOnChainStack.near:
        cli
        MOVE_TO_CHAIN_STACK
        sti                             // takes effect after HLT starts: no wake-up is lost
        hlt
        cli
        movzwl  %sp, %esp
        lssl    (%esp), %esp
        RECLAIM_LENT_ROOM
        retw
FOUR_BYTE_ENTRY dosWaitOnChainStack

        .section .data.chainStack, "aw"
        .balign 4
        // Where calls to foreign code run while an interrupt entry is
        // active (offset, segment); 0:0 when they run on the caller's own
        // stack. The entries set and restore it; the popup clears it while
        // it runs on a stack of ours that keeps room for them.
        .globl  chainStack
chainStack:
        .word   0, 0
        // Scratch words, used only while interrupts are disabled.
callerStack:                            // ESP, SS: the LSS layout
        .long   0
        .word   0
        .balign 2
callFlags:
        .word   0
        // The top of the free room of the entries' stack pool
        // (interrupt_entries.S): every active entry owns the bytes above
        // it. A program without the entries has no pool, and its chainStack
        // stays 0:0, so nothing here reads the word there.
        .weak   interruptStackPoolEnd
        .globl  interruptPoolTop
interruptPoolTop:
        .word   interruptStackPoolEnd

        // No executable stack wanted; says so to ld, which warns otherwise.
        .section .note.GNU-stack, "", @progbits
