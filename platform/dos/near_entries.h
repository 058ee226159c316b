/* Assembly only. The 4-byte entry of an assembly function whose body
   returns with retw under its name with `.near` behind it: callers built
   file by file (`calll`) come in here; the whole-program link calls the
   body itself with `callw` (tools/narrow_calls.py, NEAR_ASSEMBLY_ENTRIES).
   A section of its own, which the link drops when nothing calls it. */
#ifndef KEYVANE_PLATFORM_DOS_NEAR_ENTRIES_H
#define KEYVANE_PLATFORM_DOS_NEAR_ENTRIES_H

.macro FOUR_BYTE_ENTRY name
        .pushsection .text.fourByteEntry.\name, "ax"
        .globl  \name
\name:
        callw   \name\().near
        retl
        .popsection
.endm

#endif
