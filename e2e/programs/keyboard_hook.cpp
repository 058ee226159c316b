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
//   KEYHOOK TIME n out  does not stay: times every keyboard interrupt in
//                       the handlers before it (the engine and the BIOS)
//                       with the timer's counter while it reads n keys
//                       (out.RDY marks the start), then writes to out
//                       "interrupts I most M": the most timer counts
//                       (1,193,182 a second, 65,536 a tick) one interrupt
//                       took, right while under a tick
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
void timedKeyboard();
extern uint16_t timedCount;
extern uint16_t timedMost;
}

namespace {

constexpr uint16_t timerControlPort = 0x43;
constexpr uint16_t timerCounter0Port = 0x40;
// Counter 0, both bytes, mode 2 (one count-down a tick) or mode 3 (the
// BIOS's square wave, which counts down twice a tick).
constexpr uint8_t counter0RateGenerator = 0x34;
constexpr uint8_t counter0SquareWave = 0x36;
constexpr uint16_t giveUpTicks = 91 * 12;  // a minute

void setCounter0Mode(uint8_t mode) {
    platform::disableInterrupts();
    platform::writePort(timerControlPort, mode);
    platform::writePort(timerCounter0Port, 0);  // 65,536: a tick, as the BIOS has it
    platform::writePort(timerCounter0Port, 0);
    platform::enableInterrupts();
}

bool keyWaiting() {
    platform::Registers registers = {};
    registers.ax = 0x0100;
    platform::callInterrupt(0x16, registers);
    return (registers.flags & platform::zeroFlag) == 0;
}

void readKey() {
    platform::Registers registers = {};
    platform::callInterrupt(0x16, registers);
}

int timeKeyboardInterrupts(uint16_t keys, const char* outputName) {
    setCounter0Mode(counter0RateGenerator);
    const testprogram::Hook hook = {0x09, timedKeyboard};
    testprogram::hookVectors(&hook, 1, &standInPrevious);
    char name[80];
    testprogram::besideName(outputName, ".RDY", name, sizeof name);
    testprogram::writeWholeFile(name, "", 0);
    const uint16_t start = testprogram::tickCount();
    for (uint16_t read = 0; read < keys && uint16_t(testprogram::tickCount() - start) < giveUpTicks;) {
        if (!keyWaiting()) continue;
        readKey();
        ++read;
    }
    platform::disableInterrupts();
    platform::setVector(0x09, standInPrevious);
    platform::enableInterrupts();
    setCounter0Mode(counter0SquareWave);
    char text[80];
    char* at = testprogram::appendDecimal(testprogram::appendText(text, "interrupts "), timedCount);
    at = testprogram::appendDecimal(testprogram::appendText(at, " most "), timedMost);
    at = testprogram::appendText(at, "\r\n");
    return testprogram::writeWholeFile(outputName, text, static_cast<uint32_t>(at - text)) ? 0 : 1;
}

}  // namespace

int programMain(int argc, char** argv) {
    void (*handler)() = nullptr;
    if (argc == 3 && testprogram::sameText(argv[1], "SLOW")) {
        handler = slowKeyboard;
        standInTicks = static_cast<uint16_t>(testprogram::parseNumber(argv[2], 10));
    } else if (argc == 3 && testprogram::sameText(argv[1], "EAT")) {
        handler = keyEater;
        standInEaten = static_cast<uint16_t>(testprogram::parseNumber(argv[2], 16));
    } else if (argc == 4 && testprogram::sameText(argv[1], "TIME")) {
        return timeKeyboardInterrupts(static_cast<uint16_t>(testprogram::parseNumber(argv[2], 10)), argv[3]);
    } else {
        platform::writeConsoleText("Usage:  KEYHOOK SLOW ticks | KEYHOOK EAT keyword | KEYHOOK TIME keys file\n");
        return 1;
    }
    const testprogram::Hook hook = {0x09, handler};
    testprogram::hookVectors(&hook, 1, &standInPrevious);
    // Keep the whole block: PSP, code, data and stack.
    return testprogram::keepResident(testprogram::wholeProgramParagraphs());
}
