// A simulated MS-DOS laid over the simulated PC: INT 21h with handle file
// calls on a sandbox folder of the host, the memory arena as a chain of
// memory control blocks in simulated memory, vectors, the InDOS byte,
// console input that issues INT 28h while it waits, a command prompt, and
// programs that are C++ functions run with a PSP, an environment and a
// memory block of their own (load and execute, exit, keep resident).
//
// One instance at a time: its constructor resets the machine and installs
// INT 20h and INT 21h; its destructor resets the machine again so that
// nothing points back at it, unless a newer instance has taken the machine
// over. A reset of the PC while the DOS lives takes the DOS away; call the
// DOS's own reset() instead.
#pragma once
#include <stdint.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/simulated_pc.h"

namespace host {

// Where the simulated DOS keeps its own things in simulated memory.
constexpr uint16_t dosDataSegment = 0x0070;     // InDOS, list of lists, scratch
constexpr uint16_t dosCodeSegment = 0x00E0;     // the INT 20h/21h entries
constexpr uint16_t firstMcbSegment = 0x0100;    // start of the memory arena
constexpr uint16_t arenaEndSegment = 0xA000;    // 640 KiB of conventional memory
constexpr uint16_t criticalErrorOffset = 0x0010;  // the byte before InDOS, as in DOS 3.1+
constexpr uint16_t inDosOffset = 0x0011;
// The swappable data area starts at the critical-error byte, as in DOS 3.1+
// (5D06h); the current PSP is its word at 10h.
constexpr uint16_t swappableAreaOffset = criticalErrorOffset;
constexpr uint16_t currentPspOffset = swappableAreaOffset + 0x10;
constexpr uint16_t pspStackOffset = 0x002E;      // the caller's SS:SP, kept by every INT 21h call
constexpr uint16_t listOfListsOffset = 0x0026;  // the first MCB's segment is the word before it
constexpr uint8_t defaultCriticalErrorAnswers = 0x18;  // Fail and Retry, as on a disk read or write

// DOS error codes (AX with the carry flag set).
enum class DosError : uint16_t {
    None = 0x00,
    InvalidFunction = 0x01,
    FileNotFound = 0x02,
    PathNotFound = 0x03,
    TooManyOpenFiles = 0x04,
    AccessDenied = 0x05,
    InvalidHandle = 0x06,
    ArenaTrashed = 0x07,
    NotEnoughMemory = 0x08,
    InvalidBlock = 0x09,
    BadEnvironment = 0x0A,
    BadFormat = 0x0B,
    InvalidAccessCode = 0x0C,
    InvalidDrive = 0x0F,
    NotSameDevice = 0x11,
    NoMoreFiles = 0x12,
    FailOnCriticalError = 0x53,  // the INT 24h handler answered Fail
};

// Drive A: as the simulated DOS sees it.
enum class FloppyDrive : uint8_t {
    None,            // no such drive (the default)
    Empty,           // a drive with no disk in it: "not ready"
    WriteProtected,  // a disk with no files that refuses every write
};

// What a program is handed when it starts.
struct ProgramContext {
    uint16_t psp = 0;
    std::string path;                      // canonical, "C:\\BIN\\EDIT.COM"
    std::string commandTail;               // the text at PSP:81h, without the CR
    std::vector<std::string> environment;  // "NAME=value", in order
};

// A simulated program. Its result is the exit code, as when a DOS program's
// main function returns and the start-up ends it with INT 21h 4Ch; it may
// also end itself anywhere below with INT 21h 4Ch or 31h.
using ProgramEntry = std::function<int(const ProgramContext&)>;

// Wraps a programMain: argv as the DOS start-up builds it (argv[0] the
// program's path from the environment, the tail split at blanks and tabs,
// double quotes grouping).
ProgramEntry programMainEntry(int (*programMain)(int argc, char** argv));

enum class ProgramEnd : uint8_t {
    Exited,          // INT 21h 4Ch (or 00h, INT 20h, or returning)
    StayedResident,  // INT 21h 31h
};

// One program run, as the DOS saw it.
struct ProgramRun {
    std::string path;
    std::string commandTail;
    uint16_t psp = 0;
    uint16_t environment = 0;
    ProgramEnd end = ProgramEnd::Exited;
    uint8_t exitCode = 0;
    uint16_t residentParagraphs = 0;  // DX of the keep call
};

// The result of runProgram: the run, or why it could not start.
struct ProgramResult {
    bool started = false;
    DosError error = DosError::None;  // when not started
    ProgramRun run;
    std::string output;  // what went to the console while it ran
};

// Which DOS the simulation stands for, where that shows to a program that
// looks for the running program's name.
enum class DosKernel : uint8_t {
    Dos5,             // version 5.0: the current PSP in the swappable area, programs named in their memory blocks
    Dos3,             // version 3.30: the swappable area, but memory blocks carry no names
    NoSwappableArea,  // version 5.0, but the current PSP kept nowhere a program can read (5D06h refused)
};

enum class PromptEnd : uint8_t {
    Exit,             // EXIT was typed
    ScriptExhausted,  // the prompt waited and the script had run out
};

// A memory control block as a memory walker reads it.
struct MemoryBlock {
    uint16_t mcb;        // segment of the control block; the block is mcb + 1
    char signature;      // 'M', or 'Z' for the last
    uint16_t owner;      // PSP segment, 0 free, 8 DOS
    uint16_t paragraphs;
    std::string name;    // bytes 8-15, up to the first zero
};

class SimulatedDos {
public:
    // sandbox: host folder that stands for drive C:; empty makes a fresh
    // temporary folder, removed again by the destructor.
    explicit SimulatedDos(SimulatedPc& pc = SimulatedPc::instance(), const std::string& sandbox = "");
    ~SimulatedDos();
    SimulatedDos(const SimulatedDos&) = delete;
    SimulatedDos& operator=(const SimulatedDos&) = delete;

