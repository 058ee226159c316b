#include "engine/popup_schedule.h"

#include "engine/engine_state.h"

platform::FarPointer previousDiskService = {0, 0};
platform::FarPointer previousDosIdle = {0, 0};

// The popup and its menu are not built yet: until they are, a request stays
// pending and both checks leave it alone.
void checkPopupAtTick() {}

namespace {
void checkPopupAtIdle() {}
}  // namespace

void handleDiskService(platform::Registers& registers) {
    // Counted so that the popup never starts in the middle of a disk call.
    ++busyCount;
    platform::Registers chained = registers;
    platform::callVector(previousDiskService, chained);
    uint16_t callerDs = registers.ds;
    uint16_t callerBp = registers.bp;
    registers = chained;
    registers.ds = callerDs;
    registers.bp = callerBp;
    registers.flags = static_cast<uint16_t>(chained.flags | platform::interruptFlag);
    --busyCount;
}

void handleDosIdle(platform::Registers& registers) {
    platform::Registers chained = registers;
    platform::callVector(previousDosIdle, chained);
    checkPopupAtIdle();
}
