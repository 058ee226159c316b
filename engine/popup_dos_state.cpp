#include "engine/popup_dos_state.h"

#include "engine/engine_state.h"
#include "engine/keyboard_interrupt.h"
#include "platform/dos_guards.h"
#include "platform/keyboard_buffer.h"
#include "platform/program_image.h"
#include "platform/transient.h"

namespace {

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
constexpr uint8_t breakCheckFunction = 0x33;  // AL 0: get into DL, 1: set from DL
constexpr uint8_t getBreakCheck = 0x00;
constexpr uint8_t setBreakCheck = 0x01;
constexpr uint16_t defaultDtaOffset = 0x80;  // in the PSP
// DOS keeps the caller's SS:SP in the current PSP at every call, and
// returns from EXEC to what the parent's PSP holds there: kvnrun waits in
// EXEC while the popup makes our PSP current, so its word pair is kept.
constexpr uint16_t savedStackOffset = 0x2E;

// 59h exists from DOS 3.0 on, 5D0Ah from 3.1 on. Before DOS 3.0, 50h and
// 51h switch to DOS's own stack unless the critical-error flag (the byte
// behind InDOS there) is set, which makes them safe inside INT 28h.
constexpr uint16_t firstExtendedErrorVersion = 0x0300;
constexpr uint16_t firstSetExtendedErrorVersion = 0x030A;

uint16_t enginePsp = 0;
uint16_t dosVersion = 0;  // major high, minor low

// What was the program's, kept while the popup runs. The DTA's address
// fits into the 4 bytes of the PSP's spare part behind the row buffer.
PSP_SPARE_BUFFER platform::FarPointer savedDta;
uint16_t engineStackInPsp[2];
uint16_t savedPsp = 0;
bool extendedErrorSaved = false;
uint8_t savedBreakCheck = 0;

// The list 5D0Ah reads: AX, BX, CX, DX, SI, DI, DS, ES, a reserved word,
// the computer and the process. 59h gives back the first ones.
struct __attribute__((packed)) ErrorList {
    uint16_t ax, bx, cx, dx, si, di, ds, es, reserved, computer, process;
};
static_assert(sizeof(ErrorList) == 22, "DOS reads an 11-word list");
ErrorList savedError;

platform::DosCallRegisters& dos = platform::dosCallRegisters;
// The popup may have come between foreground code's filling of the block
// and its call (a launcher's start-up, kvnrun's unhooking): it finds the
// block as that code left it.
platform::DosCallRegisters foregroundBlock;

uint16_t callDos(uint8_t function, uint8_t subfunction = 0) {
    platform::dosCall(platform::makeWord(function, subfunction));
    return dos.ax;
}

// 50h and 51h, as each DOS version lets them be called from the popup.
uint16_t callPspFunction(uint8_t function, uint16_t bx) {
    dos.bx = bx;
    if (dosVersion >= firstExtendedErrorVersion) {
        callDos(function);
        return dos.bx;
    }
    uint16_t flagOffset = static_cast<uint16_t>(inDosFlag.offset + 1);
    uint8_t flag = platform::readFarByte(inDosFlag.segment, flagOffset);
    platform::writeFarByte(inDosFlag.segment, flagOffset, 1);
    callDos(function);
    platform::writeFarByte(inDosFlag.segment, flagOffset, flag);
    return dos.bx;
}

// 1Ah.
void setDta(platform::FarPointer dta) {
    dos.dx = dta.offset;
    dos.ds = dta.segment;
    callDos(setDtaFunction);
}

// The keys the program had waiting when we opened (what a macro fed and
// what the user typed ahead) are its own, not the menu's: they wait here
// while the BIOS's buffer serves the popup, through the BIOS's own reads
// with all their translation, and go back in front of what is left in it
// when we close. 15 keys in all go back, those typed into the popup and
// left unread behind them: the newest beyond are lost, as they would be in
// a full buffer. From an enlarged buffer the menu reads what waits past
// the first 15. A Ctrl+Break pending as we open is ours, dropped when we
// close: its key word too, which the BIOS stored behind a flush of the
// buffer and which is not set aside, as is one typed into the popup and
// left unread in front of the keys left.
uint16_t keysAside[platform::keyboardBufferRoom];
uint8_t keysAsideCount = 0;

// The vectors replaced, in this order: a count of two leaves INT 1Bh alone.
constexpr uint8_t guardedVectors[] = {controlCInterrupt, criticalErrorInterrupt, breakInterrupt};
static_assert(sizeof guardedVectors == guardedWithBiosBreak, "one saved vector for each");
platform::FarPointer savedVectors[guardedWithBiosBreak];

}  // namespace

