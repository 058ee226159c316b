// kvncfg hooks no interrupt, so the simulated PC's entries for the engine's
// handlers are never reached here. Defining them keeps the engine out of
// this test binary.
#include <gtest/gtest.h>

#include "platform/interrupt_entries.h"

namespace {

void unexpected(const char* handler) { ADD_FAILURE() << handler << " called, but kvncfg hooks nothing"; }

}  // namespace

void handleKeyboardInterrupt(platform::Registers&) { unexpected("handleKeyboardInterrupt"); }
void handleDiskService(platform::Registers&) { unexpected("handleDiskService"); }
void handleKeyboardService(platform::Registers&) { unexpected("handleKeyboardService"); }
void handleTimerTick(platform::Registers&) { unexpected("handleTimerTick"); }
void handleDosIdle(platform::Registers&) { unexpected("handleDosIdle"); }
void handleMultiplex(platform::Registers&) { unexpected("handleMultiplex"); }
