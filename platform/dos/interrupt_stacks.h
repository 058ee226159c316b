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

   Sizes: the high-water marks measured in DOSBox (a measuring build,
   -DKEYVANE_DOS_STACK_REPORT=ON, and e2e/test_engine_stacks.py), whose BIOS
   runs on almost none of our stack, plus room for a real BIOS: its own
   pushes, and a timer tick that it lets in (INT 08h's pushes and the
   INT 1Ch frame, about 30 bytes) before the next entry moves on.
     INT 09h  measured 148: +108 for the BIOS INT 09h with INT 15h 4Fh and a
              tick nested in it
     INT 13h  not called in DOSBox; its path is the INT 16h pass-on's
              (about 148): +236 for a disk BIOS, some of which are deep
     INT 16h  measured 148: +76 for the BIOS INT 16h and the ticks and
              keystrokes that come during the idle wait
     INT 1Ch  measured 186: +134 for INT 1Ch handlers installed before ours,
              which run on our stack when we chain to them
     INT 28h  not called in DOSBox; a path like the timer's without the
              screen match (about 150): +106 for earlier INT 28h handlers
     INT 2Fh  only kvnres's own installation check comes this far (every
              other AH is passed on before the switch): the answer is a few
              assignments, so the entry's 68 bytes, about 40 of C++ and room
              for a chained call of another AL, which never happens */
#ifndef KEYVANE_PLATFORM_DOS_INTERRUPT_STACKS_H
#define KEYVANE_PLATFORM_DOS_INTERRUPT_STACKS_H

#define KEYBOARD_ENTRY_BYTES 256
#define DISK_ENTRY_BYTES 384
#define KEYBOARD_SERVICE_ENTRY_BYTES 224
#define TIMER_ENTRY_BYTES 320
#define DOS_IDLE_ENTRY_BYTES 256
#define MULTIPLEX_ENTRY_BYTES 192

/* The pool: the deepest nesting the entries are built for. A program's
   blocking key read waits in the keyboard service entry, a tick there opens
   the popup, the popup reads keys through the keyboard service again, and
   a keystroke with a tick let in by the BIOS's INT 09h comes on top: 1,344
   bytes; the pool holds one keyboard level more. Four keyboard levels, as
   the engine's handler counts them, fit whenever at most a key read is
   active below them. An entry that finds no room passes the interrupt
   straight on to the previous handler. */
#define INTERRUPT_STACK_POOL_BYTES \
    (2 * KEYBOARD_SERVICE_ENTRY_BYTES + 2 * TIMER_ENTRY_BYTES + 2 * KEYBOARD_ENTRY_BYTES)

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

#endif
