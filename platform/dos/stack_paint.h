/* The byte start.S fills the stack with, shared with startup_dos.cpp,
   which finds the deepest byte that was overwritten. Assembly and C++. */
#define STACK_PAINT 0x5A
