// HIGHHALF.EXE: a resident program for the tests of the engine's calls of
// DOS and the BIOS. Loaded before the engine, it hooks INT 10h, 16h and 21h
// below it with handlers that give back the upper halves of EBX, ESI, EDI
// and EBP changed (platform/dos/upper_half_handlers.S), as a BIOS or a
// driver written with 386 code may. Code of ours that keeps a 32-bit value
// in one of them across such a call must save it itself.
//
//   HIGHHALF     installs itself and stays resident
#include "platform/console.h"
#include "platform/machine.h"
#include "program_support.h"

#include <stdint.h>

extern "C" {
void upperHalfVideo();
void upperHalfKeyboardService();
void upperHalfDos();
extern platform::FarPointer upperHalfPrevious[3];
}

namespace {

// In the order of upperHalfPrevious.
const testprogram::Hook hooks[] = {
    {0x10, upperHalfVideo},
    {0x16, upperHalfKeyboardService},
    {0x21, upperHalfDos},
};

}  // namespace

int programMain(int argc, char**) {
    if (argc != 1) {
        platform::writeConsoleText("Usage:  HIGHHALF\n");
        return 1;
    }
    testprogram::hookVectors(hooks, sizeof hooks / sizeof hooks[0], upperHalfPrevious);
    // Keep the whole block: PSP, code, data and stack.
    return testprogram::keepResident(testprogram::wholeProgramParagraphs());
}
