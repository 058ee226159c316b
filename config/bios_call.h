// Software interrupts of the BIOS and DOS as the configurator issues them.
#pragma once
#include <stdint.h>

#include "platform/machine.h"

constexpr uint8_t videoService = 0x10;
constexpr uint8_t keyboardService = 0x16;
constexpr uint8_t dosService = 0x21;

// A register set with AX given and DS = ES = our own segment, so that a
// handler that looks at them finds our data and never a stray segment.
inline platform::Registers registersFor(uint16_t ax) {
    platform::Registers registers = {};
    registers.ax = ax;
    registers.ds = platform::dataSegment();
    registers.es = registers.ds;
    return registers;
}

// INT number with AX = function:subfunction; the results come back.
inline platform::Registers callService(uint8_t number, platform::Registers registers) {
    platform::callInterrupt(number, registers);
    return registers;
}
