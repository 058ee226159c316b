// The engine's interrupt entries: INT 09h, 13h, 16h, 1Ch, 28h and 2Fh.
//
// An interrupt can come while anything runs: a program with its own stack
// and segments, DOS on its internal stack, the BIOS, another resident
// program, or our own code. C++ code needs DS = ES = SS = our segment, the
// upper half of ESP clear and the direction flag clear, and it may change
// EAX, ECX, EDX and the upper halves of every 32-bit register of a 386
// program. So each entry
//   1. disables interrupts, saves the interrupted SS:ESP, EAX and EBX in
//      scratch words (nothing else can run until step 2 is done);
//   2. takes a reservation from the stack pool (interrupt_stacks.h) below
//      the reservations of the entries it interrupted, and moves onto it;
//      when the pool has no room left it passes the interrupt on, untouched,
//      to the handler that was installed before ours;
//   3. saves every 32-bit general register and DS, ES, FS, GS there, builds
//      the platform::Registers frame (AX BX CX DX SI DI BP DS ES FLAGS, the
//      order of platform/machine.h) and calls the C++ handler with its
//      address;
//   4. copies what the handler left in the frame into the low halves of
//      the saved registers (the upper halves stay as they were) and into the
//      FLAGS of the interrupted code's IRET frame, gives the reservation
//      back and returns with IRET on the interrupted stack.
// The INT 13h entry is the exception: it only counts, on the caller's stack
// (diskEntry, below). And the INT 16h handler may leave a call to the
// previous handler untouched, which the entry then jumps to.
//
// Every entry moves to a reservation of its own, also when it arrives on a
// stack of ours (in the popup), and records the stack it arrived on as the
// chain stack: what its handler calls (the previous handler, the BIOS)
// and its idle wait run there (call_vector.S), with interrupts enabled
// only there, so each reservation only needs room for our own code.
//
// Reservation layout, from its top down: the interrupted SS and ESP, the
// chain stack it replaced, the entry index, EAX EBX ECX EDX ESI EDI EBP,
// DS ES FS GS (ENTRY_SAVED_BYTES
// in all, offsets SAVED_* below), then the frame and the return address of
// the call into C++.

#include "platform/dos/interrupt_stacks.h"
#include "platform/dos/stack_paint.h"

        .code16

// Offsets of the saved words from SP once they are all pushed.
        .set    SAVED_GS, 0
        .set    SAVED_FS, 2
        .set    SAVED_ES, 4
        .set    SAVED_DS, 6
        .set    SAVED_EBP, 8
        .set    SAVED_EDI, 12
        .set    SAVED_ESI, 16
        .set    SAVED_EDX, 20
        .set    SAVED_ECX, 24
        .set    SAVED_EBX, 28
        .set    SAVED_EAX, 32
        .set    SAVED_INDEX, 36
        .set    SAVED_CHAIN, 38
        .set    SAVED_ESP, 42
        .set    SAVED_SS, 46
        .if     SAVED_SS + 2 - ENTRY_SAVED_BYTES
        .error  "ENTRY_SAVED_BYTES does not match the saved words"
        .endif
// EAX down to EBP: the saves whose low words the frame's first seven hold,
// 4 bytes apart; ES and DS below them, 2 bytes apart.
        .set    SAVED_32_BIT_REGISTERS, 7
        .if     (SAVED_EAX - SAVED_EBP - 4 * (SAVED_32_BIT_REGISTERS - 1)) || (SAVED_EBP - 4 - SAVED_ES) || (SAVED_DS - SAVED_ES - 2)
        .error  "the loops over the saved words do not match their layout"
        .endif
// Offsets of the platform::Registers fields (platform/machine.h).
        .set    FRAME_AX, 0
        .set    FRAME_BX, 2
        .set    FRAME_CX, 4
        .set    FRAME_DX, 6
        .set    FRAME_SI, 8
        .set    FRAME_DI, 10
        .set    FRAME_BP, 12
        .set    FRAME_DS, 14
        .set    FRAME_ES, 16
        .set    FRAME_FLAGS, 18
        .if     (FRAME_DS - 2 * SAVED_32_BIT_REGISTERS) || (FRAME_ES - FRAME_DS - 2) || (FRAME_FLAGS - FRAME_ES - 2)
        .error  "the frame's order does not match the loops over it"
        .endif
