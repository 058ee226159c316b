/* The byte start.S fills the stack with, shared with startup_dos.cpp,
   which finds the deepest byte that was overwritten. Assembly and C++. */
#define STACK_PAINT 0x5A

/* The word at the floor of every interrupt entry's reservation in a
   measuring build; an exit that finds it changed counts a broken canary. */
#define STACK_CANARY 0xC3A5
