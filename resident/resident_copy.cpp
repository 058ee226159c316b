#include "resident/resident_copy.h"

#include "engine/engine_state.h"
#include "engine/installation_check.h"
#include "engine/screen_output.h"
#include "platform/interrupt_entries.h"
#include "platform/program_image.h"
#include "platform/transient.h"

namespace {

// The numbers DOS leaves to programs; below C0h it keeps them for itself.
constexpr uint8_t firstCandidate = 0xC0;
constexpr uint8_t lastCandidate = 0xFF;
// What a handler answers for "not installed"; every other answer means the
// number is taken (FFh installed, 01h "not installed, do not install").
constexpr uint8_t notInstalledAnswer = 0x00;
// The BIOS's tick count, 0040:006C; and how long a copy has to show that
// its timer handler still runs: two ticks of the BIOS, so that one whole
// tick lies between the two readings.
constexpr uint16_t biosTickOffset = 0x006C;
constexpr uint16_t ticksToWatch = 2;
// Bounds the wait should the BIOS count stand still.
constexpr uint16_t mostWaits = 1000;

TRANSIENT_CONST const char menuOpen[] = "The KVNRES menu is open: nothing changed.\n";
TRANSIENT_CONST const char recording[] = "KVNRES is recording a macro: nothing changed.\n";
TRANSIENT_CONST const char playing[] = "KVNRES is playing a macro: nothing changed.\n";

// What DS:SI and ES:DI point at when a number is asked: an installation
// check of another program may fill or read a buffer there.
constexpr uint16_t surveyBufferBytes = 64;
TRANSIENT_BSS uint8_t surveyBuffer[surveyBufferBytes];

TRANSIENT_CODE bool recordSignatureAt(platform::FarPointer record) {
    for (uint16_t i = 0; i < residentSignatureLength; ++i)
        if (platform::readFarByte(record.segment, static_cast<uint16_t>(record.offset + i)) !=
            static_cast<uint8_t>(residentSignature[i]))
            return false;
    return true;
}

TRANSIENT_CODE uint16_t biosTicks() { return platform::readFarWord(biosDataSegment, biosTickOffset); }

// A copy installed inside kvnrun's program is cut out of the chains when
// kvnrun puts its vectors back, but still answers on INT 2Fh, which kvnrun
// does not hook. Its timer handler no longer counts: it is left alone, and
// a new copy can be installed.
TRANSIENT_CODE bool copyIsLive(const ResidentCopy& copy) {
    uint16_t before = residentValue(copy, ticksSeen);
    uint16_t start = biosTicks();
    for (uint16_t waits = 0; waits < mostWaits && static_cast<uint16_t>(biosTicks() - start) < ticksToWatch; ++waits)
        platform::idleWait();
    return residentValue(copy, ticksSeen) != before;
}

}  // namespace

TRANSIENT_CONST const char otherBuildMessage[] = "Another version of KVNRES is resident: nothing changed.\n";

TRANSIENT_CODE void surveyMultiplexNumbers(MultiplexSurvey& survey) {
    survey = MultiplexSurvey{CopyFound::None, ResidentCopy{0, 0, 0}, 0};
    for (uint16_t number = firstCandidate; number <= lastCandidate; ++number) {
        platform::Registers registers = {};
        registers.ax = platform::makeWord(static_cast<uint8_t>(number), installCheckFunction);
        registers.ds = registers.es = platform::dataSegment();
        registers.si = registers.di = platform::nearOffset(surveyBuffer);
        platform::callInterrupt(multiplexInterrupt, registers);
        uint8_t answer = platform::lowByte(registers.ax);
        if (answer == notInstalledAnswer) {
            if (survey.freeNumber == 0) survey.freeNumber = static_cast<uint8_t>(number);
            continue;
        }
        platform::FarPointer record = {registers.di, registers.es};
        if (answer != installedAnswer || registers.bx != installedSignature || !recordSignatureAt(record)) continue;
        survey.copy.dataSegment = record.segment;
        survey.copy.multiplexNumber = static_cast<uint8_t>(number);
        survey.copy.programSegment = platform::readFarWord(
            record.segment, static_cast<uint16_t>(record.offset + __builtin_offsetof(ResidentRecord, programSegment)));
        if (!platform::sameProgramAt(record.segment)) {
            survey.found = CopyFound::OtherBuild;
            return;
        }
        if (!copyIsLive(survey.copy)) continue;
        survey.found = CopyFound::SameBuild;
        return;
    }
}

TRANSIENT_CODE void installInstallationCheck(uint8_t number) {
    for (uint16_t i = 0; i < residentSignatureLength; ++i) residentRecord.signature[i] = residentSignature[i];
    residentRecord.programSegment = platform::programPrefixSegment();
    multiplexNumber = number;
    platform::setMultiplexFilter(number);
    constexpr uint8_t vector = static_cast<uint8_t>(platform::HookedInterrupt::Multiplex);
    platform::disableInterrupts();
    previousMultiplex = platform::getVector(vector);
    platform::setVector(vector, platform::hookEntry(platform::HookedInterrupt::Multiplex));
    platform::enableInterrupts();
}

TRANSIENT_CODE const char* claimResidentEngine(const ResidentCopy& copy) {
    const char* refusal = nullptr;
    platform::disableInterrupts();
    // A paused engine is held in the mode it was paused in: paused at the
    // idle menu it records and plays nothing.
    EngineMode mode = residentValue(copy, engineMode);
    if (mode == EngineMode::Paused) mode = residentValue(copy, pausedMode);
    if (residentValue(copy, popupActive) != 0)
        refusal = menuOpen;
    else if (mode == EngineMode::Recording)
        refusal = recording;
    else if (mode != EngineMode::Idle)
        refusal = playing;
    else
        setResidentValue(copy, popupActive, uint16_t{1});
    platform::enableInterrupts();
    return refusal;
}

TRANSIENT_CODE void releaseResidentEngine(const ResidentCopy& copy) { setResidentValue(copy, popupActive, uint16_t{0}); }

TRANSIENT_CODE int refuse(const char* first, const char* second, const char* third) {
    printString(first);
    printString(second);
    printString(third);
    ringBell();
    return 1;
}

