// The far addresses of the stubs in dos_guards.S: tiny model, so the code
// segment is our data segment.
#include "platform/dos_guards.h"

#include "platform/program_image.h"

extern "C" {
extern const char ignoreBreakEntry[];
extern const char failCriticalErrorEntry[];
extern const char processExitEntry[];
// dos_guards.S's: what processExitEntry calls, and where it goes on.
extern void (*exitAction)();
extern platform::FarPointer exitNext;
}

namespace platform {

namespace {
constexpr uint16_t terminateAddressOffset = 0x0A;  // in the PSP
}  // namespace

FarPointer ignoreBreakHandler() { return {nearOffset(ignoreBreakEntry), dataSegment()}; }
FarPointer failCriticalErrorHandler() { return {nearOffset(failCriticalErrorEntry), dataSegment()}; }

void runAtProcessExit(void (*action)()) {
    exitAction = action;
    uint16_t psp = programPrefixSegment();
    copyFromFar(&exitNext, psp, terminateAddressOffset, sizeof exitNext);
    FarPointer entry = {nearOffset(processExitEntry), dataSegment()};
    copyToFar(psp, terminateAddressOffset, &entry, sizeof entry);
}

void dropProcessExitAction() {
    copyToFar(programPrefixSegment(), terminateAddressOffset, &exitNext, sizeof exitNext);
}

}  // namespace platform
