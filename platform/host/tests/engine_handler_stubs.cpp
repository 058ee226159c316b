/*
 * Routes each interrupt entry point to a replaceable global handler, passing the registers by
 * reference so that a handler's changes reach the caller. The handlers outlive a single test, so
 * clearHandlers has to run between tests to keep one test's behaviour out of the next.
 */
#include "platform/host/tests/engine_handler_stubs.h"

#include "platform/interrupt_entries.h"

namespace stubs {

Handler keyboardInterrupt;
Handler diskService;
Handler keyboardService;
Handler timerTick;
Handler dosIdle;
Handler multiplex;

void clearHandlers() {
    keyboardInterrupt = nullptr;
    diskService = nullptr;
    keyboardService = nullptr;
    timerTick = nullptr;
    dosIdle = nullptr;
    multiplex = nullptr;
}

}  // namespace stubs

namespace {
void run(const stubs::Handler& handler, platform::Registers& registers) {
    // Calling an empty std::function would throw std::bad_function_call; with the check, an unset
    // handler leaves the registers untouched.
    if (handler) handler(registers);
}
}  // namespace

void handleKeyboardInterrupt(platform::Registers& registers) { run(stubs::keyboardInterrupt, registers); }
void handleDiskService(platform::Registers& registers) { run(stubs::diskService, registers); }
void handleKeyboardService(platform::Registers& registers) { run(stubs::keyboardService, registers); }
void handleTimerTick(platform::Registers& registers) { run(stubs::timerTick, registers); }
void handleDosIdle(platform::Registers& registers) { run(stubs::dosIdle, registers); }
void handleMultiplex(platform::Registers& registers) { run(stubs::multiplex, registers); }
