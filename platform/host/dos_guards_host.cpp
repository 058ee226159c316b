// platform/dos_guards.h on the simulated PC: native handlers, given new
// far addresses on each request (a reset of the machine forgets them).
#include "platform/dos_guards.h"

#include "platform/host/simulated_pc.h"

namespace platform {

namespace {
constexpr uint8_t failAnswer = 3;
}  // namespace

FarPointer ignoreBreakHandler() {
    return host::SimulatedPc::instance().addNativeHandler([](Registers&) {});
}

FarPointer failCriticalErrorHandler() {
    return host::SimulatedPc::instance().addNativeHandler(
        [](Registers& r) { r.ax = makeWord(highByte(r.ax), failAnswer); });
}

}  // namespace platform
