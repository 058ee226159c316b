#include "engine/interrupt_controller.h"

#include "platform/machine.h"

namespace {

constexpr uint16_t masterCommandPort = 0x20;
constexpr uint16_t slaveCommandPort = 0xA0;
// OCW3: the next read of the command port returns the in-service register
// (after a reset it returns the request register).
constexpr uint8_t readInServiceRegister = 0x0B;
constexpr uint8_t timerLineBit = 0x01;
constexpr uint8_t timerSpecificEoi = 0x60;  // specific EOI for IRQ 0

uint8_t inService(uint16_t port) {
    platform::writePort(port, readInServiceRegister);
    return platform::readPort(port);
}

// The slave's lines show on the master's cascade line too, but a slave
// that has had its EOI while the master has not yet is read directly.
uint16_t inServiceLines() {
    return static_cast<uint16_t>(inService(masterCommandPort) | inService(slaveCommandPort) << 8);
}

}  // namespace

bool onlyTimerInService() { return (inServiceLines() & ~timerLineBit) == 0; }

bool noInterruptInService() { return inServiceLines() == 0; }

void acknowledgeTimer() { platform::writePort(masterCommandPort, timerSpecificEoi); }