// FLAGS in the IRET frame (IP, CS, FLAGS) on the interrupted stack.
        .set    IRET_FLAGS, 4

// --- the pool and the scratch words -----------------------------------------

        .section .bss.interruptStackPool, "aw", @nobits
        .balign 4
        .globl  interruptStackPool, interruptStackPoolEnd
interruptStackPool:
        .skip   INTERRUPT_STACK_POOL_BYTES
interruptStackPoolEnd:

        .section .data.interruptEntries, "aw"
        // interruptPoolTop, the top of the free room (every active entry
        // owns the bytes above it), lives in call_vector.S, which lends the
        // room under a chained call.
        .balign 4
        // Where the outermost active entry came from (offset, segment): the
        // popup must not run over that code's frames when they lie on the
        // stack it switches to.
        .globl  interruptedProgramStack
interruptedProgramStack:
        .word   0, 0
        // The stub's scratch words, used only while interrupts are disabled
        // between the entry and the saves on the reservation.
arrivalStack:                           // ESP, SS: the LSS layout
        .long   0
        .word   0
        .balign 4
arrivalEax:
        .long   0
arrivalEbx:
        .long   0
entryStack:                             // ESP, SS of the reservation
        .long   0
        .word   0
        .balign 4
passOnVector:
        .long   0
        // The only AH the multiplex entry hands to its handler
        // (setMultiplexFilter); 0 until kvnres picks its number.
        .globl  multiplexFilter
multiplexFilter:
        .byte   0
        .balign 2
        // Set by platform::passCallOn, read and cleared on the way out of
        // the entry whose handler set it (interrupts off from the handler's
        // return to the jump, so no other entry runs in between).
        .globl  passCallOnRequested
passCallOnRequested:
        .word   0
        // Ticks the timer entry passed on for want of room
        // (platform::takeTicksPassedOn).
        .globl  timerTicksPassedOn
timerTicksPassedOn:
        .word   0
        // The word the disk entry counts calls in progress in; a word of
        // its own until the engine names its counter.
        .globl  diskCallCounter
diskCallCounter:
        .word   unusedDiskCallCount
unusedDiskCallCount:
        .word   0

// --- the six entries -------------------------------------------------------

        .section .text.interruptEntries, "ax"

// One entry: IF off at once (a handler that chains to us with PUSHF and a
// far call may have enabled it), EAX and EBX into their scratch words, the
// entry's index into BX, and on to the common part.
.macro INTERRUPT_ENTRY name, index
        .globl  \name
\name:
        cli
        movl    %eax, %cs:arrivalEax
        movl    %ebx, %cs:arrivalEbx
        movw    $(\index * 2), %bx
        jmp     interruptEntry
.endm

// INT 09h, keyboard hardware interrupt. It arrives between any two
// instructions of any code, so it saves everything (the common part) and
// gives back exactly what it found: the handler changes no register of the
// frame. The handler chains to the BIOS, which reads the key on the
// interrupted stack.
INTERRUPT_ENTRY keyboardEntry, KEYBOARD_ENTRY_INDEX
// INT 13h, disk service, called by DOS and programs: see diskEntry below.
// INT 16h, keyboard service, called by programs and DOS. Saves everything:
// only AX (the key) and the flags (ZF: a key waits) come back from the
// handler, every other register is the caller's again. A blocking read
// waits in the handler, interrupts enabled, on the caller's stack.
// A call that the handler does not serve itself (platform::passCallOn)
// goes on to the previous handler with a far jump, with the caller's
// registers and flags as they came: every register that handler returns
// (BX of function 0Ah, say) reaches the caller, and it runs on the caller's
// stack, not on a reservation of ours.
INTERRUPT_ENTRY keyboardServiceEntry, KEYBOARD_SERVICE_ENTRY_INDEX
// INT 1Ch, timer tick, called by the BIOS INT 08h from whatever it
// interrupted. Saves everything and changes nothing, like INT 09h. The
// popup starts from here and moves to its own stack.
INTERRUPT_ENTRY timerEntry, TIMER_ENTRY_INDEX
// INT 28h, DOS idle, called by DOS on its own stack while it waits for
// console input. Saves everything and changes nothing; DOS relies on its
// registers across the call. The popup may start from here too.
INTERRUPT_ENTRY dosIdleEntry, DOS_IDLE_ENTRY_INDEX
// INT 2Fh, multiplex, called by DOS, its drivers and programs, many times
// a second on some systems. Every AH but ours goes straight on to the
// previous handler, with every register and the stack as they came (CMP
// changes only the arithmetic flags, which no INT 2Fh function takes as
// input); ours goes through the common part, and the handler's answer
// (AL, BX, ES, DI) comes back in the frame.
        .globl  multiplexEntry
