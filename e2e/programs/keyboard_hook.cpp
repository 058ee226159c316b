// KEYHOOK.EXE: a resident program for the tests of the engine beside other
// people's keyboard programs. It hooks INT 09h in front of whatever holds
// it now, before or after the engine (platform/dos/
// keyboard_stand_in_handlers.S):
//
//   KEYHOOK SLOW n      enables interrupts and waits n ticks before it
//                       chains on, as a keyboard driver that takes its time
//   KEYHOOK EAT hhhh    reads the key word hhhh (hexadecimal) out of the
//                       buffer right after the BIOS stored it, as a
//                       hot-key program or a screen saver does
#include "platform/console.h"
#include "platform/machine.h"
#include "program_support.h"

#include <stdint.h>

extern "C" {
void slowKeyboard();
void keyEater();
extern platform::FarPointer standInPrevious;
extern uint16_t standInTicks;
extern uint16_t standInEaten;
}

int programMain(int argc, char** argv) {
    void (*handler)() = nullptr;
    if (argc == 3 && testprogram::sameText(argv[1], "SLOW")) {
        handler = slowKeyboard;
        standInTicks = static_cast<uint16_t>(testprogram::parseNumber(argv[2], 10));
    } else if (argc == 3 && testprogram::sameText(argv[1], "EAT")) {
        handler = keyEater;
        standInEaten = static_cast<uint16_t>(testprogram::parseNumber(argv[2], 16));
    } else {
        platform::writeConsoleText("Usage:  KEYHOOK SLOW ticks | KEYHOOK EAT keyword\n");
        return 1;
    }
    const testprogram::Hook hook = {0x09, handler};
    testprogram::hookVectors(&hook, 1, &standInPrevious);
    // Keep the whole block: PSP, code, data and stack.
    return testprogram::keepResident(testprogram::wholeProgramParagraphs());
}
