// Stand-ins for the engine's five interrupt handlers, so that the
// simulation's own tests link without the engine. Each test installs the
// behaviour it needs; an empty one just returns.
#pragma once
#include <functional>

#include "platform/machine.h"

namespace stubs {

using Handler = std::function<void(platform::Registers&)>;

extern Handler keyboardInterrupt;
extern Handler diskService;
extern Handler keyboardService;
extern Handler timerTick;
extern Handler dosIdle;
extern Handler multiplex;

void clearHandlers();

}  // namespace stubs