TRANSIENT_CODE void recordEngineProcess() {
    enginePsp = platform::programPrefixSegment();
    uint16_t version = callDos(versionFunction);
    // AL major, AH minor.
    dosVersion = platform::makeWord(platform::lowByte(version), platform::highByte(version));
}

uint16_t enginePrefixSegment() { return enginePsp; }

void takeBreakAndErrorHandling(platform::FarPointer* saved, uint8_t count) {
    platform::disableInterrupts();
    for (uint8_t i = 0; i < count; ++i) {
        saved[i] = platform::readVectorTable(guardedVectors[i]);
        platform::writeVectorTable(guardedVectors[i], guardedVectors[i] == criticalErrorInterrupt
                                                          ? platform::failCriticalErrorHandler()
                                                          : platform::ignoreBreakHandler());
    }
    platform::enableInterrupts();
}

void giveBackBreakAndErrorHandling(const platform::FarPointer* saved, uint8_t count) {
    platform::disableInterrupts();
    // A loop, not three copies of its body: 16 bytes less of resident code.
#pragma GCC unroll 1
    for (uint8_t i = 0; i < count; ++i) platform::writeVectorTable(guardedVectors[i], saved[i]);
    platform::enableInterrupts();
}

uint16_t interruptedProgramPsp() { return savedPsp; }

void takeOverDosState() {
    foregroundBlock = dos;
    takeBreakAndErrorHandling(savedVectors, guardedWithBiosBreak);
    // DOS looks for a break at its calls with BREAK ON (FreeDOS's default),
    // and would echo "^C" onto the program's screen: off while we call it,
    // with the one call that looks for none.
    callDos(breakCheckFunction, getBreakCheck);
    savedBreakCheck = platform::lowByte(dos.dx);
    dos.dx = 0;
    callDos(breakCheckFunction, setBreakCheck);
    platform::disableInterrupts();
    keysAsideCount = platform::takeKeyboardBuffer(keysAside, 0, false);
    platform::enableInterrupts();
    // 51h cannot fail; the extended error is read before any call of ours
    // that could.
    savedPsp = callPspFunction(getPspFunction, 0);
    extendedErrorSaved = dosVersion >= firstSetExtendedErrorVersion;
    if (extendedErrorSaved) {
        dos.bx = 0;  // the version 59h asks for
        callDos(extendedErrorFunction);
        // DX, SI, DS and the words behind ES stay 0 as in a fresh list.
        savedError.ax = dos.ax;
        savedError.bx = dos.bx;
        savedError.cx = dos.cx;
        savedError.di = dos.di;  // ES:DI: the volume of a disk-change error
        savedError.es = dos.es;
        savedError.process = savedPsp;
    }
    platform::copyFromFar(engineStackInPsp, enginePsp, savedStackOffset, sizeof engineStackInPsp);
    callPspFunction(setPspFunction, enginePsp);
    callDos(getDtaFunction);
    savedDta = {dos.bx, dos.es};
    setDta({defaultDtaOffset, enginePsp});
}

void giveBackDosState() {
    setDta(savedDta);
    callPspFunction(setPspFunction, savedPsp);
    platform::copyToFar(enginePsp, savedStackOffset, engineStackInPsp, sizeof engineStackInPsp);
    // Last: no call of ours may fail after it.
    if (extendedErrorSaved) {
        dos.dx = platform::nearOffset(&savedError);
        dos.ds = platform::dataSegment();
        callDos(serverFunction, setExtendedError);
    }
    dos.dx = savedBreakCheck;
    callDos(breakCheckFunction, setBreakCheck);
    // The keys go back with the BIOS's Ctrl+Break flag dropped: a break
    // while we were open (our INT 1Bh kept it from DOS's console driver),
    // or pending when we opened, was ours, and the flag would make FreeDOS
    // take it at the program's next call.
    platform::disableInterrupts();
    platform::takeKeyboardBuffer(keysAside, keysAsideCount, true);
    platform::enableInterrupts();
    giveBackBreakAndErrorHandling(savedVectors, guardedWithBiosBreak);
    dos = foregroundBlock;
}