    // Resets the PC and the DOS: files closed, memory chain fresh, the
    // prompt's process current, output and runs cleared. Registered
    // programs, the environment and the sandbox's files stay.
    void reset();

    // ---- Programs.
    // Registers the code run for program files of this name ("KVNRES.EXE",
    // case-insensitive) in any folder. imageParagraphs is what the
    // program's start-up keeps of its block before the program runs.
    void registerProgram(const std::string& fileName, ProgramEntry entry,
                         uint16_t imageParagraphs = defaultImageParagraphs);
    // Registers it and puts a program file at that DOS path, unless one is there.
    void installProgram(const std::string& dosPath, ProgramEntry entry,
                        uint16_t imageParagraphs = defaultImageParagraphs);
    // Installs C:\COMMAND.COM as a program that runs the prompt until EXIT.
    void installCommandInterpreter();
    // Runs a program as the prompt would: the name searched like the
    // launcher searches (see findProgram), arguments as the command tail
    // with one blank in front, then INT 21h 4B00h and 4Dh from the current
    // process. Returns when the program has exited or stayed resident.
    ProgramResult runProgram(const std::string& name, const std::string& arguments = "");
    // The search: a name with a drive or folder is tried only there; any
    // other in the current folder, then each PATH folder in order. In each,
    // a name with an extension as given; one without as given, then with
    // .COM, then .EXE. Wildcards never match. Empty when not found.
    std::string findProgram(const std::string& name) const;
    // The command prompt: "C:\>" and a line read through INT 21h 0Ah, run
    // as a program name and arguments, until EXIT or the script runs out.
    // An unknown name gives "Bad command or file name".
    PromptEnd runPrompt();

    const std::vector<ProgramRun>& runs() const { return runs_; }
    uint16_t currentPsp() const { return currentPsp_; }
    // The prompt's own process: the parent of what the test runs.
    uint16_t shellPsp() const { return shellPsp_; }

    // ---- The console: everything written to CON (handles 0-2, an opened
    // CON, functions 02h, 06h, 09h, and the echo of console input), in order.
    const std::string& output() const { return output_; }
    std::string takeOutput();
    // Console output also goes to the screen through the BIOS teletype (default on).
    void setScreenEcho(bool enabled) { screenEcho_ = enabled; }

    // ---- The environment of the prompt (copied into each program it runs).
    void setEnvironmentVariable(const std::string& name, const std::string& value);  // empty value removes
    std::string environmentVariable(const std::string& name) const;
    std::vector<std::string> environment() const { return shellEnvironment_; }

