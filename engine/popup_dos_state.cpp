#include "engine/popup_dos_state.h"

#include "engine/engine_state.h"
#include "platform/dos_guards.h"
#include "platform/program_image.h"

namespace {

constexpr uint8_t dosInterrupt = 0x21;
constexpr uint8_t breakInterrupt = 0x1B;  // the BIOS's Ctrl+Break
constexpr uint8_t controlCInterrupt = 0x23;
constexpr uint8_t criticalErrorInterrupt = 0x24;

constexpr uint8_t setDtaFunction = 0x1A;
constexpr uint8_t getDtaFunction = 0x2F;
constexpr uint8_t versionFunction = 0x30;
constexpr uint8_t setPspFunction = 0x50;
constexpr uint8_t getPspFunction = 0x51;
constexpr uint8_t extendedErrorFunction = 0x59;
constexpr uint8_t serverFunction = 0x5D;  // AL 0Ah: set extended error
constexpr uint8_t setExtendedError = 0x0A;
constexpr uint16_t defaultDtaOffset = 0x80;  // in the PSP

// 59h exists from DOS 3.0 on, 5D0Ah from 3.1 on. Before DOS 3.0, 50h and
// 51h switch to DOS's own stack unless the critical-error flag (the byte
// behind InDOS there) is set, which makes them safe inside INT 28h.
constexpr uint16_t firstExtendedErrorVersion = 0x0300;
constexpr uint16_t firstSetExtendedErrorVersion = 0x030A;

uint16_t enginePsp = 0;
uint16_t dosVersion = 0;  // major high, minor low

// What was the program's, kept while the popup runs.
platform::FarPointer savedBreak = {0, 0};
platform::FarPointer savedControlC = {0, 0};
platform::FarPointer savedCriticalError = {0, 0};
platform::FarPointer savedDta = {0, 0};
uint16_t savedPsp = 0;
bool extendedErrorSaved = false;

// The list 5D0Ah reads: AX, BX, CX, DX, SI, DI, DS, ES, a reserved word,
// the computer and the process. 59h gives back the first ones.
struct __attribute__((packed)) ErrorList {
    uint16_t ax, bx, cx, dx, si, di, ds, es, reserved, computer, process;
};
static_assert(sizeof(ErrorList) == 22, "DOS reads an 11-word list");
ErrorList savedError;

platform::Registers dosCall(uint8_t function, uint8_t subfunction = 0) {
    platform::Registers registers = {};
    registers.ax = platform::makeWord(function, subfunction);
    registers.ds = registers.es = platform::dataSegment();
    return registers;
}

void callDos(platform::Registers& registers) { platform::callInterrupt(dosInterrupt, registers); }

// 50h and 51h, as each DOS version lets them be called from the popup.
void callPspFunction(platform::Registers& registers) {
    if (dosVersion >= firstExtendedErrorVersion) {
        callDos(registers);
        return;
    }
    uint16_t flagOffset = static_cast<uint16_t>(inDosFlag.offset + 1);
    uint8_t flag = platform::readFarByte(inDosFlag.segment, flagOffset);
    platform::writeFarByte(inDosFlag.segment, flagOffset, 1);
    callDos(registers);
    platform::writeFarByte(inDosFlag.segment, flagOffset, flag);
}

void saveExtendedError() {
    extendedErrorSaved = dosVersion >= firstSetExtendedErrorVersion;
    if (!extendedErrorSaved) return;
    platform::Registers registers = dosCall(extendedErrorFunction);
    registers.bx = 0;
    callDos(registers);
    savedError = {};
    savedError.ax = registers.ax;
    savedError.bx = registers.bx;
    savedError.cx = registers.cx;
    savedError.di = registers.di;  // ES:DI: the volume of a disk-change error
    savedError.es = registers.es;
    savedError.process = savedPsp;
}

void restoreExtendedError() {
    if (!extendedErrorSaved) return;
    platform::Registers registers = dosCall(serverFunction, setExtendedError);
    registers.dx = platform::nearOffset(&savedError);
    callDos(registers);
}

}  // namespace

void recordEngineProcess() {
    enginePsp = platform::programPrefixSegment();
    platform::Registers registers = dosCall(versionFunction);
    callDos(registers);
    // AL major, AH minor.
    dosVersion = platform::makeWord(platform::lowByte(registers.ax), platform::highByte(registers.ax));
}

uint16_t enginePrefixSegment() { return enginePsp; }

void takeOverDosState() {
    // 51h cannot fail; the extended error is read before any call of ours
    // that could.
    platform::Registers psp = dosCall(getPspFunction);
    callPspFunction(psp);
    savedPsp = psp.bx;
    saveExtendedError();

    savedBreak = platform::getVector(breakInterrupt);
    savedControlC = platform::getVector(controlCInterrupt);
    savedCriticalError = platform::getVector(criticalErrorInterrupt);
    platform::setVector(breakInterrupt, platform::ignoreBreakHandler());
    platform::setVector(controlCInterrupt, platform::ignoreBreakHandler());
    platform::setVector(criticalErrorInterrupt, platform::failCriticalErrorHandler());

    platform::Registers ours = dosCall(setPspFunction);
    ours.bx = enginePsp;
    callPspFunction(ours);

    platform::Registers dta = dosCall(getDtaFunction);
    callDos(dta);
    savedDta = {dta.bx, dta.es};
    platform::Registers own = dosCall(setDtaFunction);
    own.ds = enginePsp;
    own.dx = defaultDtaOffset;
    callDos(own);
}

void giveBackDosState() {
    platform::Registers dta = dosCall(setDtaFunction);
    dta.ds = savedDta.segment;
    dta.dx = savedDta.offset;
    callDos(dta);

    platform::Registers psp = dosCall(setPspFunction);
    psp.bx = savedPsp;
    callPspFunction(psp);

    platform::setVector(criticalErrorInterrupt, savedCriticalError);
    platform::setVector(controlCInterrupt, savedControlC);
    platform::setVector(breakInterrupt, savedBreak);
    restoreExtendedError();
}
