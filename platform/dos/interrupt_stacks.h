/* The stack room of the interrupt entries (interrupt_entries.S), shared by
   the assembly and interrupt_entries_dos.cpp. Assembly and C++.

   Every entry takes a reservation of its vector's size from one pool, below
   the reservations of the entries it interrupted, and gives it back on the
   way out; interrupts nest strictly, so the pool is used like a stack of
   stacks. A reservation holds the entry's own 68 bytes (the saved
   registers, the register frame, the return address), the C++ handler's
   deepest path, the BIOS or DOS code it chains to on our stack, and the
   first bytes that a nested interrupt pushes before its own entry moves to
   the next reservation.

   Sizes: our own high-water marks, measured in DOSBox (a measuring
   build, -DKEYVANE_DOS_STACK_REPORT=ON, and e2e/test_engine_stacks.py),
   whose BIOS and drivers run on almost none of our stack, plus a margin of
   at least 256 bytes for the foreign code that runs on the reservation on a
   real PC: the BIOS INT 09h with INT 15h 4Fh and the tick it lets in, INT
   1Ch and 28h handlers installed before ours, the BIOS INT 16h status call
   of a waiting read, a mouse or network driver's interrupt that arrives
   before the next entry moves on.
     INT 09h  measured 156: 416, a margin of 260
     INT 16h  measured 150: 416, a margin of 266; calls the engine does not
              serve go on by a far jump, on the caller's stack
     INT 1Ch  measured 158: 416, a margin of 258
     INT 28h  not called in DOSBox; a path like the timer's without the
              screen match (about 150): 416, a margin of about 266
     INT 13h  no reservation: the entry only counts, on the caller's stack
     INT 2Fh  only kvnres's own installation check comes this far (every
              other AH is passed on before the switch): the answer is a few
              assignments, so the entry's 68 bytes, about 40 of C++ and room
              for a chained call of another AL, which never happens
   A measuring build also keeps a canary word at the floor of every
   reservation and counts the exits that find it overwritten. */
#ifndef KEYVANE_PLATFORM_DOS_INTERRUPT_STACKS_H
#define KEYVANE_PLATFORM_DOS_INTERRUPT_STACKS_H

#define KEYBOARD_ENTRY_BYTES 416
#define DISK_ENTRY_BYTES 0
#define KEYBOARD_SERVICE_ENTRY_BYTES 416
#define TIMER_ENTRY_BYTES 416
#define DOS_IDLE_ENTRY_BYTES 416
#define MULTIPLEX_ENTRY_BYTES 192

/* The pool: the deepest nesting the entries are built for. A program's
   blocking key read waits in the keyboard service entry, a tick there opens
   the popup (the timer entry stays taken while it runs), and a keystroke
   with a tick let in by the BIOS's INT 09h comes on top: the popup's own
   key calls hold no reservation while the BIOS runs, since they are passed
   on by a jump. The idle call's path (INT 28h, then the popup) is no
   deeper. 1,664 bytes; the pool holds one keyboard level more. An entry
   that finds no room passes the interrupt straight on to the previous
   handler. */
#define INTERRUPT_STACK_POOL_BYTES \
    (KEYBOARD_SERVICE_ENTRY_BYTES + 2 * TIMER_ENTRY_BYTES + 2 * KEYBOARD_ENTRY_BYTES)

/* What an entry keeps at the top of its reservation: 44 bytes of saved
   registers, interrupted stack and entry index, then the 20-byte register
   frame and the 4-byte return address of the call into C++. */
#define ENTRY_SAVED_BYTES 44
#define ENTRY_FRAME_BYTES 20

/* Index of each entry in the assembly's tables and in the measuring
   build's high-water marks. */
#define KEYBOARD_ENTRY_INDEX 0
#define DISK_ENTRY_INDEX 1
#define KEYBOARD_SERVICE_ENTRY_INDEX 2
#define TIMER_ENTRY_INDEX 3
#define DOS_IDLE_ENTRY_INDEX 4
#define MULTIPLEX_ENTRY_INDEX 5
#define ENTRY_COUNT 6
/* The measuring build keeps high-water marks for the first five: the
   installation check is called from the foreground only, never nested. */
#define MARKED_ENTRY_COUNT 5

/* Where the measuring build's StackMarks (stack_marks.h) keeps its count of
   broken canaries. */
#define STACK_MARKS_BROKEN_CANARIES 24

#endif
