// BREAKAT.EXE: a resident stand-in for a Ctrl+Break pressed at one DOS
// call: it hooks INT 21h (platform/dos/break_at_call.S) and sets the BIOS's
// Ctrl+Break flag at the count-th call with AH = function from then on,
// once. FreeDOS with BREAK ON checks that flag at its calls and takes the
// break in that call, with the INT 23h of whoever made it.
//
//   BREAKAT function count     function in hexadecimal (4D), count in
//                              decimal (1: the next such call)
#include "platform/console.h"
#include "platform/machine.h"
#include "program_support.h"

#include <stdint.h>

extern "C" {
void breakAtCall();
extern platform::FarPointer breakPrevious;
extern uint16_t breakCountdown;
extern uint8_t breakFunction;
}

int programMain(int argc, char** argv) {
    if (argc != 3) {
        platform::writeConsoleText("Usage:  BREAKAT function count\n");
        return 1;
    }
    breakFunction = static_cast<uint8_t>(testprogram::parseNumber(argv[1], 16));
    breakCountdown = static_cast<uint16_t>(testprogram::parseNumber(argv[2], 10));
    const testprogram::Hook hook = {0x21, breakAtCall};
    testprogram::hookVectors(&hook, 1, &breakPrevious);
    // Keep the whole block: PSP, code, data and stack.
    return testprogram::keepResident(testprogram::wholeProgramParagraphs());
}
