// The far addresses of the stubs in dos_guards.S: tiny model, so the code
// segment is our data segment.
#include "platform/dos_guards.h"

extern "C" const char ignoreBreakEntry[];
extern "C" const char failCriticalErrorEntry[];

namespace platform {

FarPointer ignoreBreakHandler() { return {nearOffset(ignoreBreakEntry), dataSegment()}; }
FarPointer failCriticalErrorHandler() { return {nearOffset(failCriticalErrorEntry), dataSegment()}; }

}  // namespace platform
