/* The stack room of the interrupt entries (interrupt_entries.S), shared by
   the assembly and interrupt_entries_dos.cpp. Assembly and C++.

   Every entry takes a reservation of its vector's size from one pool, below
   the reservations of the entries it interrupted, and gives it back on the
   way out; interrupts nest strictly, so the pool is used like a stack of
   stacks. A reservation holds our own code only: the entry's 72 bytes (the
   saved registers, the register frame, the return address) and the C++
   handler's deepest path. What the handler chains to (the BIOS, DOS,
   handlers installed before ours, the print screen) and its idle wait run
   on the stack the entry interrupted (chainStack, call_vector.S), and no
   handler enables interrupts on its reservation, so nothing foreign comes
   in there either: a hardware interrupt lands on the interrupted stack or
   on the popup's, as it would without us.

   Sizes: our own high-water marks, measured by a measuring build
   (-DKEYVANE_DOS_STACK_REPORT=ON) in DOSBox (e2e/test_engine_stacks.py)
   and on the FreeDOS kernel (e2e/test_freedos_stacks.py: the prompt's
   idle call, the disk, a second kvnres), each also with greedy older
   handlers below us, plus 48 bytes for the one thing that still comes in
   with interrupts disabled: an NMI's IRET frame and the registers a BIOS's
   NMI handler saves. Rounded up to 16. INT 09h, 16h and 1Ch measure the
   same on both.
     INT 09h  measured 166 (it looks at every key entered since its
              last look, nested entries too): 224
     INT 16h  measured 140: 192; calls the engine does not serve go on by
              a far jump, on the caller's stack
     INT 1Ch  measured 160: 224 (the print screen's call is made from the
              same frame as the chained call)
     INT 28h  measured 132 on FreeDOS, the popup opened from the prompt's
              idle call (DOSBox never calls it): 224, the timer's size,
              whose path it follows without the screen match (192 would
              hold the mark)
     INT 13h  no reservation: the entry only counts, on the caller's stack
     INT 2Fh  only kvnres's own installation check comes this far (every
              other AH is passed on before the switch): measured 72 on
              FreeDOS, a second kvnres loading its file into the first:
              192 (144 would hold the mark). Called from the foreground
              only, with the pool free: not counted in the pool's size.
   A measuring build also keeps a canary word at the floor of every
   reservation and counts the exits that find it overwritten. */
#ifndef KEYVANE_PLATFORM_DOS_INTERRUPT_STACKS_H
#define KEYVANE_PLATFORM_DOS_INTERRUPT_STACKS_H

#define KEYBOARD_ENTRY_BYTES 224
#define DISK_ENTRY_BYTES 0
#define KEYBOARD_SERVICE_ENTRY_BYTES 192
#define TIMER_ENTRY_BYTES 224
#define DOS_IDLE_ENTRY_BYTES 224
#define MULTIPLEX_ENTRY_BYTES 192

/* The pool: the deepest nesting the entries are built for. A program's
   blocking key read waits in the keyboard service entry, a tick there opens
   the popup (the timer entry stays taken while it runs), and a keystroke
   with a tick let in by the BIOS's INT 09h comes on top: the popup's own
   key calls hold no reservation while the BIOS runs, since they are passed
   on by a jump. The idle call's path (INT 28h, then the popup) is no
   deeper. 864 bytes; the pool holds one keyboard level more (1,088 in
   all), now that a level costs only our own mark: for a BIOS whose INT
   09h sends its end-of-interrupt early and lets the next key in on top.
   While an entry waits in a chained call, the room of its reservation
   below its stack pointer is lent to the entries that come in meanwhile
   (call_vector.S): a keyboard driver before ours that enables interrupts
   and takes its time nests one keyboard entry per byte of a chord (the
   right-hand Ctrl and Alt send two bytes each, so Ctrl+Alt+M with them
   comes five deep before the M key's release), and each waiting level
   holds about 124 bytes instead of 224. An entry that finds no room
   passes the interrupt straight on to the previous handler: a keyboard
   byte's key is then looked at by the level below when its chained call
   returns, and a tick is counted for the engine to catch up at its next
   one (platform::takeTicksPassedOn). */
#define INTERRUPT_STACK_POOL_BYTES \
    (KEYBOARD_SERVICE_ENTRY_BYTES + 2 * TIMER_ENTRY_BYTES + 2 * KEYBOARD_ENTRY_BYTES)

/* What an entry keeps at the top of its reservation: 48 bytes of saved
   registers, interrupted stack, the chain stack of the entry it interrupted
   and entry index, then the 20-byte register frame and the 4-byte return
   address of the call into C++. */
#define ENTRY_SAVED_BYTES 48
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
/* The measuring build keeps a high-water mark for every entry, the
   installation check's too: it is not nested, but its reservation is as
   small as the others and its canary must hold as well. */
#define MARKED_ENTRY_COUNT ENTRY_COUNT

/* Where the measuring build's StackMarks (stack_marks.h) keeps its count of
   broken canaries. */
#define STACK_MARKS_BROKEN_CANARIES 26

#endif
