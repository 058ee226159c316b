#include "engine/interrupt_controller.h"

#include "platform/machine.h"

namespace {

constexpr uint16_t masterCommandPort = 0x20;
constexpr uint16_t slaveCommandPort = 0xA0;
// OCW3: the next reads of the command port return the in-service register,
// or the request register, which is what they return after power-on.
constexpr uint8_t readInServiceRegister = 0x0B;
constexpr uint8_t readRequestRegister = 0x0A;
constexpr uint8_t timerLineBit = 0x01;
constexpr uint8_t keyboardLineBit = 0x02;
constexpr uint8_t timerSpecificEoi = 0x60;  // specific EOI for IRQ 0

// Put back to the request register afterwards: drivers and BIOS code read
// the port without selecting a register first and expect that one.
uint8_t inService(uint16_t port) {
    platform::writePort(port, readInServiceRegister);
    uint8_t lines = platform::readPort(port);
    platform::writePort(port, readRequestRegister);
    return lines;
}

// The slave's lines show on the master's cascade line too, but a slave
// that has had its EOI while the master has not yet is read directly.
uint16_t inServiceLines() {
    return static_cast<uint16_t>(inService(masterCommandPort) | inService(slaveCommandPort) << 8);
}

}  // namespace

bool onlyTimerInService() { return (inServiceLines() & ~timerLineBit) == 0; }

bool noInterruptInService() { return inServiceLines() == 0; }

bool keyboardInService() { return (inService(masterCommandPort) & keyboardLineBit) != 0; }

void acknowledgeTimer() { platform::writePort(masterCommandPort, timerSpecificEoi); }
