#include "engine/popup_schedule.h"

#include "engine/engine_state.h"
#include "engine/popup_menu.h"
#include "engine/screen_output.h"
#include "platform/stack_switch.h"

namespace {

constexpr uint16_t interruptControllerPort = 0x20;
constexpr uint8_t endOfInterrupt = 0x20;
// What the InDOS byte holds while DOS waits for console input and issues
// the idle call.
constexpr uint8_t inDosAtIdle = 1;

uint8_t inDosByte() { return platform::readFarByte(inDosFlag.segment, inDosFlag.offset); }
void setInDosByte(uint8_t value) { platform::writeFarByte(inDosFlag.segment, inDosFlag.offset, value); }

void popupOnEngineStack() {
    platform::enableInterrupts();
    detectVideo();
    saveScreenRow(0);
    runMenu();
    restoreScreenRow();
    platform::disableInterrupts();
}

void checkPopupAtIdle() {
    // DOS issues the idle call from its console wait, where it may be
    // entered again: InDOS is 1 there, and is not looked at.
    if (popupActive || !popupRequest || busyCount != 0) return;
    popupRequest = 0;
    setInDosByte(0);
    runPopup();
    setInDosByte(inDosAtIdle);
}

}  // namespace

platform::FarPointer previousDiskService = {0, 0};
platform::FarPointer previousDosIdle = {0, 0};

void runPopup() {
    platform::disableInterrupts();
    popupActive = 1;
    platform::runOnStack(engineStack, popupOnEngineStack);
    popupActive = 0;
    platform::enableInterrupts();
}

void checkPopupAtTick() {
    if (popupActive || !popupRequest || inDosByte() != 0 || busyCount != 0) return;
    // The popup waits for keys with the timer interrupt still in service:
    // the controller must hear the end of it now, or no tick or key comes.
    platform::writePort(interruptControllerPort, endOfInterrupt);
    popupRequest = 0;
    runPopup();
}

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
