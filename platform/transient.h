// Start-up-only code and data.
//
// A resident program keeps only what its interrupt handlers and its popup
// use. What runs once before the keep call (option parsing, file loading,
// the store's allocation, hooking the vectors, the start-up messages, the
// argv buffers) is marked with these, and the DOS link places it behind the
// resident part, where the keep call leaves it out (platform/dos/link.ld,
// platform/dos/README.md). The host build ignores them.
//
// Rules for what is marked:
//   - nothing resident may call it or read it once the program stays
//     resident (kvnres's link fails on such a reference: STAYS_RESIDENT in
//     cmake/KeyvaneDos.cmake); marked code may call resident code freely;
//   - constants take TRANSIENT_CONST, zero-initialised variables
//     TRANSIENT_BSS: one section per kind, as the compiler requires;
//   - nothing may run from the start-up part once the store has been moved
//     over it: platform::moveDownAndKeep, resident assembly on DOS, moves
//     the store and makes the keep call without coming back.
#pragma once

// Engine buffers that nothing needs to find zeroed and that nothing uses
// before the vectors are hooked: in kvnres (built with
// KEYVANE_PSP_SPARE_BUFFERS) they lie in the PSP from 5Ch on, the two FCBs
// and the command tail, which nothing reads once the start-up has taken its
// arguments (DOS writes there only for FCB and find calls, which the engine
// never makes). 164 bytes. Elsewhere, plain data.
#if defined(KEYVANE_TARGET_DOS) && defined(KEYVANE_PSP_SPARE_BUFFERS)
#define PSP_SPARE_BUFFER __attribute__((section(".psp.spare")))
#else
#define PSP_SPARE_BUFFER
#endif

#if defined(KEYVANE_TARGET_DOS)
#define TRANSIENT_CODE __attribute__((section(".transient.text")))
#define TRANSIENT_CONST __attribute__((section(".transient.rodata")))
#define TRANSIENT_BSS __attribute__((section(".transient.bss")))
#else
#define TRANSIENT_CODE
#define TRANSIENT_CONST
#define TRANSIENT_BSS
#endif