    // ---- The sandbox, by DOS names relative to the current folder or absolute.
    const std::string& sandbox() const { return sandbox_; }
    // The host path a DOS name reaches (for a new file: where it would go).
    std::string hostPath(const std::string& dosName) const;
    bool fileExists(const std::string& dosName) const;
    // Makes the folders on the way that are missing.
    void writeFile(const std::string& dosName, const std::string& bytes);
    std::string readFile(const std::string& dosName) const;
    void makeDirectory(const std::string& dosName);
    void setCurrentDirectory(const std::string& dosName);
    std::string currentDirectory() const;  // "C:\\" or "C:\\WORK"
    // Every INT 21h file call that touches the disk issues one INT 13h
    // read or write first, as the block device driver would (default on).
    void setDiskAccess(bool enabled) { diskAccess_ = enabled; }
    int openFileCount() const;  // entries of the system file table in use, devices excluded

    // ---- Memory.
    std::vector<MemoryBlock> memoryChain() const;
    uint16_t largestFreeBlock() const;
    // As INT 21h 58h reads them: 0 first fit, 1 best fit, 2 last fit, with
    // 40h upper memory first or 80h upper memory only (both without effect
    // while upper memory is not linked), and whether upper memory is linked
    // into the chain.
    uint16_t allocationStrategy() const { return allocationStrategy_; }
    bool upperMemoryLinked() const { return upperMemoryLinked_; }
    // Upper memory from segment start (its first control block) up to end,
    // above 640 KiB, as an upper-memory driver gives DOS 5+; the last
    // conventional block must be free. Gone again at the next reset.
    void addUpperMemory(uint16_t start, uint16_t end);

    // ---- Errors. A file call on A: with no disk, or a write on a
    // write-protected disk, is a critical error: DOS calls the current INT
    // 24h (critical-error flag set, InDOS lowered) and acts on its answer.
    // The shell's handler prints the question and answers Abort, which ends
    // the current process; its INT 23h ends it too. The BIOS's Ctrl+Break
    // (INT 1Bh) reaches the DOS's handler, which leaves a break pending for
    // the next console call (any call with BREAK ON) to run INT 23h.
    void setFloppyDrive(FloppyDrive state) { floppy_ = state; }
    // The answers drive A:'s critical errors allow, as AH bits 3-5 of INT
    // 24h: 08h Fail, 10h Retry, 20h Ignore (Fail and Retry until set). An
    // answer not allowed is taken as DOS 3.1+ take it: Ignore or Retry as
    // Fail, and Fail as Abort, which ends the current process.
    void setCriticalErrorAnswers(uint8_t allowed) { criticalErrorAnswers_ = allowed; }
    int criticalErrorCount() const { return criticalErrors_; }
    // A break the next check takes: left by DOS's INT 1Bh handler, or the
    // BIOS's Ctrl+Break flag.
    bool breakPending() const { return breakPending_ || biosBreakFlag(); }
    // What 59h reports; 5D0Ah sets it. Every failed call sets it.
    struct ExtendedError {
        uint16_t code = 0;
        uint8_t errorClass = 0;
        uint8_t action = 0;
        uint8_t locus = 0;
        FarPointer volume = {0, 0};
    };
    const ExtendedError& extendedError() const { return extendedError_; }

    // ---- The kind of DOS (Dos5 until set; a reset keeps it). Set it before
    // the programs start: blocks are named as they are made.
    void setKernel(DosKernel kernel);
    DosKernel kernel() const { return kernel_; }

    // ---- InDOS.
    FarPointer inDosAddress() const { return {inDosOffset, dosDataSegment}; }
    uint8_t inDos() const;
    // INT 21h calls in progress (nested ones inside INT 28h included).
    int activeCalls() const { return static_cast<int>(activeCalls_.size()); }

