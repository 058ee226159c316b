#include "resident/installation.h"

#include "common/macro_file.h"
#include "engine/dos_calls.h"
#include "engine/engine_state.h"
#include "engine/interrupt_hooks.h"
#include "engine/player.h"
#include "platform/program_image.h"

namespace {

// The store's block is storeSize / 16 + 1 paragraphs; one more reaches past
// its end.
constexpr uint16_t paragraphsPastStore = 2;

}  // namespace

void installEngine(platform::FarPointer popupStack) {
    // Everything a handler reads is set before the first vector changes.
    engineStack = popupStack;
    hookEngineVectors();
    if (autoStart) selectFirstMacro();
}

uint16_t residentParagraphsFor(uint16_t storeBytes, uint16_t storeSegment, uint16_t programSegment) {
    return static_cast<uint16_t>(storeBytes / paragraphBytes + storeSegment + paragraphsPastStore - programSegment);
}

void stayResident() {
    uint16_t paragraphs = residentParagraphsFor(storeSize, storeStart.segment, platform::programPrefixSegment());
    dosKeepResident(paragraphs, 0);
}