multiplexEntry:
        cmpb    %cs:multiplexFilter, %ah
        je      1f
        ljmpw   *%cs:entryPassOn+MULTIPLEX_ENTRY_INDEX*4
1:
INTERRUPT_ENTRY multiplexBody, MULTIPLEX_ENTRY_INDEX

// --- the common part ----------------------------------------------------------

// BX = entry index x 2; the interrupted EAX and EBX are in their scratch
// words; SS:ESP is the interrupted stack with the IRET frame on top.
interruptEntry:
        movw    %ss, %cs:arrivalStack+4
        movl    %esp, %cs:arrivalStack
        movzwl  %cs:interruptPoolTop, %eax
        cmpw    $interruptStackPoolEnd, %ax
        jne     1f
        movw    %ss, %cs:interruptedProgramStack+2  // the outermost entry
        movw    %sp, %cs:interruptedProgramStack
1:      movl    %eax, %cs:entryStack                // our top, upper half clear
        subw    %cs:entryBytes(%bx), %ax            // no wrap: the pool lies far above its size
        cmpw    $interruptStackPool, %ax            // room for this entry?
        jb      passOn
        movw    %ax, %cs:interruptPoolTop           // reserved: [AX, top)
        movw    %cs, %cs:entryStack+4               // tiny model: CS = DS = SS
        lssl    %cs:entryStack, %esp

        pushw   %cs:arrivalStack+4                  // SS  } LSS reads them back
        pushl   %cs:arrivalStack                    // ESP }
        // The code we chain to runs on the interrupted stack, below its
        // IRET frame, as it would without us (dosCallVector); the entry we
        // interrupted gets its own chain stack back on our way out.
        pushl   %cs:chainStack
        movw    %cs:arrivalStack, %ax
        movw    %ax, %cs:chainStack
        movw    %cs:arrivalStack+4, %ax
        movw    %ax, %cs:chainStack+2
        pushw   %bx
        pushl   %cs:arrivalEax
        pushl   %cs:arrivalEbx
        pushl   %ecx
        pushl   %edx
        pushl   %esi
        pushl   %edi
        pushl   %ebp
        pushw   %ds
        pushw   %es
        pushw   %fs
        pushw   %gs

        // The frame, from the saved words; FLAGS from the IRET frame
        // (IP, CS, FLAGS) on the interrupted stack.
        movw    %sp, %bp
        movw    SAVED_SS(%bp), %fs
        movw    SAVED_ESP(%bp), %si
        pushw   %fs:IRET_FLAGS(%si)                 // FLAGS
        pushw   SAVED_ES(%bp)
        pushw   SAVED_DS(%bp)
        // BP DI SI DX CX BX AX: the low words of the 32-bit saves, EBP up;
        // through SS, as DS is still the interrupted code's.
        leaw    SAVED_EBP(%bp), %si
        movw    $SAVED_32_BIT_REGISTERS, %cx
1:      pushw   %ss:(%si)
        addw    $4, %si
        loop    1b                                  // AX last: the frame is complete

        movw    SAVED_INDEX(%bp), %bx
        movw    %ss, %ax
        movw    %ax, %ds
        movw    %ax, %es
        cld