    static constexpr uint16_t defaultImageParagraphs = 0x0400;  // 16 KiB
    static constexpr int fileTableSize = 30;  // FILES=30
    static constexpr int handleTableSize = 20;

private:
    struct Program {
        ProgramEntry entry;
        uint16_t imageParagraphs;
    };
    enum class Device : uint8_t { None, Console, Null };
    struct OpenFile {
        int references = 0;  // handles that point here; 0 = free entry
        Device device = Device::None;
        int descriptor = -1;
        std::string dosPath;
        uint8_t access = 0;  // 0 read, 1 write, 2 both
        bool inheritable = true;
        uint32_t position = 0;
    };
    struct Resolved {
        DosError error = DosError::None;
        Device device = Device::None;
        std::string dosPath;   // canonical
        std::string hostPath;  // where it is or would be
        bool exists = false;
        bool directory = false;
    };
    // An INT 21h call in progress; idle while a console wait of it is
    // inside its INT 28h call, when DOS may be entered once more.
    struct ActiveCall {
        uint8_t function;
        bool idle;
    };
    struct ProcessState {
        uint16_t psp;
        FarPointer dta;
        std::vector<ActiveCall> activeCalls;
        uint8_t inDos;
    };
    struct Termination;  // thrown by INT 21h 4Ch/31h, caught by the EXEC call
    class CallGuard;
    friend class CallGuard;

    void install();
    void dispatch(Registers& r);
    void dispatchFunction(uint8_t function, Registers& r);
    void checkReentry(uint8_t function) const;

    // Console (dos_console.cpp).
    uint16_t waitForKey();
    void issueIdleCall();
    uint8_t readConsoleCharacter();
    bool consoleKeyWaiting();
    void writeConsoleByte(uint8_t byte);
    void writeConsoleBytes(const std::string& bytes);
    void readLine(std::string& line, int maximum);
    void bufferedInput(Registers& r);
    void directConsole(Registers& r);
    int readConsoleDevice(uint16_t segment, uint16_t offset, uint16_t count);

    // Files (dos_files.cpp).
    Resolved resolve(const std::string& dosName) const;
    Resolved resolveFar(uint16_t segment, uint16_t offset) const;
    std::string readFarString(uint16_t segment, uint16_t offset) const;
    void touchDisk(bool write);
    void createFile(Registers& r);
    void openFile(Registers& r);
    void closeHandle(Registers& r);
    void readHandle(Registers& r);
    void writeHandle(Registers& r);
    void deleteFile(Registers& r);
    void seekHandle(Registers& r);
    void fileAttributes(Registers& r);
    void deviceInformation(Registers& r);
    void duplicateHandle(Registers& r);
    void forceDuplicateHandle(Registers& r);
    void changeDirectory(Registers& r);
    void getCurrentDirectory(Registers& r);
    void findFirst(Registers& r);
    void findNext(Registers& r);
    void renameFile(Registers& r);
    void trueName(Registers& r);
    int handleEntry(uint16_t handle) const;  // system file table index, or -1
    int freeFileEntry() const;
    int freeHandleSlot(uint16_t psp) const;
    DosError openEntry(const Resolved& name, uint8_t access, bool inheritable, bool create, uint16_t& handle);
    void releaseEntry(int index);
    void closeProcessHandles(uint16_t psp);
    void inheritHandles(uint16_t parent, uint16_t child);
    bool findMatch(uint16_t dtaSegment, uint16_t dtaOffset);
    void resetFiles();

    // Memory (dos_memory.cpp).
    void resetArena();
    uint16_t allocateBlock(uint16_t paragraphs, uint16_t owner, DosError& error, uint16_t& largest);
    DosError freeBlock(uint16_t segment);
    DosError resizeBlock(uint16_t segment, uint16_t paragraphs, uint16_t& largest);
    void freeProcessMemory(uint16_t psp);
    void setBlockName(uint16_t segment, const std::string& name);
    void setBlockOwner(uint16_t segment, uint16_t owner);
    void coalesceFreeBlocks();
    bool chainIntact() const;
    int findControlBlock(uint16_t mcb) const;  // index in the chain, or -1
    void linkUpperMemory(bool linked);
    uint16_t chainEnd() const;  // where the chain as walkers see it ends
    // The block after segment, through the unlinked seam into upper memory;
    // 0 after the last.
    uint16_t nextInArena(uint16_t segment) const;
    void allocateMemory(Registers& r);
    void freeMemory(Registers& r);
    void resizeMemory(Registers& r);
    void strategyCall(Registers& r);

