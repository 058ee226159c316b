// Finding kvnres's resident copy through the installation check, and
// reading and writing that copy's variables. Since only the same build is
// ever touched, each variable of the resident copy lies at the offset of
// our own variable of the same name, in the copy's segment.
#pragma once
#include <stdint.h>

#include "platform/machine.h"
#include "resident/startup_store.h"

struct ResidentCopy {
    uint16_t dataSegment;     // code, data and stack of the resident copy
    uint16_t programSegment;  // its PSP
    uint8_t multiplexNumber;
};

enum class CopyFound : uint8_t {
    None,        // no number answered with the engine's signature
    SameBuild,   // this build is resident: it can be loaded into and removed
    OtherBuild,  // a kvnres of another build answered: its layout is unknown
};

struct MultiplexSurvey {
    CopyFound found;
    ResidentCopy copy;   // when found
    uint8_t freeNumber;  // the first number no one answered on; 0: none left
};

// Asks each number that DOS leaves to programs (C0h to FFh) in turn.
void surveyMultiplexNumbers(MultiplexSurvey& survey);

// Makes this program answer the installation check on that number: sets
// the record and hooks INT 2Fh after the engine's other vectors.
void installInstallationCheck(uint8_t number);

// The resident engine is claimed as its popup claims it: while popupActive
// is set its handlers leave the store, the player and the recorder alone.
// Only an idle engine with no popup open is claimed: null then, else the
// reason as a message line.
const char* claimResidentEngine(const ResidentCopy& copy);
void releaseResidentEngine(const ResidentCopy& copy);

// What kvnres says when a copy of another build answers: it cannot reach
// into a layout it does not know.
extern const char otherBuildMessage[];

// A refusal: the pieces of its message one after the other, then the bell.
// Returns the exit code 1.
int refuse(const char* first, const char* second = noText, const char* third = noText);

// The resident copy's value of our variable own, and the change of it.
template <typename T>
__attribute__((always_inline)) inline
T residentValue(const ResidentCopy& copy, const T& own) {
    T value;
    platform::copyFromFar(&value, copy.dataSegment, platform::nearOffset(&own), sizeof value);
    return value;
}

template <typename T>
__attribute__((always_inline)) inline
void setResidentValue(const ResidentCopy& copy, const T& own, const T& value) {
    platform::copyToFar(copy.dataSegment, platform::nearOffset(&own), &value, sizeof value);
}
