// platform/dos_guards.h on the simulated PC: native handlers, given new
// far addresses on each request (a reset of the machine forgets them).
#include "platform/dos_guards.h"

#include "platform/host/simulated_pc.h"

namespace platform {

namespace {
constexpr uint8_t ignoreAnswer = 0;
constexpr uint8_t failAnswer = 3;
constexpr uint8_t failAllowed = 0x08;    // AH bit 3
constexpr uint8_t ignoreAllowed = 0x20;  // AH bit 5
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

}  // namespace platform