    // Programs (dos_exec.cpp).
    // The return from EXEC, as a terminate address (INT 22h, PSP:0Ah).
    static FarPointer execReturnEntry() { return {0x0070, dosCodeSegment}; }
    void execute(Registers& r);
    [[noreturn]] void terminate(ProgramEnd end, uint8_t code, uint16_t keepParagraphs);
    void exitCode(Registers& r);
    void buildPsp(uint16_t psp, uint16_t parent, uint16_t environment, uint16_t blockEnd,
                  FarPointer tail, FarPointer fcb1, FarPointer fcb2);
    uint16_t buildEnvironment(uint16_t source, const std::string& programPath, uint16_t owner, DosError& error);
    void writeShellEnvironment();
    std::vector<std::string> environmentStrings(uint16_t segment) const;
    const Program* programFor(const std::string& dosPath) const;
    std::string tryProgramIn(const std::string& folder, const std::string& name) const;
    Registers callExec(uint16_t segment, uint16_t offset, const std::string& path, const std::string& tail);
    ProcessState saveProcess() const;
    void restoreProcess(const ProcessState& state);
    void resetProcesses();

    // Errors (dos_errors.cpp).
    void installErrorHandlers();
    // fromOutside: the call entered DOS with InDOS 0.
    void checkBreak(uint8_t function, bool fromOutside = false);
    bool biosBreakFlag() const;
    bool controlCWaiting() const;
    DosError criticalError(bool writing, uint16_t code);
    bool onFloppy(uint16_t segment, uint16_t offset) const;
    void floppyCall(Registers& r, bool writing);
    void noteError(const Registers& r);
    void getExtendedError(Registers& r);
    void serverCall(Registers& r);

    // FCBs (dos_fcb.cpp).
    void parseFileName(Registers& r);
    uint16_t parseFcbField(const Registers& r, uint16_t at, uint16_t field, uint16_t width, bool keep,
                           bool& wildcards);
    // The first two names of the tail (length byte, text, CR) into two FCBs,
    // as a shell does before it runs a program.
    void parseShellFcbs(uint16_t tailSegment, uint16_t tailOffset, uint16_t fcbSegment, uint16_t firstFcbOffset,
                        uint16_t secondFcbOffset);

    // The prompt (dos_prompt.cpp).
    bool runCommand(const std::string& line, uint16_t scratchSegment);
    void writeViaDos(const std::string& text, uint16_t scratchSegment);

    SimulatedPc& pc_;
    std::string sandbox_;
    bool ownsSandbox_ = false;
    std::map<std::string, Program> programs_;  // by upper-case file name
    std::vector<std::string> shellEnvironment_;
    std::vector<std::string> currentFolder_;   // components under C:\, upper case

    std::vector<OpenFile> fileTable_;
    std::string consoleLine_;  // what a handle read from CON has not yet taken
    std::vector<std::string> searchFolders_;  // find-first folders, indexed from the DTA
    bool diskAccess_ = true;
    bool screenEcho_ = true;

    uint16_t shellPsp_ = 0;
    uint16_t currentPsp_ = 0;
    DosKernel kernel_ = DosKernel::Dos5;
    // Every change of the current process, mirrored where the kernel keeps it.
    void setCurrentPsp(uint16_t psp);
    FarPointer dta_ = {0, 0};
    std::vector<ActiveCall> activeCalls_;
    int pendingScanCode_ = -1;  // second byte of an extended key for 01h/07h/08h
    uint16_t lastExitCode_ = 0;  // AH type, AL code; 4Dh reads it once
    bool breakChecking_ = false;
    // INT 21h 58h: machine-wide, so a program that leaves last fit behind
    // changes where every later program's blocks go.
    uint16_t allocationStrategy_ = 0;
    bool upperMemoryLinked_ = false;
    uint16_t upperMemoryStart_ = 0;  // 0: no upper memory
    uint16_t upperMemoryEnd_ = 0;
    uint32_t callSerial_ = 0;  // what a call leaves at PSP:2Eh
    bool breakPending_ = false;
    FloppyDrive floppy_ = FloppyDrive::None;
    uint8_t criticalErrorAnswers_ = defaultCriticalErrorAnswers;
    int criticalErrors_ = 0;
    ExtendedError extendedError_;

    std::string output_;
    std::vector<ProgramRun> runs_;
};

}  // namespace host
