// kvnrun started from the DOS prompt: the usage message, its options in
// front of the program's name only, the program found and run with its
// arguments while the macros work inside it, the messages when there is no
// program to run, and every vector as before once it has ended.
#include <gtest/gtest.h>

#include "engine/engine_state.h"
#include "platform/stack_switch.h"
#include "resident/launcher_help.h"
#include "resident/tests/launcher_fixture.h"
#include "runner/runner_startup.h"

namespace launchertest {
namespace {

using enginetest::keyWords;

// The carriage return also ends the editor's line, so a test that plays this macro needs no Enter
// of its own.
const Macro typeDir = {enginetest::f1Key, 0, keyWords("dir\r")};
const char usage[] = "Usage:  kvnrun <macrofile>[.kvn] <program>[.exe|.com] [program parms...]\r\n";

// Starts kvnrun through the simulated DOS and compares the interrupt vectors before, during and
// after. What happened inside the child is known only from what the installed program notes down
// while it runs.
class RunnerTest : public LauncherTest {
protected:
    // The tests that loop over cases call this again for each one, to start from a new setup. The
    // vectors are therefore noted anew as well, as the last step, with no engine installed by
    // kvnrun yet.
    void SetUp() override {
        LauncherTest::SetUp();
        dos->installProgram("C:\\KVNRUN.EXE", host::programMainEntry(runnerMain));
        dos->writeFile("MACROS.KVN", macroFileBytes({typeDir}));
        original = vectors();
    }
    host::ProgramResult runRunner(const std::string& arguments) { return dos->runProgram("KVNRUN", arguments); }
    bool vectorsAsBefore() const {
        VectorSet now = vectors();
        for (size_t i = 0; i < now.size(); ++i)
            if (!sameVector(now[i], original[i])) return false;
        return true;
    }
    // A program that notes how the vectors stood while it ran, and ends
    // with exitCode.
    void installProbe(const std::string& path, uint8_t exitCode = 0) {
        // path and exitCode are captured by value: the program runs later, inside runRunner, when
        // the arguments of installProbe are gone.
        dos->installProgram(path, [this, path, exitCode](const host::ProgramContext& context) {
            ranPath = context.path;
            ranTail = context.commandTail;
            // Read while kvnrun waits in its EXEC call, so between installEngine and
            // unhookEngineVectors.
            during = vectors();
            return exitCode;
        });
    }
    VectorSet original;
    VectorSet during;
    // SetUp does not clear what the probe notes; the values stay until a probe runs again.
    std::string ranPath;
    std::string ranTail;
};

// Under kvnrun the running program is the child: its macro plays there,
// the general one on the same key where it is not named.
TEST_F(RunnerTest, AMacroForTheChildPlaysInsideItAndTheGeneralOneElsewhere) {
    const std::vector<uint16_t> edit = {0xF104, 0x4445, 0x5449};  // "EDIT" as txt2kvn stores it
    const std::vector<Macro> macros = {{enginetest::f1Key, 0, enginetest::concat({edit, keyWords("in edit\r")})},
                                       {enginetest::f1Key, 0, keyWords("dir\r")}};
    dos->writeFile("MACROS.KVN", macroFileBytes(macros));
    installEditor();
    std::string otherLine;
    dos->installProgram("C:\\OTHER.COM", [&](const host::ProgramContext&) {
        host::SimulatedApp app(host::ReadStyle::StatusThenRead);
        app.readLine(otherLine);
        return 0;
    });
    for (const char* child : {"edit", "other"}) {
        pc.tapKey(Key::F1);
        host::ProgramResult result = runRunner(std::string("macros ") + child);
        ASSERT_TRUE(result.started);
        EXPECT_EQ(result.output, "") << child;
    }
    EXPECT_EQ(editorLines, std::vector<std::string>{"in edit"});
    EXPECT_EQ(otherLine, "dir");
}

TEST_F(RunnerTest, RunsTheProgramWithItsArgumentsAndTheMacrosWorkInside) {
    installEditor();
    // Keys are queued before the start, because runRunner returns only when the program has ended.
    // The typed a and the macro's text make the one line "adir".
    pc.type("a");
    pc.tapKey(Key::F1);
    host::ProgramResult result = runRunner("macros edit notes.txt");
    ASSERT_TRUE(result.started);
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.run.exitCode, 0);
    // The tail begins right behind the program's name, so the blank that separates them belongs to
    // it.
    EXPECT_EQ(editorArguments, " notes.txt");
    EXPECT_EQ(editorLines, std::vector<std::string>{"adir"});
    EXPECT_TRUE(vectorsAsBefore());
    // The popup's stack: 192 bytes below the start-up's, left to the call
    // that runs the program.
    EXPECT_EQ(engineStack.segment, platform::currentStack().segment);
    // The 192 is programCallRoom, which is local to runner_startup.cpp; a change there needs the
    // same change here.
    EXPECT_EQ(engineStack.offset, platform::currentStack().offset - 192);
}

TEST_F(RunnerTest, AutostartPlaysTheFirstMacroIntoTheProgram) {
    installEditor();
    // No key is queued: the line can only come from the macro that -a starts.
    ASSERT_TRUE(runRunner("-a macros edit").started);
    EXPECT_EQ(editorLines, std::vector<std::string>{"dir"});
    EXPECT_TRUE(vectorsAsBefore());
}

TEST_F(RunnerTest, TheMenuOpensInsideTheProgram) {
    installEditor();
    // The top row is painted and noted beforehand, to show at the end that the popup put back what
    // it covered.
    setCursor(10, 0);
    enginetest::Row before = paintTopRow();
    pressMenuHotKey();
    pc.wait(2);
    pc.type("p");  // pause: the macro key then reaches the program
    pc.tapKey(Key::F1);
    pc.type("x\r");
    ASSERT_TRUE(runRunner("macros edit").started);
    EXPECT_EQ(popupsOpened(), 1);
    EXPECT_EQ(engineMode, EngineMode::Paused);
    ASSERT_EQ(editorLines.size(), 1u);
    // What a paused F1 puts into the editor's line is left open; only the missing macro text and
    // the final x are checked.
    EXPECT_EQ(editorLines[0].back(), 'x');
    EXPECT_EQ(editorLines[0].find("dir"), std::string::npos);
    EXPECT_EQ(topRow(), before);
    EXPECT_TRUE(vectorsAsBefore());
}

TEST_F(RunnerTest, WhatItSaysWhenThereIsNothingToRun) {
    installProbe("C:\\EDIT.COM");
    struct Case {
        const char* name;
        const char* arguments;
        std::string output;
        uint8_t exitCode;
    };
    // "-a -d" shows the order in runnerMain: both options are taken out, argc falls from 3 to 1,
    // and the usage follows with exit code 0. A missing macro file ends the run before the engine
    // is installed, hence 1 and untouched vectors.
    const Case cases[] = {
        {"no arguments: the usage", "", usage, 0},
        {"options only: the usage", "-a -d", usage, 0},
        {"/?: the help", "/?", asDosText(runnerHelp), 0},
        {"-? in front of the program: the help", "macros -? edit", asDosText(runnerHelp), 0},
        {"no program", "macros", "No program to run.\r\n", 1},
        {"no such program", "macros nosuch", "Could not run program [nosuch].\r\n", 1},
        {"a wildcard never runs", "macros ed*", "Could not run program [ed*].\r\n", 1},
        {"a folder is tried only there", "macros bin\\edit", "Could not run program [bin\\edit].\r\n", 1},
        {"no such macro file", "nosuch edit", "File [nosuch.kvn] not found.\r\n\a", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // EDIT.COM exists in the root folder, so "ed*" and "bin\edit" fail by the search rules and
        // not for want of a program.
        installProbe("C:\\EDIT.COM");
        host::ProgramResult result = runRunner(c.arguments);
        // started speaks of kvnrun itself; whether its child ran is told by ranPath below.
        ASSERT_TRUE(result.started);
        EXPECT_EQ(result.output, c.output);
        EXPECT_EQ(result.run.end, host::ProgramEnd::Exited);
        EXPECT_EQ(result.run.exitCode, c.exitCode);
        EXPECT_TRUE(ranPath.empty());
        EXPECT_TRUE(vectorsAsBefore());
        EXPECT_EQ(dos->openFileCount(), 0);
    }
}

// The largest file txt2kvn writes: the program runs, with 15 bytes of
// recording room beside the macros, and kvnrun says so first.
TEST_F(RunnerTest, TheLargestFileLoadsWithLessRecordingRoomAndSaysSo) {
    installProbe("C:\\EDIT.COM");
    dos->writeFile("LARGE.KVN", macroFileHeader(4095) + std::string(4095 * 16, '\0'));
    host::ProgramResult result = runRunner("large edit");
    ASSERT_TRUE(result.started);
    EXPECT_EQ(result.output, "[large.kvn] leaves 15 bytes of MACRO memory for recording.\r\n");
    EXPECT_EQ(result.run.exitCode, 0);
    EXPECT_EQ(ranPath, "C:\\EDIT.COM");
    EXPECT_EQ(storeSize, 65535);
}

TEST_F(RunnerTest, OptionsCountOnlyInFrontOfTheProgramName) {
    struct Case {
        const char* name;
        const char* arguments;
        uint16_t recordDelays, autoStart, recordShiftState;
        std::string tail;
    };
    // In the last case /S leaves the first place and /a the second, then edit stands second and
    // ends the options. Two options and the macro file make wordsBefore 3, so the tail starts
    // behind the fourth word: " -a x".
    const Case cases[] = {
        {"between the file and the program", "macros -d edit", 1, 0, 0, ""},
        {"after the program: its own", "macros edit -d", 0, 0, 0, " -d"},
        {"/? after the program is its own too", "macros edit /?", 0, 0, 0, " /?"},
        {"each removal brings the next into place", "-a -d -s macros edit", 1, 1, 1, ""},
        {"and the program's arguments stay as given", "/S macros /a edit -a x", 0, 1, 1, " -a x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        installProbe("C:\\EDIT.COM");
        host::ProgramResult result = runRunner(c.arguments);
        EXPECT_EQ(result.output, "");
        EXPECT_EQ(ranTail, c.tail);
        EXPECT_EQ(recordDelays, c.recordDelays);
        EXPECT_EQ(autoStart, c.autoStart);
        EXPECT_EQ(recordShiftState, c.recordShiftState);
    }
}

// The program gets the rest of kvnrun's own tail behind its name as typed,
// and its FCBs filled from that tail as a shell fills them (INT 21h 29h),
// not kvnrun's own (which hold the macro file and the program's name).
TEST_F(RunnerTest, TheProgramGetsItsTailAsTypedAndFcbsParsedFromIt) {
    // Drive 0 for the default drive, then eight blanks of name and three of extension: what the
    // parse leaves when it finds no name.
    const std::string blankFcb = std::string(1, '\0') + std::string(11, ' ');
    // The second parse goes on where the first stopped. A quote or a slash stops both, so x.txt
    // behind the quoted words reaches neither FCB. In two.* the asterisk becomes three question
    // marks. The third case also has an unclosed quote, which stays in the tail as typed.
    const struct {
        const char* arguments;
        std::string tail;
        std::string firstFcb, secondFcb;
    } cases[] = {
        {"macros find \"two words\" x.txt", " \"two words\" x.txt", blankFcb, blankFcb},
        {"-d macros copy a:one.txt   two.*  ", " a:one.txt   two.*  ", std::string("\x01ONE     TXT"),
         std::string(1, '\0') + "TWO     ???"},
        {"macros \"ed\"it\t/x  \"a  b", "\t/x  \"a  b", blankFcb, blankFcb},
        {"macros edit", "", blankFcb, blankFcb},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        SetUp();
        // Declared inside the loop, as the program appends to them byte by byte; they must start
        // empty for each case.
        std::string first, second;
        for (const char* path : {"C:\\FIND.COM", "C:\\COPY.COM", "C:\\EDIT.COM"}) {
            dos->installProgram(path, [&](const host::ProgramContext& context) {
                ranTail = context.commandTail;
                // Twelve bytes are drive, name and extension. The PSP holds the two FCBs at 5Ch
                // and 6Ch, only 16 bytes apart.
                for (uint16_t i = 0; i < 12; ++i) {
                    first += static_cast<char>(pc.readByte(context.psp, static_cast<uint16_t>(0x5C + i)));
                    second += static_cast<char>(pc.readByte(context.psp, static_cast<uint16_t>(0x6C + i)));
                }
                return 0;
            });
        }
        host::ProgramResult result = runRunner(c.arguments);
        EXPECT_EQ(result.output, "");
        EXPECT_EQ(ranTail, c.tail);
        EXPECT_EQ(first, c.firstFcb);
        EXPECT_EQ(second, c.secondFcb);
    }
}

// The simulated EXEC gives back only SP, as DOS does, and leaves the upper
// half of ESP and the direction flag as a 386 child may leave them: kvnrun's
// C++ code must not run on before both are clear again.
TEST_F(RunnerTest, AChildLeavingEspWideAndTheDirectionFlagSetDoesNotReachKvnrunsCode) {
    installProbe("C:\\EDIT.COM", 3);
    host::ProgramResult result = runRunner("macros edit");
    ASSERT_TRUE(result.started);
    EXPECT_EQ(result.output, "");
    // The probe ended with 3, yet kvnrun returns 0: runnerMain reports whether the program ran,
    // not the code it ended with.
    EXPECT_EQ(result.run.exitCode, 0);
    EXPECT_EQ(pc.stackPointerHigh(), 0);
    EXPECT_FALSE(pc.directionFlag());
    EXPECT_TRUE(vectorsAsBefore());
}

TEST_F(RunnerTest, EveryVectorIsHookedWhileTheProgramRunsAndPutBackAfter) {
    for (bool feed : {false, true}) {
        SCOPED_TRACE(feed ? "-F" : "no options");
        SetUp();
        installProbe("C:\\EDIT.COM", 3);
        host::ProgramResult result = runRunner(feed ? "-f macros edit" : "macros edit");
        EXPECT_EQ(result.output, "");  // an exit code of the program gives no message
        EXPECT_EQ(result.run.exitCode, 0);
        // Stops here if the probe never ran and left the set empty, before the comparison by
        // index.
        ASSERT_EQ(during.size(), 5u);
        for (size_t i = 0; i < during.size(); ++i) {
            // With -f the engine leaves INT 16h alone, so that vector must be the original one
            // even while the program runs. The index is shared: engineVectors[i] is the interrupt
            // number of during[i].
            bool keyboardService = engineVectors[i] == 0x16;
            if (feed && keyboardService) {
                EXPECT_TRUE(sameVector(during[i], original[i]));
            } else {
                EXPECT_FALSE(sameVector(during[i], original[i])) << int(engineVectors[i]);
            }
        }
        EXPECT_TRUE(vectorsAsBefore());
    }
}

// However kvnrun ends, DOS frees its block, and anything loaded there next
// would run where a vector left pointing into it leads: every vector must
// be as before (and the next program run as usual).
class RunnerWayOutTest : public RunnerTest {
protected:
    void SetUp() override {
        RunnerTest::SetUp();
        installProbe("C:\\EDIT.COM");
        for (int number = 0; number < 256; ++number) table.push_back(pc.vector(static_cast<uint8_t>(number)));
    }
    // BREAK ON, as FreeDOS ships: DOS takes a pending break at any call.
    void breakOn() {
        platform::Registers on{};
        on.ax = 0x3301;
        on.dx = 1;
        pc.callInterrupt(0x21, on);
    }
    // What the BIOS does at Ctrl+Break: its flag, then INT 1Bh (DOS's
    // handler leaves the break pending).
    void ctrlBreak() {
        pc.writeByte(0x40, 0x71, 0x80);
        platform::Registers none{};
        pc.callInterrupt(0x1B, none);
    }
    // Ctrl+Break right before kvnrun's own INT 21h call number `call`
    // (counted from 0); false when kvnrun made fewer calls.
    bool breakAtCall(int call) {
        int made = 0;
        bool broke = false;
        const platform::FarPointer dosEntry = pc.vector(0x21);
        pc.setVector(0x21, pc.addNativeHandler([&, dosEntry](platform::Registers& r) {
            const bool kvnrun = !dos->runs().empty() && dos->currentPsp() == dos->runs().front().psp;
            if (kvnrun && made++ == call) {
                ctrlBreak();
                broke = true;
            }
            pc.callVector(dosEntry, r);
        }));
        runRunner("macros edit");
        pc.setVector(0x21, dosEntry);
        return broke;
    }
    void expectNothingLeft() {
        for (int number = 0; number < 256; ++number)
            EXPECT_TRUE(sameVector(pc.vector(static_cast<uint8_t>(number)), table[number]))
                << "vector " << std::hex << number << " changed";
        EXPECT_EQ(dos->memoryChain().size(), memoryBefore);
        installEditor();
        pc.type("next\r");
        ASSERT_TRUE(dos->runProgram("EDIT").started);
        EXPECT_EQ(editorLines, std::vector<std::string>{"next"});
    }
    VectorSet table;
    size_t memoryBefore = 0;
};

TEST_F(RunnerWayOutTest, CriticalErrorsLeaveNoVectorIntoKvnrun) {
    const struct {
        const char* name;
        const char* arguments;
        uint8_t answersAllowed;  // by drive A:'s errors
        std::string output;
    } cases[] = {
        // Its own handler answers Fail: the shell's would answer Abort.
        {"the program on an empty A:", "macros a:prog", host::defaultCriticalErrorAnswers,
         "Could not run program [a:prog].\r\n"},
        {"the macro file on an empty A:", "a:macros edit", host::defaultCriticalErrorAnswers,
         "File [a:macros.kvn] not found.\r\n\a"},
        // A Fail not allowed is DOS's Abort, whoever answers.
        {"the program on A:, only Retry allowed: Abort", "macros a:prog", 0x10, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        memoryBefore = dos->memoryChain().size();
        dos->setFloppyDrive(host::FloppyDrive::Empty);
        dos->setCriticalErrorAnswers(c.answersAllowed);
        host::ProgramResult result = runRunner(c.arguments);
        ASSERT_TRUE(result.started);
        EXPECT_EQ(result.output, c.output);
        EXPECT_TRUE(ranPath.empty());
        expectNothingLeft();
    }
}

TEST_F(RunnerWayOutTest, CtrlBreakAtAnyOfItsDosCallsLeavesNoVectorIntoKvnrun) {
    int call = 0;
    for (;; ++call) {
        SCOPED_TRACE("Ctrl+Break before call " + std::to_string(call));
        SetUp();
        memoryBefore = dos->memoryChain().size();
        breakOn();
        if (!breakAtCall(call)) break;
        EXPECT_FALSE(dos->breakPending());
        expectNothingLeft();
        ASSERT_LT(call, 200);
    }
    EXPECT_GT(call, 10) << "kvnrun's calls were not seen";
}

// The child gets the handlers kvnrun inherited, and however it ends
// kvnrun goes on and takes the engine out.
TEST_F(RunnerWayOutTest, TheChildInheritsTheShellsHandlersAndMayEndAnyWay) {
    const struct {
        const char* name;
        bool abort;  // else a Ctrl+Break at a console call
    } cases[] = {{"the child ended by Abort", true}, {"the child ended by Ctrl+Break", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        memoryBefore = dos->memoryChain().size();
        dos->setFloppyDrive(host::FloppyDrive::Empty);
        platform::FarPointer controlC{}, criticalError{};
        bool childGoesOn = false;
        dos->installProgram("C:\\EDIT.COM", [&](const host::ProgramContext&) {
            controlC = pc.vector(0x23);
            criticalError = pc.vector(0x24);
            platform::Registers call{};
            if (c.abort) {
                static const char name[] = "A:X";
                call.ax = 0x3D00;
                call.ds = platform::dataSegment();
                call.dx = platform::nearOffset(name);
            } else {
                ctrlBreak();
                call.ax = 0x0B00;
            }
            pc.callInterrupt(0x21, call);
            childGoesOn = true;
            return 0;
        });
        host::ProgramResult result = runRunner("macros edit");
        ASSERT_TRUE(result.started);
        EXPECT_FALSE(childGoesOn);
        EXPECT_TRUE(sameVector(controlC, table[0x23]));
        EXPECT_TRUE(sameVector(criticalError, table[0x24]));
        EXPECT_EQ(result.run.exitCode, 0);
        expectNothingLeft();
    }
}

TEST_F(RunnerTest, TheProgramIsSearchedInTheCurrentFolderThenAlongPath) {
    struct Case {
        const char* name;
        std::vector<std::string> programs;
        std::string path;
        std::string arguments;
        std::string ran;
    };
    // Place outranks extension: an .EXE in the current folder, or in an earlier folder of PATH,
    // wins over a .COM further on. C:\NONE is never created, so a PATH folder that does not exist
    // must be passed over.
    const Case cases[] = {
        {".COM before .EXE", {"C:\\EDIT.COM", "C:\\EDIT.EXE"}, "", "macros edit", "C:\\EDIT.COM"},
        {"the extension given", {"C:\\EDIT.COM", "C:\\EDIT.EXE"}, "", "macros edit.exe", "C:\\EDIT.EXE"},
        {"the current folder before PATH", {"C:\\EDIT.EXE", "C:\\BIN\\EDIT.COM"}, "C:\\BIN", "macros edit",
         "C:\\EDIT.EXE"},
        {"the PATH folders in order", {"C:\\TOOLS\\EDIT.EXE", "C:\\BIN\\EDIT.COM"}, "C:\\NONE;C:\\TOOLS;C:\\BIN\\",
         "macros edit", "C:\\TOOLS\\EDIT.EXE"},
        {"a folder in the name", {"C:\\BIN\\EDIT.COM"}, "C:\\NONE", "macros bin\\edit", "C:\\BIN\\EDIT.COM"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        dos->makeDirectory("C:\\BIN");
        dos->makeDirectory("C:\\TOOLS");
        for (const std::string& program : c.programs) installProbe(program);
        // Set for each case, also when empty, so that the search sees the PATH of its own case.
        dos->setEnvironmentVariable("PATH", c.path);
        host::ProgramResult result = runRunner(c.arguments);
        EXPECT_EQ(result.output, "");
        EXPECT_EQ(ranPath, c.ran);
    }
}

}  // namespace
}  // namespace launchertest