#ifdef KEYVANE_DOS_STACK_REPORT
        // Measuring builds: the reservation below the frame is painted, so
        // that the way out can find how deep the entry went, and its floor
        // holds a canary that the way out checks.
        movw    %bp, %di
        addw    $ENTRY_SAVED_BYTES, %di             // the top of the reservation
        subw    entryBytes(%bx), %di                // its bottom
        movw    $STACK_CANARY, (%di)
        addw    $2, %di                             // the paint above the canary
        movw    %sp, %cx
        subw    %di, %cx
        movb    $STACK_PAINT, %al
        rep stosb
#endif
        movzwl  %sp, %eax                           // the frame: first argument (-mregparm=3)
        movzwl  entryHandlers(%bx), %ecx            // a 32-bit near address for CALLL
        calll   *%ecx

        // The handler may have enabled interrupts; from here to the IRET
        // the reservation is given back, so nothing may come in between.
        cli
        cmpw    $0, %cs:passCallOnRequested
        jne     handlerPassesOn
        // The frame in its order (AX BX CX DX SI DI BP DS ES FLAGS) through
        // SI; DS = ES = ours and the direction flag clear, as C++ leaves them.
        movw    %sp, %si
        leaw    ENTRY_FRAME_BYTES+SAVED_EAX(%si), %di
        movw    $SAVED_32_BIT_REGISTERS, %cx
1:      lodsw                                       // AX to BP, into EAX down to EBP
        movw    %ax, (%di)
        subw    $4, %di
        loop    1b
        // DI: the saved ES, with the saved DS above it.
        lodsw
        movw    %ax, SAVED_DS-SAVED_ES(%di)
        lodsw
        movw    %ax, (%di)
        lodsw                                       // FLAGS, into the IRET frame
        movw    SAVED_SS-SAVED_ES(%di), %fs
        movw    SAVED_ESP-SAVED_ES(%di), %di
        movw    %ax, %fs:IRET_FLAGS(%di)
frameHandedBack:
        addw    $ENTRY_FRAME_BYTES, %sp

#ifdef KEYVANE_DOS_STACK_REPORT
        // Measuring builds: the deepest byte of the reservation that lost
        // the paint of the way in, kept per entry. ES = DS = ours.
        movw    %sp, %bp
        movw    SAVED_INDEX(%bp), %bx               // entry index x 2
        cmpw    $(MARKED_ENTRY_COUNT * 2), %bx      // an entry without marks
        jae     4f
        movw    %sp, %dx
        addw    $ENTRY_SAVED_BYTES, %dx             // top of the reservation
        movw    %dx, %di
        subw    entryBytes(%bx), %di                // its bottom
        cmpw    $STACK_CANARY, (%di)                // something ran past the floor
        je      5f
        incw    interruptStackMarks+STACK_MARKS_BROKEN_CANARIES
5:      addw    $2, %di                             // the paint above the canary
        movw    %sp, %cx
        subw    %di, %cx
        movb    $STACK_PAINT, %al
        repe scasb
        je      2f                                  // nothing below the saved words
        decw    %di                                 // the deepest dirty byte
        jmp     3f
2:      movw    %sp, %di
3:      movw    %dx, %ax
        subw    %di, %ax                            // bytes used
        cmpw    %ax, interruptStackMarks+8(%bx)
        jae     4f
        movw    %ax, interruptStackMarks+8(%bx)
4:
#endif

        movw    %sp, %ax
        addw    $ENTRY_SAVED_BYTES, %ax
        movw    %ax, %cs:interruptPoolTop           // our reservation is free again
        popw    %gs
        popw    %fs
        popw    %es
        popw    %ds
        popl    %ebp
        popl    %edi
        popl    %esi
        popl    %edx
        popl    %ecx
        popl    %ebx
        popl    %eax
        addw    $2, %sp                             // the entry index
        popl    %cs:chainStack                      // the interrupted entry's, or none
        lssl    (%esp), %esp                        // the interrupted stack
        cmpw    $0, %cs:passCallOnRequested         // (IRET and the jump's target
        jne     1f                                  //  take the caller's flags)
        iretw
