// What the host's stack switch saw, for the tests (platform/stack_switch.h).
#pragma once

#include "platform/machine.h"

namespace host {

struct StackSwitchLog {
    int calls = 0;                     // runOnStack calls so far
    platform::FarPointer lastTop = {0, 0};  // stackTop of the latest call
    int depth = 0;                     // calls now running
};

const StackSwitchLog& stackSwitchLog();
// Back to no calls; the stack position currentStack reports.
void resetStackSwitch(platform::FarPointer current = {0xFF00, 0xD000});

}  // namespace host
