// Processes of the simulated DOS: the prompt's own process made at reset,
// the PSP and the environment copy of each program, load and execute
// (4B00h), the end of a program (4Ch, 00h, INT 20h) or its staying
// resident (31h), the exit code (4Dh), and the program search that the
// prompt and runProgram use.
//
// A program is a C++ function. It ends from however deep inside it is by
// the exception that INT 21h 4Ch and 31h throw; the load-and-execute call
// that started it catches it, as DOS returns to the parent's EXEC call.
#include <functional>
#include <list>
#include <stdexcept>

#include "platform/host/dos_names.h"
#include "platform/host/dos_replies.h"
#include "platform/host/simulated_dos.h"

namespace host {

struct SimulatedDos::Termination {
    ProgramEnd end;
    uint8_t code;
    uint16_t paragraphs;
    FarPointer terminateAddress;  // from the ended program's PSP
};

namespace {

using platform::lowByte;
using platform::makeWord;

constexpr uint8_t dosInterrupt = 0x21;
constexpr uint8_t exitFunction = 0x4C;
constexpr uint8_t resizeFunction = 0x4A;
constexpr uint16_t dosOwner = 0x0008;
constexpr uint16_t shellBlockParagraphs = 0x0040;
constexpr uint16_t shellEnvironmentParagraphs = 0x0020;
constexpr uint16_t smallestImage = 0x0010;  // the PSP itself
constexpr uint16_t largestRequest = 0xFFFF;
constexpr uint16_t environmentLimit = 0x8000;
constexpr uint16_t tailLimit = 126;  // 127 bytes at PSP:81h with the CR
constexpr uint8_t carriageReturn = '\r';
constexpr uint8_t unusedHandle = 0xFF;
constexpr uint8_t normalEnd = 0;
constexpr uint8_t residentEnd = 3;
constexpr int argumentLimit = 64;

// The PSP, as DOS lays it out.
namespace psp {
constexpr uint16_t terminateInstruction = 0x00;  // INT 20h
constexpr uint16_t memoryTop = 0x02;
constexpr uint16_t terminateVector = 0x0A;       // INT 22h, 23h, 24h as on entry
constexpr uint16_t parent = 0x16;
constexpr uint16_t handles = 0x18;
constexpr uint16_t environment = 0x2C;
constexpr uint16_t handleCount = 0x32;
constexpr uint16_t handlePointer = 0x34;
constexpr uint16_t previous = 0x38;
constexpr uint16_t version = 0x40;
constexpr uint16_t dosCall = 0x50;                // INT 21h, RETF
constexpr uint16_t firstFcb = 0x5C;
constexpr uint16_t secondFcb = 0x6C;
constexpr uint16_t tail = 0x80;
constexpr uint16_t size = 0x100;
constexpr uint16_t fcbBytes = 16;
}  // namespace psp

// An EXEC request as callExec lays it out: the program's name at its
// start, then the tail (count, 126 characters, CR), the parameter block and
// the two FCBs parsed from the tail, as a shell fills them, at these
// distances from the name.
constexpr uint16_t requestTail = 0x80;
constexpr uint16_t requestParameters = 0x100;
constexpr uint16_t requestFcbs = 0x110;
constexpr uint16_t parameterBlockWords = 7;
// What every child leaves in the upper half of ESP.
constexpr uint16_t childStackPointerHigh = 0x0001;
// Where runProgram builds its EXEC request.
constexpr uint16_t runRequestOffset = 0x0100;
constexpr uint8_t terminateAddressVector = 0x22;

// Runs its action when the scope is left, unless disarmed.
struct ScopeExit {
    std::function<void()> action;
    bool armed = true;
    ~ScopeExit() {
        if (armed) action();
    }
};

std::string fileNameOf(const std::string& path) {
    const size_t separator = path.find_last_of("\\/:");
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

bool hasWildcard(const std::string& name) { return name.find_first_of("*?") != std::string::npos; }

}  // namespace

// ---- Registration.

void SimulatedDos::registerProgram(const std::string& fileName, ProgramEntry entry, uint16_t imageParagraphs) {
    if (imageParagraphs < smallestImage) throw std::invalid_argument("a program needs at least its PSP");
    programs_[dosnames::upperCase(fileNameOf(fileName))] = Program{std::move(entry), imageParagraphs};
}

void SimulatedDos::installProgram(const std::string& dosPath, ProgramEntry entry, uint16_t imageParagraphs) {
    registerProgram(dosPath, std::move(entry), imageParagraphs);
    if (!fileExists(dosPath)) writeFile(dosPath, "simulated program " + fileNameOf(dosPath) + "\r\n");
}

const SimulatedDos::Program* SimulatedDos::programFor(const std::string& dosPath) const {
    auto found = programs_.find(dosnames::upperCase(fileNameOf(dosPath)));
    return found == programs_.end() ? nullptr : &found->second;
}

ProgramEntry programMainEntry(int (*programMain)(int argc, char** argv)) {
    return [programMain](const ProgramContext& context) {
        // The argument texts outlive the program, as the DOS start-up's
        // static buffer does: a resident program may keep pointers into them.
        static std::list<std::vector<std::string>> keptArguments;
        std::vector<std::string>& texts = keptArguments.emplace_back();
        texts.push_back(context.path);
        const std::string& tail = context.commandTail;
        size_t at = 0;
        while (at < tail.size() && static_cast<int>(texts.size()) <= argumentLimit) {
            while (at < tail.size() && (tail[at] == ' ' || tail[at] == '\t')) ++at;
            if (at >= tail.size()) break;
            std::string argument;
            bool quoted = false;
            for (; at < tail.size(); ++at) {
                const char c = tail[at];
                if (!quoted && (c == ' ' || c == '\t')) break;
                if (c == '"') {
                    quoted = !quoted;
                    continue;
                }
                argument += c;
            }
            texts.push_back(argument);
        }
        std::vector<char*> arguments;
        for (std::string& text : texts) arguments.push_back(text.data());
        arguments.push_back(nullptr);
        return programMain(static_cast<int>(texts.size()), arguments.data());
    };
}

// ---- The environment.

void SimulatedDos::setEnvironmentVariable(const std::string& name, const std::string& value) {
    const std::string key = dosnames::upperCase(name) + "=";
    std::vector<std::string> changed;
    for (const std::string& entry : shellEnvironment_) {
        if (entry.compare(0, key.size(), key) != 0) changed.push_back(entry);
    }
    if (!value.empty()) changed.push_back(key + value);
    const std::vector<std::string> before = shellEnvironment_;
    shellEnvironment_ = changed;
    try {
        writeShellEnvironment();
    } catch (...) {
        shellEnvironment_ = before;
        throw;
    }
}

std::string SimulatedDos::environmentVariable(const std::string& name) const {
    const std::string key = dosnames::upperCase(name) + "=";
    for (const std::string& entry : shellEnvironment_) {
        if (entry.compare(0, key.size(), key) == 0) return entry.substr(key.size());
    }
    return "";
}

void SimulatedDos::writeShellEnvironment() {
    std::string block;
    for (const std::string& entry : shellEnvironment_) block += entry + '\0';
    block += '\0';
    const size_t capacity = shellEnvironmentParagraphs * 16u;
    if (block.size() > capacity) throw std::length_error("the prompt's environment holds 512 bytes");
    const uint16_t segment = pc_.readWord(shellPsp_, psp::environment);
    for (size_t index = 0; index < capacity; ++index) {
        pc_.writeByte(segment, static_cast<uint16_t>(index), index < block.size() ? static_cast<uint8_t>(block[index]) : 0);
    }
}

std::vector<std::string> SimulatedDos::environmentStrings(uint16_t segment) const {
    std::vector<std::string> strings;
    if (segment == 0) return strings;
    uint16_t at = 0;
    while (at < environmentLimit && pc_.readByte(segment, at) != 0) {
        std::string entry;
        for (uint8_t byte; at < environmentLimit && (byte = pc_.readByte(segment, at)) != 0; ++at) entry += static_cast<char>(byte);
        ++at;
        strings.push_back(entry);
    }
    return strings;
}

// A copy of an environment (the current process's for segment 0) with the
// word 1 and the program's path behind it, as DOS 3 and later make it.
uint16_t SimulatedDos::buildEnvironment(uint16_t source, const std::string& programPath, uint16_t owner, DosError& error) {
    if (source == 0) source = pc_.readWord(currentPsp_, psp::environment);
    std::string block;
    for (const std::string& entry : environmentStrings(source)) block += entry + '\0';
    block += '\0';
    block += std::string("\x01\x00", 2);
    block += programPath + '\0';
    if (block.size() > environmentLimit) {
        error = DosError::BadEnvironment;
        return 0;
    }
    uint16_t largest = 0;
    const uint16_t segment = allocateBlock(static_cast<uint16_t>((block.size() + 15) / 16), owner, error, largest);
    if (error != DosError::None) return 0;
    for (size_t index = 0; index < block.size(); ++index) {
        pc_.writeByte(segment, static_cast<uint16_t>(index), static_cast<uint8_t>(block[index]));
    }
    return segment;
}

// ---- Processes.

void SimulatedDos::buildPsp(uint16_t segment, uint16_t parent, uint16_t environment, uint16_t blockEnd,
                            FarPointer tail, FarPointer fcb1, FarPointer fcb2) {
    for (uint16_t offset = 0; offset < psp::size; ++offset) pc_.writeByte(segment, offset, 0);
    pc_.writeWord(segment, psp::terminateInstruction, 0x20CD);
    pc_.writeWord(segment, psp::memoryTop, blockEnd);
    for (uint8_t number = 0x22; number <= 0x24; ++number) {
        const FarPointer vector = pc_.vector(number);
        const uint16_t at = static_cast<uint16_t>(psp::terminateVector + 4 * (number - 0x22));
        pc_.writeWord(segment, at, vector.offset);
        pc_.writeWord(segment, static_cast<uint16_t>(at + 2), vector.segment);
    }
    pc_.writeWord(segment, psp::parent, parent);
    for (uint16_t handle = 0; handle < handleTableSize; ++handle) {
        pc_.writeByte(segment, static_cast<uint16_t>(psp::handles + handle), unusedHandle);
    }
    pc_.writeWord(segment, psp::environment, environment);
    pc_.writeWord(segment, psp::handleCount, handleTableSize);
    pc_.writeWord(segment, psp::handlePointer, psp::handles);
    pc_.writeWord(segment, psp::handlePointer + 2, segment);
    pc_.writeWord(segment, psp::previous, 0xFFFF);
    pc_.writeWord(segment, psp::previous + 2, 0xFFFF);
    pc_.writeWord(segment, psp::version, 0x0005);
    pc_.writeByte(segment, psp::dosCall, 0xCD);
    pc_.writeByte(segment, psp::dosCall + 1, dosInterrupt);
    pc_.writeByte(segment, psp::dosCall + 2, 0xCB);
    const FarPointer fcbs[2] = {fcb1, fcb2};
    const uint16_t fcbOffsets[2] = {psp::firstFcb, psp::secondFcb};
    for (int which = 0; which < 2; ++which) {
        for (uint16_t index = 0; index < psp::fcbBytes; ++index) {
            const bool given = fcbs[which].segment != 0 || fcbs[which].offset != 0;
            const uint8_t byte = given ? pc_.readByte(fcbs[which].segment, static_cast<uint16_t>(fcbs[which].offset + index))
                                 : index == 0 ? 0 : ' ';
            pc_.writeByte(segment, static_cast<uint16_t>(fcbOffsets[which] + index), byte);
        }
    }
    uint8_t length = 0;
    if (tail.segment != 0 || tail.offset != 0) {
        length = pc_.readByte(tail.segment, tail.offset);
        if (length > tailLimit) length = tailLimit;
        for (uint8_t index = 0; index < length; ++index) {
            pc_.writeByte(segment, static_cast<uint16_t>(psp::tail + 1 + index),
                          pc_.readByte(tail.segment, static_cast<uint16_t>(tail.offset + 1 + index)));
        }
    }
    pc_.writeByte(segment, psp::tail, length);
    pc_.writeByte(segment, static_cast<uint16_t>(psp::tail + 1 + length), carriageReturn);
}

void SimulatedDos::resetProcesses() {
    DosError error = DosError::None;
    uint16_t largest = 0;
    shellPsp_ = allocateBlock(shellBlockParagraphs, dosOwner, error, largest);
    setBlockOwner(shellPsp_, shellPsp_);
    setBlockName(shellPsp_, "COMMAND");
    const uint16_t environment = allocateBlock(shellEnvironmentParagraphs, shellPsp_, error, largest);
    buildPsp(shellPsp_, shellPsp_, environment, static_cast<uint16_t>(shellPsp_ + shellBlockParagraphs), {0, 0}, {0, 0},
             {0, 0});
    // Standard input, output and error on CON, then AUX and PRN.
    const uint8_t standardEntries[] = {0, 0, 0, 1, 2};
    for (uint16_t handle = 0; handle < sizeof standardEntries; ++handle) {
        pc_.writeByte(shellPsp_, static_cast<uint16_t>(psp::handles + handle), standardEntries[handle]);
    }
    setCurrentPsp(shellPsp_);
    dta_ = {psp::tail, shellPsp_};
    writeShellEnvironment();
}

SimulatedDos::ProcessState SimulatedDos::saveProcess() const { return {currentPsp_, dta_, activeCalls_, inDos()}; }

void SimulatedDos::restoreProcess(const ProcessState& state) {
    setCurrentPsp(state.psp);
    dta_ = state.dta;
    activeCalls_ = state.activeCalls;
    pc_.writeByte(dosDataSegment, inDosOffset, state.inDos);
}

void SimulatedDos::execute(Registers& r) {
    if (lowByte(r.ax) != 0) return fail(r, DosError::InvalidFunction);  // load only, overlays: not simulated
    const Resolved file = resolveFar(r.ds, r.dx);
    if (file.error != DosError::None) return fail(r, file.error);
    if (file.device != Device::None || !file.exists || file.directory) return fail(r, DosError::FileNotFound);
    touchDisk(false);
    const Program* registered = programFor(file.dosPath);
    if (registered == nullptr) return fail(r, DosError::BadFormat);
    const Program program = *registered;

    const uint16_t parent = currentPsp_;
    const uint16_t parentStack[2] = {pc_.readWord(parent, pspStackOffset),
                                     pc_.readWord(parent, pspStackOffset + 2)};
    const uint16_t environmentSource = pc_.readWord(r.es, r.bx);
    auto farAt = [&](uint16_t offset) {
        return FarPointer{pc_.readWord(r.es, static_cast<uint16_t>(r.bx + offset)),
                          pc_.readWord(r.es, static_cast<uint16_t>(r.bx + offset + 2))};
    };
    DosError error = DosError::None;
    const uint16_t environment = buildEnvironment(environmentSource, file.dosPath, parent, error);
    if (error != DosError::None) return fail(r, error);
    // A program gets the largest block, as a .COM file does; its start-up
    // gives back what it does not need.
    uint16_t largest = 0;
    allocateBlock(largestRequest, parent, error, largest);
    if (largest < program.imageParagraphs) {
        freeBlock(environment);
        return fail(r, DosError::NotEnoughMemory);
    }
    const uint16_t blockParagraphs = largest;
    const uint16_t child = allocateBlock(blockParagraphs, parent, error, largest);
    setBlockOwner(child, child);
    setBlockOwner(environment, child);
    const std::string fileName = fileNameOf(file.dosPath);
    setBlockName(child, fileName.substr(0, fileName.find('.')));
    // DOS makes its return from this call the child's terminate address
    // (INT 22h), and the PSP keeps it with INT 23h and 24h as they stand.
    pc_.setVector(terminateAddressVector, execReturnEntry());
    buildPsp(child, parent, environment, static_cast<uint16_t>(child + blockParagraphs),
             farAt(2), farAt(6), farAt(10));
    inheritHandles(parent, child);

    ProgramContext context;
    context.psp = child;
    context.path = file.dosPath;
    const uint8_t tailLength = pc_.readByte(child, psp::tail);
    for (uint8_t index = 0; index < tailLength; ++index) {
        context.commandTail += static_cast<char>(pc_.readByte(child, static_cast<uint16_t>(psp::tail + 1 + index)));
    }
    context.environment = environmentStrings(environment);
    runs_.push_back(ProgramRun{file.dosPath, context.commandTail, child, environment, ProgramEnd::Exited, 0, 0});
    const size_t runIndex = runs_.size() - 1;

    // The child runs outside DOS: DOS left its EXEC call to start it.
    const ProcessState parentState = saveProcess();
    setCurrentPsp(child);
    dta_ = {psp::tail, child};
    activeCalls_.clear();
    pc_.writeByte(dosDataSegment, inDosOffset, static_cast<uint8_t>(parentState.inDos - 1));
    ScopeExit backToParent{[&] { restoreProcess(parentState); }};
    FarPointer terminateAddress = execReturnEntry();
    try {
        Registers startUp{};
        startUp.ax = makeWord(resizeFunction, 0);
        startUp.es = child;
        startUp.bx = program.imageParagraphs;
        pc_.callInterrupt(dosInterrupt, startUp);
        const int code = program.entry(context);
        Registers end{};
        end.ax = makeWord(exitFunction, static_cast<uint8_t>(code));
        pc_.callInterrupt(dosInterrupt, end);
        throw MachineFault("INT 21h 4Ch returned to the program that called it");
    } catch (const Termination& termination) {
        terminateAddress = termination.terminateAddress;
        ProgramRun& run = runs_[runIndex];
        run.end = termination.end;
        run.exitCode = termination.code;
        run.residentParagraphs = termination.paragraphs;
        lastExitCode_ = makeWord(termination.end == ProgramEnd::StayedResident ? residentEnd : normalEnd, termination.code);
    }
    backToParent.armed = false;
    restoreProcess(parentState);
    // With the parent current and the child's memory freed, DOS goes on at
    // the child's terminate address; unless the child changed it, that is
    // the return from this call.
    if (terminateAddress.segment != execReturnEntry().segment || terminateAddress.offset != execReturnEntry().offset) {
        Registers jump{};
        jump.flags = platform::interruptFlag;
        pc_.callVector(terminateAddress, jump);
    }
    if (pc_.readWord(parent, pspStackOffset) != parentStack[0] ||
        pc_.readWord(parent, pspStackOffset + 2) != parentStack[1])
        throw MachineFault("a DOS call with the parent's PSP current overwrote the SS:SP that EXEC returns to");
    pc_.setInterruptFlag(true);  // the exception left the machine as the child's last call had it
    // A 386 child may leave ESP's upper half and the direction flag set, and
    // DOS gives back only SS:SP: so this one does.
    pc_.leaveForeignProcessorState(childStackPointerHigh, true);
    succeed(r);
}

void SimulatedDos::terminate(ProgramEnd end, uint8_t code, uint16_t keepParagraphs) {
    const uint16_t process = currentPsp_;
    if (process == shellPsp_) {
        throw MachineFault("a program end (INT 21h 4Ch, 31h, 00h or INT 20h) with no program running");
    }
    for (uint8_t number = 0x22; number <= 0x24; ++number) {
        const uint16_t at = static_cast<uint16_t>(psp::terminateVector + 4 * (number - 0x22));
        pc_.setVector(number, {pc_.readWord(process, at), pc_.readWord(process, static_cast<uint16_t>(at + 2))});
    }
    const FarPointer terminateAddress = pc_.vector(terminateAddressVector);
    if (end == ProgramEnd::Exited) {
        closeProcessHandles(process);
        freeProcessMemory(process);
    } else {
        // DOS keeps the program's block at that size if it can; a block
        // behind it that is in use refuses the growth, and DOS ignores
        // that. Every block the program owns stays allocated, its files open.
        uint16_t largest = 0;
        resizeBlock(process, keepParagraphs, largest);
    }
    throw Termination{end, code, keepParagraphs, terminateAddress};
}

void SimulatedDos::exitCode(Registers& r) {
    // DOS hands the code out once.
    r.ax = lastExitCode_;
    lastExitCode_ = 0;
    succeed(r);
}

// ---- Running programs from the test, as the prompt does.

std::string SimulatedDos::tryProgramIn(const std::string& folder, const std::string& name) const {
    std::string base = name;
    if (!folder.empty()) {
        const char last = folder.back();
        base = folder + (last == '\\' || last == '/' || last == ':' ? "" : "\\") + name;
    }
    std::vector<std::string> candidates{base};
    if (fileNameOf(name).find('.') == std::string::npos) {
        candidates.push_back(base + ".COM");
        candidates.push_back(base + ".EXE");
    }
    for (const std::string& candidate : candidates) {
        const Resolved file = resolve(candidate);
        if (file.error == DosError::None && file.device == Device::None && file.exists && !file.directory) {
            return file.dosPath;
        }
    }
    return "";
}

std::string SimulatedDos::findProgram(const std::string& name) const {
    if (name.empty() || hasWildcard(name)) return "";
    if (name.find_first_of("\\/:") != std::string::npos) return tryProgramIn("", name);
    std::string found = tryProgramIn("", name);
    const std::string path = environmentVariable("PATH");
    for (size_t start = 0; found.empty() && start <= path.size();) {
        size_t end = path.find(';', start);
        if (end == std::string::npos) end = path.size();
        const std::string folder = path.substr(start, end - start);
        if (!folder.empty()) found = tryProgramIn(folder, name);
        start = end + 1;
    }
    return found;
}

// INT 21h 4B00h from the current process for the program at path with the
// command tail (at most tailLimit characters), the request laid out in
// segment from offset on. The registers as the call left them.
Registers SimulatedDos::callExec(uint16_t segment, uint16_t offset, const std::string& path, const std::string& tail) {
    const uint16_t tailOffset = static_cast<uint16_t>(offset + requestTail);
    const uint16_t parametersOffset = static_cast<uint16_t>(offset + requestParameters);
    const uint16_t fcbOffset = static_cast<uint16_t>(offset + requestFcbs);
    for (size_t index = 0; index <= path.size(); ++index) {
        pc_.writeByte(segment, static_cast<uint16_t>(offset + index),
                      index < path.size() ? static_cast<uint8_t>(path[index]) : 0);
    }
    pc_.writeByte(segment, tailOffset, static_cast<uint8_t>(tail.size()));
    for (size_t index = 0; index < tail.size(); ++index) {
        pc_.writeByte(segment, static_cast<uint16_t>(tailOffset + 1 + index), static_cast<uint8_t>(tail[index]));
    }
    pc_.writeByte(segment, static_cast<uint16_t>(tailOffset + 1 + tail.size()), carriageReturn);
    for (uint16_t index = 0; index < 2 * psp::fcbBytes; ++index) pc_.writeByte(segment, static_cast<uint16_t>(fcbOffset + index), 0);
    parseShellFcbs(segment, tailOffset, segment, fcbOffset, static_cast<uint16_t>(fcbOffset + psp::fcbBytes));
    const uint16_t parameterWords[parameterBlockWords] = {
        0, tailOffset, segment, fcbOffset, segment, static_cast<uint16_t>(fcbOffset + psp::fcbBytes), segment};
    for (uint16_t index = 0; index < parameterBlockWords; ++index) {
        pc_.writeWord(segment, static_cast<uint16_t>(parametersOffset + 2 * index), parameterWords[index]);
    }
    Registers exec{};
    exec.ax = 0x4B00;
    exec.ds = segment;
    exec.dx = offset;
    exec.es = segment;
    exec.bx = parametersOffset;
    pc_.callInterrupt(dosInterrupt, exec);
    pc_.clearForeignProcessorState();  // the shell's own code needs neither
    return exec;
}

ProgramResult SimulatedDos::runProgram(const std::string& name, const std::string& arguments) {
    ProgramResult result;
    const std::string path = findProgram(name);
    if (path.empty()) {
        result.error = DosError::FileNotFound;
        return result;
    }
    const std::string tail = arguments.empty() ? "" : " " + arguments;
    if (tail.size() > tailLimit) throw std::invalid_argument("a command tail holds 126 characters");
    const size_t outputStart = output_.size();
    const size_t runsBefore = runs_.size();

    const Registers exec = callExec(dosDataSegment, runRequestOffset, path, tail);
    result.output = output_.substr(outputStart);
    if (exec.flags & platform::carryFlag) {
        result.error = static_cast<DosError>(exec.ax);
        return result;
    }
    Registers code{};
    code.ax = 0x4D00;
    pc_.callInterrupt(dosInterrupt, code);
    result.started = true;
    result.run = runs_[runsBefore];
    return result;
}

}  // namespace host
