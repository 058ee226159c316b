// platform/dos_guards.h on the simulated PC: native handlers, given new
// far addresses on each request (a reset of the machine forgets them).
#include "platform/dos_guards.h"

#include "platform/host/simulated_pc.h"
#include "platform/program_image.h"

namespace platform {

namespace {
constexpr uint8_t ignoreAnswer = 0;
constexpr uint8_t failAnswer = 3;
constexpr uint8_t failAllowed = 0x08;    // AH bit 3
constexpr uint8_t ignoreAllowed = 0x20;  // AH bit 5
constexpr uint16_t terminateAddressOffset = 0x0A;  // in the PSP

void (*exitAction)() = nullptr;
FarPointer exitNext = {0, 0};
uint16_t exitPsp = 0;

void writeTerminateAddress(FarPointer address) {
    host::SimulatedPc& pc = host::SimulatedPc::instance();
    pc.writeWord(exitPsp, terminateAddressOffset, address.offset);
    pc.writeWord(exitPsp, terminateAddressOffset + 2, address.segment);
}
}  // namespace

FarPointer ignoreBreakHandler() {
    return host::SimulatedPc::instance().addNativeHandler([](Registers&) {});
}

FarPointer failCriticalErrorHandler() {
    return host::SimulatedPc::instance().addNativeHandler(
        [](Registers& r) {
            // As the DOS side's entry: Fail, or Ignore when only that is
            // safe; a Fail not allowed is DOS's Abort of the engine's PSP.
            const uint8_t allowed = highByte(r.ax);
            const bool ignore = !(allowed & failAllowed) && (allowed & ignoreAllowed);
            r.ax = makeWord(highByte(r.ax), ignore ? ignoreAnswer : failAnswer);
        });
}

void runAtProcessExit(void (*action)()) {
    host::SimulatedPc& pc = host::SimulatedPc::instance();
    exitAction = action;
    exitPsp = programPrefixSegment();
    exitNext = {pc.readWord(exitPsp, terminateAddressOffset), pc.readWord(exitPsp, terminateAddressOffset + 2)};
    // As the DOS side's stub: the action with interrupts off, then on to
    // the address that stood there.
    writeTerminateAddress(pc.addNativeHandler([](Registers& registers) {
        host::SimulatedPc& machine = host::SimulatedPc::instance();
        const bool enabled = machine.interruptsEnabled();
        machine.setInterruptFlag(false);
        exitAction();
        // DOS set INT 22h from the PSP.
        machine.setVector(0x22, exitNext);
        machine.setInterruptFlag(enabled);
        machine.jumpToVector(exitNext, registers);
    }));
}

void dropProcessExitAction() { writeTerminateAddress(exitNext); }

}  // namespace platform
