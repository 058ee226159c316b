// What the simulated DOS does when things go wrong: critical errors on
// drive A: (no disk, a write-protected disk) through the current INT 24h,
// Ctrl+Break through the current INT 23h, and the extended error
// information of 59h and 5D0Ah. The default handlers are the shell's,
// which end the running program.
#include "platform/host/bios_data_area.h"
#include "platform/host/dos_call_guard.h"
#include "platform/host/dos_replies.h"
#include "platform/host/simulated_dos.h"

namespace host {

namespace {

using platform::highByte;
using platform::lowByte;
using platform::makeWord;

constexpr uint8_t breakInterrupt = 0x1B;
constexpr uint8_t controlCInterrupt = 0x23;
constexpr uint8_t criticalErrorInterrupt = 0x24;
// In dosCodeSegment, behind the INT 20h, 21h and 2Fh entries that
// simulated_dos.cpp places at 00h, 10h and 20h.
constexpr uint16_t breakEntryOffset = 0x0040;
constexpr uint16_t controlCEntryOffset = 0x0050;
constexpr uint16_t criticalErrorEntryOffset = 0x0060;
constexpr uint16_t floppyDeviceHeader = 0x0100;  // in dosDataSegment

// AH of INT 24h: bit 0 writing, bits 1-2 the area (3: data), bits 3-5 the
// answers allowed (Fail, Retry, Ignore).
constexpr uint8_t writingBit = 0x01;
constexpr uint8_t dataArea = 0x06;
constexpr uint8_t failAllowed = 0x08;
constexpr uint8_t retryAllowed = 0x10;
constexpr uint8_t ignoreAllowed = 0x20;
constexpr uint8_t answerBits = failAllowed | retryAllowed | ignoreAllowed;
// Error codes in DI.
constexpr uint16_t writeProtected = 0x00;
constexpr uint16_t driveNotReady = 0x02;
// The answer in AL.
constexpr uint8_t answerIgnore = 0;
constexpr uint8_t answerRetry = 1;
constexpr uint8_t answerAbort = 2;
constexpr uint8_t answerFail = 3;
// A handler that answers Retry this often keeps the program waiting for ever.
constexpr int retryLimit = 100;

constexpr uint8_t floppyDrive = 0;  // A:, in AL of INT 24h
constexpr uint8_t biosBreakBit = 0x80;  // of the flag at 0040:0071
constexpr uint8_t controlC = 0x03;

// Class, action and locus of an error code, as 59h reports them.
void classify(DosError error, SimulatedDos::ExtendedError& info) {
    switch (error) {
    case DosError::FileNotFound:
    case DosError::PathNotFound:
    case DosError::NoMoreFiles: info.errorClass = 0x08; info.action = 0x03; info.locus = 0x02; break;
    case DosError::AccessDenied: info.errorClass = 0x03; info.action = 0x03; info.locus = 0x02; break;
    case DosError::TooManyOpenFiles:
    case DosError::NotEnoughMemory: info.errorClass = 0x01; info.action = 0x04; info.locus = 0x01; break;
    case DosError::FailOnCriticalError: info.errorClass = 0x0D; info.action = 0x04; info.locus = 0x01; break;
    default: info.errorClass = 0x07; info.action = 0x04; info.locus = 0x01; break;
    }
}

}  // namespace

void SimulatedDos::installErrorHandlers() {
    breakPending_ = false;
    criticalErrors_ = 0;
    extendedError_ = {};
    const FarPointer breakEntry{breakEntryOffset, dosCodeSegment};
    const FarPointer controlCEntry{controlCEntryOffset, dosCodeSegment};
    const FarPointer criticalErrorEntry{criticalErrorEntryOffset, dosCodeSegment};
    // The console driver's Ctrl+Break: remembered for DOS's next check.
    pc_.mapNativeHandler(breakEntry, [this](Registers&) { breakPending_ = true; });
    // The shell's handlers for the program it runs: a break ends it, and a
    // critical error asks, and the user answers Abort.
    pc_.mapNativeHandler(controlCEntry, [](Registers& r) { r.flags |= platform::carryFlag; });
    pc_.mapNativeHandler(criticalErrorEntry, [this](Registers& r) {
        writeConsoleBytes((highByte(r.ax) & writingBit) ? "Write protect error writing drive A\r\n"
                                                         : "Not ready reading drive A\r\n");
        writeConsoleBytes("Abort, Retry, Fail?A\r\n");
        r.ax = makeWord(highByte(r.ax), answerAbort);
    });
    pc_.setVector(breakInterrupt, breakEntry);
    pc_.setVector(controlCInterrupt, controlCEntry);
    pc_.setVector(criticalErrorInterrupt, criticalErrorEntry);
}

bool SimulatedDos::biosBreakFlag() const { return (pc_.readByte(bda::segment, bda::breakFlag) & biosBreakBit) != 0; }

// A Ctrl+C the user typed, at the head of the BIOS buffer.
bool SimulatedDos::controlCWaiting() const {
    const uint16_t head = pc_.readWord(bda::segment, bda::bufferHead);
    return head != pc_.readWord(bda::segment, bda::bufferTail) && lowByte(pc_.readWord(bda::segment, head)) == controlC;
}

// Three kinds of DOS look for a break, and this one is all of them: MS-DOS
// asks its console driver, whose INT 1Bh handler left the break pending,
// and with BREAK ON it reads the console for a Ctrl+C at every call that
// enters DOS from outside (InDOS was 0); FreeDOS with BREAK ON looks at the
// BIOS's Ctrl+Break flag at every call but 33h. Console calls look always.
// A break taken is echoed as "^C" and a new line, then INT 23h runs.
void SimulatedDos::checkBreak(uint8_t function, bool fromOutside) {
    const bool consoleCall = function >= 0x01 && function <= 0x0C;
    if (!consoleCall && !breakChecking_) return;
    const bool controlCKey = fromOutside && controlCWaiting();
    if (!breakPending_ && !biosBreakFlag() && !controlCKey) return;
    breakPending_ = false;
    pc_.writeByte(bda::segment, bda::breakFlag, static_cast<uint8_t>(pc_.readByte(bda::segment, bda::breakFlag) & ~biosBreakBit));
    if (controlCKey) {
        const uint16_t head = pc_.readWord(bda::segment, bda::bufferHead);
        const uint16_t next = static_cast<uint16_t>(head + 2);
        pc_.writeWord(bda::segment, bda::bufferHead,
                      next >= pc_.readWord(bda::segment, bda::bufferEnd) ? pc_.readWord(bda::segment, bda::bufferStart) : next);
    }
    writeConsoleBytes("^C\r\n");
    Registers registers{};
    pc_.callInterrupt(controlCInterrupt, registers);
    // IRET: the call goes on. RETF with the carry flag set: DOS ends the program.
    if (registers.flags & platform::carryFlag) terminate(ProgramEnd::Exited, 0, 0);
}

DosError SimulatedDos::criticalError(bool writing, uint16_t code) {
    for (int tries = 0; tries < retryLimit; ++tries) {
        ++criticalErrors_;
        // DOS runs the handler with its critical-error flag set and InDOS
        // lowered, so that the handler may call DOS's console functions.
        const uint8_t inDosBefore = inDos();
        pc_.writeByte(dosDataSegment, criticalErrorOffset, 1);
        pc_.writeByte(dosDataSegment, inDosOffset, static_cast<uint8_t>(inDosBefore - 1));
        Registers error{};
        const uint8_t allowed = criticalErrorAnswers_ & answerBits;
        error.ax = makeWord(static_cast<uint8_t>((writing ? writingBit : 0) | dataArea | allowed), floppyDrive);
        error.di = code;
        error.bp = dosDataSegment;
        error.si = floppyDeviceHeader;
        pc_.callInterrupt(criticalErrorInterrupt, error);
        pc_.writeByte(dosDataSegment, criticalErrorOffset, 0);
        pc_.writeByte(dosDataSegment, inDosOffset, inDosBefore);
        uint8_t answer = lowByte(error.ax);
        // Answers not allowed: Ignore and Retry become Fail, Fail becomes Abort.
        if ((answer == answerIgnore && !(allowed & ignoreAllowed)) || (answer == answerRetry && !(allowed & retryAllowed)))
            answer = answerFail;
        if (answer == answerFail && !(allowed & failAllowed)) answer = answerAbort;
        if (answer == answerRetry) continue;
        if (answer == answerAbort) terminate(ProgramEnd::Exited, 0, 0);
        // Ignore: DOS goes on as if the transfer had worked, and with no
        // directory read from the drive the call finds no file to open and
        // no entry to create one in.
        if (answer == answerIgnore) return writing ? DosError::AccessDenied : DosError::FileNotFound;
        return DosError::FailOnCriticalError;
    }
    throw MachineFault("the critical-error handler answered Retry for ever");
}

bool SimulatedDos::onFloppy(uint16_t segment, uint16_t offset) const {
    const uint8_t letter = pc_.readByte(segment, offset);
    return (letter == 'A' || letter == 'a') && pc_.readByte(segment, static_cast<uint16_t>(offset + 1)) == ':';
}

void SimulatedDos::floppyCall(Registers& r, bool writing) {
    switch (floppy_) {
    case FloppyDrive::None: return fail(r, DosError::PathNotFound);
    case FloppyDrive::Empty: return fail(r, criticalError(writing, driveNotReady));
    case FloppyDrive::WriteProtected:
        // A disk with no files on it that refuses every write.
        if (!writing) return fail(r, DosError::FileNotFound);
        return fail(r, criticalError(writing, writeProtected));
    }
}

void SimulatedDos::noteError(const Registers& r) {
    extendedError_ = {};
    extendedError_.code = r.ax;
    classify(static_cast<DosError>(r.ax), extendedError_);
}

void SimulatedDos::getExtendedError(Registers& r) {
    r.ax = extendedError_.code;
    r.bx = makeWord(extendedError_.errorClass, extendedError_.action);
    r.cx = makeWord(extendedError_.locus, lowByte(r.cx));
    r.es = extendedError_.volume.segment;
    r.di = extendedError_.volume.offset;
    succeed(r);
}

void SimulatedDos::serverCall(Registers& r) {
    if (lowByte(r.ax) == 0x06) {
        // The swappable data area: DS:SI, CX bytes swapped in DOS, DX always.
        if (kernel_ == DosKernel::NoSwappableArea) return fail(r, DosError::InvalidFunction);
        r.ds = dosDataSegment;
        r.si = swappableAreaOffset;
        r.cx = 0x0080;
        r.dx = 0x001A;
        return succeed(r);
    }
    if (lowByte(r.ax) != 0x0A) throw MachineFault("INT 21h function 5Dh with AL other than 06h or 0Ah is not simulated");
    // The list at DS:DX: AX, BX, CX, DX, SI, DI, DS, ES, ...
    auto word = [&](uint16_t index) { return pc_.readWord(r.ds, static_cast<uint16_t>(r.dx + 2 * index)); };
    extendedError_.code = word(0);
    extendedError_.errorClass = highByte(word(1));
    extendedError_.action = lowByte(word(1));
    extendedError_.locus = highByte(word(2));
    extendedError_.volume = {word(5), word(7)};
    succeed(r);
}

}  // namespace host
