// STACKHOG.EXE: a resident program for the tests of the engine's own
// stacks. Loaded before the engine, it hooks INT 09h, 16h, 1Ch and 28h
// below it with handlers that each take 330 bytes of the stack they are
// called on before they go on to the BIOS (platform/dos/
// stack_hungry_handlers.S), as a greedy older resident program or driver
// does. The engine, which chains to them, must call them on the stack it
// interrupted: on one of its own small stacks they run past its floor.
//
//   STACKHOG     installs itself and stays resident
#include "platform/console.h"
#include "platform/machine.h"
#include "program_support.h"

#include <stdint.h>

extern "C" {
void hungryKeyboard();
void hungryKeyboardService();
void hungryTimerTick();
void hungryDosIdle();
extern platform::FarPointer hungryPrevious[4];
}

namespace {

// In the order of hungryPrevious.
const testprogram::Hook hooks[] = {
    {0x09, hungryKeyboard},
    {0x16, hungryKeyboardService},
    {0x1C, hungryTimerTick},
    {0x28, hungryDosIdle},
};

}  // namespace

int programMain(int argc, char**) {
    if (argc != 1) {
        platform::writeConsoleText("Usage:  STACKHOG\n");
        return 1;
    }
    testprogram::hookVectors(hooks, sizeof hooks / sizeof hooks[0], hungryPrevious);
    // Keep the whole block: PSP, code, data and stack.
    return testprogram::keepResident(testprogram::wholeProgramParagraphs());
}
