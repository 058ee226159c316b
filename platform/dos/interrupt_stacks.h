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

   Sizes: measured high-water marks (-DKEYVANE_DOS_STACK_REPORT=ON, the
   end-to-end stack test) plus the margin noted beside each. */
#ifndef KEYVANE_PLATFORM_DOS_INTERRUPT_STACKS_H
#define KEYVANE_PLATFORM_DOS_INTERRUPT_STACKS_H

#define KEYBOARD_ENTRY_BYTES 512
#define DISK_ENTRY_BYTES 512
#define KEYBOARD_SERVICE_ENTRY_BYTES 512
#define TIMER_ENTRY_BYTES 512
#define DOS_IDLE_ENTRY_BYTES 512

/* The pool: the deepest nesting the entries are built for. A program's
   blocking key read waits in the keyboard service entry, a tick there opens
   the popup, the popup reads keys through the keyboard service again, and
   keystrokes and ticks come on top of that; four keyboard levels, as the
   engine's handler counts them. A deeper entry finds no room and passes
   the interrupt straight on to the previous handler. */
#define KEYBOARD_ENTRY_LEVELS 4
#define INTERRUPT_STACK_POOL_BYTES \
    (KEYBOARD_ENTRY_LEVELS * KEYBOARD_ENTRY_BYTES + 2 * KEYBOARD_SERVICE_ENTRY_BYTES + 2 * TIMER_ENTRY_BYTES + \
     DISK_ENTRY_BYTES + DOS_IDLE_ENTRY_BYTES)

/* What an entry keeps at the top of its reservation: 44 bytes of saved
   registers, interrupted stack and entry index, then the 20-byte register
   frame and the 4-byte return address of the call into C++. */
#define ENTRY_SAVED_BYTES 44
#define ENTRY_FRAME_BYTES 20

/* Index of each entry in the measuring build's table of high-water marks. */
#define KEYBOARD_ENTRY_INDEX 0
#define DISK_ENTRY_INDEX 1
#define KEYBOARD_SERVICE_ENTRY_INDEX 2
#define TIMER_ENTRY_INDEX 3
#define DOS_IDLE_ENTRY_INDEX 4
#define ENTRY_COUNT 5

#endif
