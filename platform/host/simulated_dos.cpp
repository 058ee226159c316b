// The simulated DOS's core: installation over the simulated PC, the INT 21h
// dispatcher with the InDOS byte and the re-entry rule, and the small
// functions (vectors, version, PSP, DTA, drive, break flag).
#include "platform/host/simulated_dos.h"

#include <stdio.h>
#include <stdlib.h>

#include <filesystem>
#include <stdexcept>

#include "platform/host/bios_data_area.h"
#include "platform/host/dos_call_guard.h"
#include "platform/host/dos_replies.h"

namespace host {

namespace {

using platform::highByte;
using platform::lowByte;
using platform::makeWord;

constexpr uint8_t dosInterrupt = 0x21;
constexpr uint8_t terminateInterrupt = 0x20;
constexpr uint16_t terminateEntryOffset = 0x0000;
constexpr uint16_t dosEntryOffset = 0x0010;
constexpr uint8_t multiplexInterrupt = 0x2F;
constexpr uint16_t multiplexEntryOffset = 0x0020;  // dos_errors.cpp's entries follow from 40h on, EXEC's return at 70h
constexpr uint16_t firstMcbWordOffset = listOfListsOffset - 2;
// MS-DOS 5.00, OEM FFh.
constexpr uint16_t dosVersion = 0x0005;
constexpr uint16_t dos3Version = 0x1E03;  // 3.30: AL major, AH minor
constexpr uint16_t dosOem = 0xFF00;
constexpr uint8_t bootDrive = 3;  // C:
constexpr uint8_t lastDrive = 3;
constexpr uint8_t currentDriveIndex = 2;  // C: counted from A: = 0

// The DOS that the machine calls now; a new one takes over from an old one.
const SimulatedDos* installedDos = nullptr;

std::string hexByte(uint8_t value) {
    char text[4];
    snprintf(text, sizeof text, "%02X", value);
    return text;
}

}  // namespace

SimulatedDos::SimulatedDos(SimulatedPc& pc, const std::string& sandbox) : pc_(pc), sandbox_(sandbox) {
    if (sandbox_.empty()) {
        std::string pattern = (std::filesystem::temp_directory_path() / "keyvane-dos-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a sandbox folder");
        sandbox_ = pattern;
        ownsSandbox_ = true;
    } else {
        std::filesystem::create_directories(sandbox_);
    }
    shellEnvironment_ = {"COMSPEC=C:\\COMMAND.COM"};
    reset();
}

SimulatedDos::~SimulatedDos() {
    resetFiles();  // closes the host descriptors
    if (installedDos == this) {
        pc_.reset();  // nothing in the machine may call back into this object
        installedDos = nullptr;
    }
    if (ownsSandbox_) {
        std::error_code ignored;
        std::filesystem::remove_all(sandbox_, ignored);
    }
}

void SimulatedDos::reset() {
    pc_.reset();
    install();
}

void SimulatedDos::install() {
    installedDos = this;
    output_.clear();
    runs_.clear();
    consoleLine_.clear();
    searchFolders_.clear();
    activeCalls_.clear();
    pendingScanCode_ = -1;
    lastExitCode_ = 0;
    breakChecking_ = false;
    allocationStrategy_ = 0;
    upperMemoryLinked_ = false;
    floppy_ = FloppyDrive::None;
    criticalErrorAnswers_ = defaultCriticalErrorAnswers;
    diskAccess_ = true;
    screenEcho_ = true;
    currentFolder_.clear();

    pc_.writeByte(dosDataSegment, criticalErrorOffset, 0);
    pc_.writeByte(dosDataSegment, inDosOffset, 0);
    pc_.writeWord(dosDataSegment, firstMcbWordOffset, firstMcbSegment);

    const FarPointer dosEntry{dosEntryOffset, dosCodeSegment};
    const FarPointer terminateEntry{terminateEntryOffset, dosCodeSegment};
    pc_.mapNativeHandler(dosEntry, [this](Registers& r) { dispatch(r); });
    pc_.mapNativeHandler(terminateEntry, [this](Registers&) {
        CallGuard guard(*this, 0x00);
        terminate(ProgramEnd::Exited, 0, 0);
    });
    // The multiplex interrupt ends at DOS, which answers no number a
    // program may pick: AL comes back as it went in, 0 for "not installed".
    const FarPointer multiplexEntry{multiplexEntryOffset, dosCodeSegment};
    pc_.mapNativeHandler(multiplexEntry, [](Registers&) {});
    pc_.setVector(dosInterrupt, dosEntry);
    pc_.setVector(terminateInterrupt, terminateEntry);
    pc_.setVector(multiplexInterrupt, multiplexEntry);
    // Code that jumps to the return from EXEC ends there: the EXEC call
    // itself carries on with the parent.
    pc_.mapNativeHandler(execReturnEntry(), [](Registers&) {});
    pc_.setVector(0x22, execReturnEntry());
    installErrorHandlers();

    resetFiles();
    resetArena();
    resetProcesses();
}

void SimulatedDos::setKernel(DosKernel kernel) {
    kernel_ = kernel;
    setCurrentPsp(currentPsp_);
}

void SimulatedDos::setCurrentPsp(uint16_t psp) {
    currentPsp_ = psp;
    // Elsewhere the word holds what DOS left there at boot.
    pc_.writeWord(dosDataSegment, currentPspOffset, kernel_ == DosKernel::NoSwappableArea ? 0 : psp);
}

uint8_t SimulatedDos::inDos() const { return pc_.readByte(dosDataSegment, inDosOffset); }

std::string SimulatedDos::takeOutput() {
    std::string taken;
    taken.swap(output_);
    return taken;
}

// ---- The dispatcher.

namespace {

// Functions that MS-DOS serves on the caller's stack without raising
// InDOS: safe at any moment, even from inside another DOS call.
bool stacklessFunction(uint8_t function) {
    return function == 0x33 || function == 0x50 || function == 0x51 || function == 0x62 || function == 0x64;
}

bool consoleFunction(uint8_t function) { return function >= 0x01 && function <= 0x0C; }

}  // namespace

void SimulatedDos::checkReentry(uint8_t function) const {
    if (activeCalls_.empty()) return;
    // DOS has one stack per class of call. Only a console wait that is
    // issuing INT 28h may be interrupted, and then only by a call that does
    // not use the console stack.
    const ActiveCall& running = activeCalls_.back();
    if (running.idle && consoleFunction(running.function) && !consoleFunction(function)) return;
    throw MachineFault("INT 21h function " + hexByte(function) + "h was called while function " +
                       hexByte(running.function) +
                       "h was running: DOS is not re-entrant (InDOS was " + std::to_string(inDos()) + ")");
}

void SimulatedDos::dispatch(Registers& r) {
    const uint8_t function = highByte(r.ax);
    if (stacklessFunction(function)) {
        // FreeDOS looks for a break at these too; 33h, which switches the
        // looking, never does.
        if (function != 0x33) checkBreak(function);
        dispatchFunction(function, r);
        return;
    }
    checkReentry(function);
    // DOS keeps the caller's SS:SP in the current PSP at every call; EXEC
    // returns to the parent with what stands there. A serial number stands
    // for the stack pointer here.
    ++callSerial_;
    pc_.writeWord(currentPsp_, pspStackOffset, static_cast<uint16_t>(callSerial_));
    pc_.writeWord(currentPsp_, pspStackOffset + 2, static_cast<uint16_t>(callSerial_ >> 16));
    const bool fromOutside = inDos() == 0;
    CallGuard guard(*this, function);
    pc_.setInterruptFlag(true);  // DOS lets interrupts in at once
    checkBreak(function, fromOutside);
    dispatchFunction(function, r);
    if (r.flags & platform::carryFlag) noteError(r);
}

void SimulatedDos::dispatchFunction(uint8_t function, Registers& r) {
    switch (function) {
    case 0x00: terminate(ProgramEnd::Exited, 0, 0);
    case 0x01: r.ax = makeWord(highByte(r.ax), readConsoleCharacter()); writeConsoleByte(lowByte(r.ax)); break;
    case 0x02: writeConsoleByte(lowByte(r.dx)); break;
    case 0x06: directConsole(r); break;
    case 0x07:
    case 0x08: r.ax = makeWord(highByte(r.ax), readConsoleCharacter()); break;
    case 0x09: {
        for (uint16_t at = r.dx; pc_.readByte(r.ds, at) != '$'; ++at) writeConsoleByte(pc_.readByte(r.ds, at));
        break;
    }
    case 0x0A: bufferedInput(r); break;
    case 0x0B: r.ax = makeWord(highByte(r.ax), consoleKeyWaiting() ? 0xFF : 0x00); break;
    case 0x0C: {
        // Flush the type-ahead (what the BIOS holds now, as the console
        // driver empties its buffer), then run the input function in AL.
        pendingScanCode_ = -1;
        pc_.writeWord(bda::segment, bda::bufferHead, pc_.readWord(bda::segment, bda::bufferTail));
        const uint8_t next = lowByte(r.ax);
        if (next == 0x01 || next == 0x06 || next == 0x07 || next == 0x08 || next == 0x0A) dispatchFunction(next, r);
        break;
    }
    case 0x0E: r.ax = makeWord(highByte(r.ax), lastDrive); break;
    case 0x19: r.ax = makeWord(highByte(r.ax), currentDriveIndex); break;
    case 0x1A: dta_ = {r.dx, r.ds}; break;
    case 0x25: pc_.setVector(lowByte(r.ax), {r.dx, r.ds}); break;
    case 0x29: parseFileName(r); break;
    case 0x2F: r.es = dta_.segment; r.bx = dta_.offset; break;
    case 0x30: r.ax = kernel_ == DosKernel::Dos3 ? dos3Version : dosVersion; r.bx = dosOem; r.cx = 0; break;
    case 0x31: terminate(ProgramEnd::StayedResident, lowByte(r.ax), r.dx);
    case 0x33: {
        const uint8_t sub = lowByte(r.ax);
        if (sub == 0x00) r.dx = makeWord(highByte(r.dx), breakChecking_ ? 1 : 0);
        else if (sub == 0x01) breakChecking_ = lowByte(r.dx) != 0;
        else if (sub == 0x05) r.dx = makeWord(highByte(r.dx), bootDrive);
        else r.ax = makeWord(highByte(r.ax), 0xFF);
        break;
    }
    case 0x34: r.es = dosDataSegment; r.bx = inDosOffset; break;
    case 0x35: { const FarPointer v = pc_.vector(lowByte(r.ax)); r.es = v.segment; r.bx = v.offset; break; }
    case 0x3B: changeDirectory(r); break;
    case 0x3C: createFile(r); break;
    case 0x3D: openFile(r); break;
    case 0x3E: closeHandle(r); break;
    case 0x3F: readHandle(r); break;
    case 0x40: writeHandle(r); break;
    case 0x41: deleteFile(r); break;
    case 0x42: seekHandle(r); break;
    case 0x43: fileAttributes(r); break;
    case 0x44: deviceInformation(r); break;
    case 0x45: duplicateHandle(r); break;
    case 0x46: forceDuplicateHandle(r); break;
    case 0x47: getCurrentDirectory(r); break;
    case 0x48: allocateMemory(r); break;
    case 0x49: freeMemory(r); break;
    case 0x4A: resizeMemory(r); break;
    case 0x4B: execute(r); break;
    case 0x4C: terminate(ProgramEnd::Exited, lowByte(r.ax), 0);
    case 0x4D: exitCode(r); break;
    case 0x4E: findFirst(r); break;
    case 0x4F: findNext(r); break;
    case 0x50: setCurrentPsp(r.bx); break;
    case 0x51:
    case 0x62: r.bx = currentPsp_; break;
    case 0x52: r.es = dosDataSegment; r.bx = listOfListsOffset; break;
    case 0x56: renameFile(r); break;
    case 0x58: strategyCall(r); break;
    case 0x59: getExtendedError(r); break;
    case 0x5D: serverCall(r); break;
    case 0x60: trueName(r); break;
    default:
        throw MachineFault("INT 21h function " + hexByte(function) + "h is not simulated");
    }
    // Functions that report nothing leave the carry flag clear.
    if (function <= 0x35 || function == 0x50 || function == 0x51 || function == 0x52 || function == 0x62) succeed(r);
}

}  // namespace host
