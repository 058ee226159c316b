// The stack switch on the host: the simulated PC runs C++ on the host's own
// stack, so body is just called. A nested call would, on DOS, start the
// second body on top of the first one's frames: it is a fault here.
#include "platform/host/stack_switch_host.h"

#include "platform/host/simulated_pc.h"
#include "platform/stack_switch.h"

namespace host {

namespace {
StackSwitchLog switchLog;
platform::FarPointer reportedStack = {0xFF00, programDataSegment};
}  // namespace

const StackSwitchLog& stackSwitchLog() { return switchLog; }

void resetStackSwitch(platform::FarPointer current) {
    switchLog = StackSwitchLog{};
    reportedStack = current;
}

}  // namespace host

namespace platform {

FarPointer currentStack() { return host::reportedStack; }

FarPointer programStackTop() { return host::reportedStack; }

void runOnStack(FarPointer stackTop, void (*body)()) {
    if (host::switchLog.depth > 0) throw host::MachineFault("runOnStack called while a switched body still runs");
    ++host::switchLog.calls;
    host::switchLog.lastTop = stackTop;
    ++host::switchLog.depth;
    struct Leave {
        ~Leave() { --host::switchLog.depth; }
    } leave;
    // The body runs on a stack of the engine's own, with room for what
    // comes in while it enables interrupts.
    host::EntryStackScope onOwnStack(host::SimulatedPc::instance(), false);
    body();
}

}  // namespace platform
