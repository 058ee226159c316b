// One INT 21h call in progress: on the list of active calls and counted in
// the InDOS byte from its start to its end, however it ends (a program
// that terminates inside it leaves by an exception).
#pragma once
#include "platform/host/simulated_dos.h"

namespace host {

class SimulatedDos::CallGuard {
public:
    CallGuard(SimulatedDos& dos, uint8_t function) : dos_(dos) {
        dos_.activeCalls_.push_back({function, false});
        dos_.pc_.writeByte(dosDataSegment, inDosOffset, static_cast<uint8_t>(dos_.inDos() + 1));
    }
    ~CallGuard() {
        if (!dos_.activeCalls_.empty()) dos_.activeCalls_.pop_back();
        dos_.pc_.writeByte(dosDataSegment, inDosOffset, static_cast<uint8_t>(dos_.inDos() - 1));
    }
    CallGuard(const CallGuard&) = delete;
    CallGuard& operator=(const CallGuard&) = delete;

private:
    SimulatedDos& dos_;
};

}  // namespace host