1:      movw    $0, %cs:passCallOnRequested
        ljmpw   *%cs:passOnVector

// The handler asked for the call to go on untouched: nothing of the frame
// is handed back, and the way out ends with a jump to the previous handler.
handlerPassesOn:
        movw    %sp, %bp
        movw    ENTRY_FRAME_BYTES+SAVED_INDEX(%bp), %bx
        addw    %bx, %bx                            // far pointers are 4 bytes
        movl    %cs:entryPassOn(%bx), %eax
        movl    %eax, %cs:passOnVector
        jmp     frameHandedBack

// INT 13h. Its only work is the count that keeps the popup out of disk
// calls (the engine's busyCount, given by platform::countDiskCallsIn), so
// it runs on the caller's stack, with no reservation: a disk BIOS or a disk
// cache installed before us gets the room it would have without us, the
// call is counted however full the pool is, and every register and flag
// the BIOS returns goes back as it left them (with interrupts enabled, as
// a BIOS returns). Takes 8 bytes of the caller's stack beyond its own call.
        .globl  diskEntry
diskEntry:
        pushw   %bx
        movw    %cs:diskCallCounter, %bx
        incw    %cs:(%bx)                           // interrupts are off: INT cleared IF
        popw    %bx
        pushfw
        lcallw  *%cs:entryPassOn+DISK_ENTRY_INDEX*4
        pushfw                                      // the BIOS's results
        cli                                         // the count with interrupts off
        pushw   %bx
        movw    %cs:diskCallCounter, %bx
        decw    %cs:(%bx)
        popw    %bx
        popfw
        sti
        lretw   $2

// No room in the pool: nothing was switched or saved. The interrupt goes on
// to the handler installed before ours, as if we were not there; a tick
// is counted, for the engine to catch up at its next one. INC and CMP
// change only arithmetic flags, which the previous handler's IRET takes
// back from the interrupted code's.
passOn:
        cmpw    $(TIMER_ENTRY_INDEX * 2), %bx
        jne     1f
        incw    %cs:timerTicksPassedOn
1:      addw    %bx, %bx                            // far pointers are 4 bytes
        movl    %cs:entryPassOn(%bx), %eax
        movl    %eax, %cs:passOnVector
        movl    %cs:arrivalEax, %eax
        movl    %cs:arrivalEbx, %ebx
        ljmpw   *%cs:passOnVector

// --- per-entry tables, by index ------------------------------------------------

        .section .rodata.interruptEntries, "a"
        .balign 2
// Bytes of each entry's reservation.
entryBytes:
        .word   KEYBOARD_ENTRY_BYTES
        .word   DISK_ENTRY_BYTES
        .word   KEYBOARD_SERVICE_ENTRY_BYTES
        .word   TIMER_ENTRY_BYTES
        .word   DOS_IDLE_ENTRY_BYTES
        .word   MULTIPLEX_ENTRY_BYTES
// The C++ handlers (platform/interrupt_entries.h), by index like the
// table above: 16-bit offsets, widened for the call.
entryHandlers:
        .word   _Z23handleKeyboardInterruptRN8platform9RegistersE
        .word   0                                   // the disk entry calls no C++ handler
        .word   _Z21handleKeyboardServiceRN8platform9RegistersE
        .word   _Z15handleTimerTickRN8platform9RegistersE
        .word   _Z13handleDosIdleRN8platform9RegistersE
        .word   _Z15handleMultiplexRN8platform9RegistersE

// The handler each vector held before ours (filled by hookEntry), for the
// pass-on when the pool is full. Far pointers: offset, segment.
        .section .data.interruptEntryPassOn, "aw"
        .balign 4
        .globl  entryPassOn
entryPassOn:
        .long   0, 0, 0, 0, 0, 0

        // No executable stack wanted; says so to ld, which warns otherwise.
        .section .note.GNU-stack, "", @progbits
