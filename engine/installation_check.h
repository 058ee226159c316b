// The installation check through the multiplex interrupt, INT 2Fh, which
// only kvnres hooks: a later kvnres asks each candidate number and knows
// its resident copy by the answer, then reads and changes that copy's
// state through the far address the answer gives.
//
// The call: AH = the number, AL = 00h. The answer on our number: AL = FFh
// ("installed"), BX = installedSignature, ES:DI = residentRecord, which
// begins with residentSignature. Any other AL on our number goes on to the
// previous handler; so does every other AH.
#pragma once
#include <stdint.h>

#include "platform/machine.h"
#include "platform/transient.h"

constexpr uint8_t multiplexInterrupt = 0x2F;
constexpr uint8_t installCheckFunction = 0x00;
constexpr uint8_t installedAnswer = 0xFF;
constexpr uint16_t installedSignature = 0x4B56;  // "VK" in BL, BH

constexpr uint16_t residentSignatureLength = 8;
// The last character counts the versions of the record's layout. Start-up
// data: the resident copy answers with its record, which holds a copy.
TRANSIENT_CONST constexpr char residentSignature[residentSignatureLength + 1] = "KEYVANE1";

struct __attribute__((packed)) ResidentRecord {
    char signature[residentSignatureLength];  // residentSignature, no terminating zero
    uint16_t programSegment;                  // the resident copy's PSP, for its removal
};
static_assert(sizeof(ResidentRecord) == 10, "a later kvnres reads this layout");

// Counted by the timer tick handler, ticks its entry passed on included: a
// later kvnres tells a copy whose vectors were put back under it (by a
// kvnrun it was installed inside of) from a live one by whether it counts.
extern uint16_t ticksSeen;

// Set at installation, before the vector; 0 (no number) until then.
extern uint8_t multiplexNumber;
extern ResidentRecord residentRecord;
extern platform::FarPointer previousMultiplex;

// Back to "not installed"; for the tests, whose program statics outlive a
// simulated machine.
void resetInstallationCheck();
