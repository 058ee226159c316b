// One resident kvnres: it answers the installation check on a multiplex
// number nobody else uses, a later kvnres loads its file into that copy's
// store (or gives it the options) instead of installing a second one, and
// kvnres /U takes it out of memory when nothing depends on it.
//
// On the host the program's statics are one set: the second kvnres reads
// and writes the resident copy's variables through far memory, as on DOS,
// and they are the same variables. A test that installs again after /U
// starts them afresh, as a new program image starts on DOS.
#include <gtest/gtest.h>

#include "engine/engine_state.h"
#include "engine/file_commands.h"
#include "engine/installation_check.h"
#include "engine/macro_store.h"
#include "engine/parameter_block.h"
#include "resident/tests/launcher_fixture.h"

namespace launchertest {
namespace {

using enginetest::keyWords;

const Macro typeAbc = {0x3F00, 0, keyWords("abc")};  // F5
const Macro typeXyz = {0x3F00, 0, keyWords("xyz")};
const Macro typeQq = {0x4000, 0, keyWords("qq")};  // F6
// The six vectors kvnres hooks, in hooking order.
constexpr uint8_t residentVectors[] = {0x09, 0x13, 0x16, 0x1C, 0x28, 0x2F};

class OneCopyTest : public LauncherTest {
protected:
    void SetUp() override {
        LauncherTest::SetUp();
        dos->writeFile("A.KVN", macroFileBytes({typeAbc}));
        dos->writeFile("B.KVN", macroFileBytes({typeXyz, typeQq}));
    }

    // INT 2Fh function 00h on that number.
    platform::Registers installCheck(uint8_t number) {
        platform::Registers registers = {};
        registers.ax = platform::makeWord(number, 0x00);
        pc.callInterrupt(0x2F, registers);
        return registers;
    }

    std::vector<platform::FarPointer> residentVectorSet() const {
        std::vector<platform::FarPointer> set;
        for (uint8_t vector : residentVectors) set.push_back(pc.vector(vector));
        return set;
    }
    bool sameVectors(const std::vector<platform::FarPointer>& a, const std::vector<platform::FarPointer>& b) const {
        for (size_t i = 0; i < a.size(); ++i)
            if (!sameVector(a[i], b[i])) return false;
        return true;
    }

    // A handler that owns multiplex number `number` before kvnres comes:
    // it answers "installed" with a signature of its own, and AL 05h too.
    void installForeignMultiplex(uint8_t number) {
        platform::FarPointer previous = pc.vector(0x2F);
        pc.setVector(0x2F, pc.addNativeHandler([this, number, previous](platform::Registers& registers) {
            if (platform::highByte(registers.ax) != number) {
                pc.callVector(previous, registers);
                return;
            }
            ++foreignCalls;
            if (platform::lowByte(registers.ax) == 0x00) {
                registers.ax = platform::makeWord(number, 0xFF);
                registers.bx = 0x1234;
            } else {
                registers.cx = 0x5555;
            }
        }));
    }
    int foreignCalls = 0;

    // What a program loaded after kvnres does to a vector: it chains on,
    // and hands back what the chain answered with the caller's IF.
    void hookLater(uint8_t vector) {
        platform::FarPointer previous = pc.vector(vector);
        pc.setVector(vector, pc.addNativeHandler([this, previous](platform::Registers& registers) {
            platform::Registers chained = registers;
            pc.callVector(previous, chained);
            uint16_t callerInterrupts = registers.flags & platform::interruptFlag;
            registers = chained;
            registers.flags = static_cast<uint16_t>((chained.flags & ~platform::interruptFlag) | callerInterrupts);
        }));
    }

    // A new program image on DOS starts with its statics as built.
    void freshProgramStatics() {
        resetEngineState();
        resetInstallationCheck();
        resetFileCommands();
    }

    std::vector<std::string> typedIntoEditor(Key key) {
        installEditor();
        // The macros end without Enter: the editor's line ends with the script.
        pc.tapKey(key);
        editorLines.clear();
        dos->runProgram("EDIT");
        return editorLines;
    }
};

// ---- The installation check.

TEST_F(OneCopyTest, TheInstalledCopyAnswersOnTheFirstFreeNumberWithItsRecord) {
    host::ProgramResult installed = runResident("a");
    ASSERT_EQ(installed.run.end, host::ProgramEnd::StayedResident);
    platform::Registers answer = installCheck(0xC0);
    EXPECT_EQ(answer.ax, 0xC0FF);
    EXPECT_EQ(answer.bx, installedSignature);
    std::string signature;
    for (uint16_t i = 0; i < 8; ++i) signature += static_cast<char>(pc.readByte(answer.es, answer.di + i));
    EXPECT_EQ(signature, "KEYVANE1");
    EXPECT_EQ(pc.readWord(answer.es, answer.di + 8), installed.run.psp);
    // The other numbers and functions are not ours: DOS answers, AL as it was.
    EXPECT_EQ(installCheck(0xC1).ax, 0xC100);
    platform::Registers other = {};
    other.ax = 0xC005;
    pc.callInterrupt(0x2F, other);
    EXPECT_EQ(other.ax, 0xC005);
    // Every vector it hooked points at the engine; 2Fh last of six.
    for (uint8_t vector : residentVectors) EXPECT_TRUE(hookedByEngine(vector)) << int(vector);
}

TEST_F(OneCopyTest, AForeignHandlerOnTheFirstNumberIsAskedKeptAndPassedTo) {
    installForeignMultiplex(0xC0);
    ASSERT_EQ(runResident("a").run.end, host::ProgramEnd::StayedResident);
    EXPECT_EQ(foreignCalls, 1);  // asked once, by the survey
    EXPECT_EQ(installCheck(0xC1).ax, 0xC1FF);
    EXPECT_EQ(installCheck(0xC1).bx, installedSignature);
    // The foreign number still reaches its owner, through the engine.
    platform::Registers foreign = installCheck(0xC0);
    EXPECT_EQ(foreign.ax, 0xC0FF);
    EXPECT_EQ(foreign.bx, 0x1234);
    platform::Registers function5 = {};
    function5.ax = 0xC005;
    pc.callInterrupt(0x2F, function5);
    EXPECT_EQ(function5.cx, 0x5555);
    EXPECT_EQ(foreignCalls, 3);
    // And a second kvnres finds the copy behind the foreign answer.
    host::ProgramResult again = runResident("");
    EXPECT_EQ(again.output, "KVNRES is already resident.\r\n\a");
    EXPECT_EQ(again.run.end, host::ProgramEnd::Exited);
}

// Some installation checks hand the caller's buffer a name or take one from
// it: asked with DS:SI and ES:DI at 0000:0000, such a handler would write
// over the interrupt vectors.
TEST_F(OneCopyTest, TheSurveyAsksWithBuffersOfItsOwn) {
    const std::vector<uint8_t> vectorsBefore = [this] {
        std::vector<uint8_t> bytes;
        for (uint16_t i = 0; i < 0x400; ++i) bytes.push_back(pc.readByte(0, i));
        return bytes;
    }();
    std::vector<std::pair<uint16_t, uint16_t>> buffers;
    platform::FarPointer previous = pc.vector(0x2F);
    pc.setVector(0x2F, pc.addNativeHandler([&](platform::Registers& registers) {
        if (registers.ax != 0xC000) {
            pc.callVector(previous, registers);
            return;
        }
        buffers.emplace_back(registers.es, registers.ds);
        for (uint16_t i = 0; i < 8; ++i) pc.writeByte(registers.es, static_cast<uint16_t>(registers.di + i), 'N');
        registers.ax = 0xC0FF;
    }));
    ASSERT_EQ(runResident("a").run.end, host::ProgramEnd::StayedResident);
    ASSERT_EQ(buffers.size(), 1u);
    EXPECT_NE(buffers[0].first, 0) << "ES";
    EXPECT_NE(buffers[0].second, 0) << "DS";
    for (uint16_t i = 0; i < 0x400; ++i) {
        if (i >= 4 * 0x09 && i < 4 * 0x30) continue;  // the vectors kvnres hooks, among them
        ASSERT_EQ(pc.readByte(0, i), vectorsBefore[i]) << "vector table byte " << i;
    }
    EXPECT_EQ(installCheck(0xC1).bx, installedSignature);
}

TEST_F(OneCopyTest, WithEveryNumberTakenNothingIsInstalled) {
    for (int number = 0xC0; number <= 0xFF; ++number) installForeignMultiplex(static_cast<uint8_t>(number));
    VectorSet before = vectors();
    std::string memory = memoryLayout();
    host::ProgramResult result = runResident("a");
    EXPECT_EQ(result.output, "No free multiplex number (C0h to FFh) for KVNRES.\r\n\a");
    EXPECT_EQ(result.run.end, host::ProgramEnd::Exited);
    EXPECT_EQ(result.run.exitCode, 1);
    EXPECT_TRUE(sameVectors(vectors(), before));
    EXPECT_EQ(memoryLayout(), memory);
}

TEST_F(OneCopyTest, ACopyCutOutOfItsVectorsIsPassedOverAndANewOneInstalled) {
    // What kvnrun does to a kvnres installed inside its program: it puts
    // back the five vectors it saved, and only INT 2Fh still leads there.
    VectorSet before = vectors();
    ASSERT_EQ(runResident("a").run.end, host::ProgramEnd::StayedResident);
    for (size_t i = 0; i < before.size(); ++i) pc.setVector(engineVectors[i], before[i]);
    host::ProgramResult result = runResident("b");
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.run.end, host::ProgramEnd::StayedResident);
    EXPECT_EQ(installCheck(0xC1).ax, 0xC1FF);  // the first number is still taken
}

// ---- Loading into the resident copy.

TEST_F(OneCopyTest, ASecondKvnresLoadsItsFileIntoTheResidentStoreAndStaysOut) {
    ASSERT_EQ(runResident("a").run.end, host::ProgramEnd::StayedResident);
    const platform::FarPointer store = storeStart;
    const uint16_t size = storeSize;
    std::string memory = memoryLayout();
    std::vector<platform::FarPointer> hooked = residentVectorSet();

    host::ProgramResult result = runResident("b");
    EXPECT_EQ(result.output, "[b.kvn] loaded into the resident KVNRES.\r\n");
    EXPECT_EQ(result.run.end, host::ProgramEnd::Exited);
    EXPECT_EQ(result.run.exitCode, 0);
    EXPECT_EQ(memoryLayout(), memory);  // no second copy, no block left over
    EXPECT_TRUE(sameVectors(residentVectorSet(), hooked));
    EXPECT_EQ(storeStart.segment, store.segment);
    EXPECT_EQ(storeSize, size);
    EXPECT_EQ(storedMacros(), (std::vector<Macro>{typeXyz, typeQq}));
    walkToEnd();
    EXPECT_EQ(freeEvents, (size - storeCursor - 10) / 2 - 1);
    EXPECT_STREQ(macroFileName, "b.kvn");  // the menu's Load and Save offer it
    EXPECT_EQ(popupActive, 0);
    EXPECT_EQ(dos->openFileCount(), 0);
    EXPECT_EQ(typedIntoEditor(Key::F5), std::vector<std::string>{"xyz"});
}

TEST_F(OneCopyTest, AFileThatCannotBeLoadedLeavesTheResidentMacrosAlone) {
    const std::string name65(65, 'n');
    struct Case {
        const char* name;
        std::string arguments;
        std::string fileName;
        std::string fileBytes;
        bool refuseMemory;
        std::string output;
    };
    // The store of "a" holds its two paragraphs of body and 512 bytes of room.
    const std::string bigBody = macroFileBytes({{0x3F00, 0, std::vector<uint16_t>(300, 0x1E61)}});
    const Case cases[] = {
        {"no such file", "nosuch", "", "", false, "File [nosuch.kvn] not found.\r\n\a"},
        {"a name over 64 characters", name65, "", "", false, "File name [" + name65 + "] is too long.\r\n\a"},
        {"not a macro file", "bad", "BAD.KVN", "KVN1.1" + std::string(40, '\0'), false,
         "[bad.kvn] not a MACRO file.\r\n\a"},
        {"shorter than its header says", "short", "SHORT.KVN", macroFileHeader(3) + std::string(20, '\0'), false,
         "[short.kvn] is shorter than its header says.\r\n\a"},
        {"more than the resident store holds", "big", "BIG.KVN", bigBody, false,
         "[big.kvn] too big for the resident MACRO memory of 544 bytes.\r\n"
         "To load it, remove KVNRES with KVNRES /U, then start KVNRES with the file.\r\n\a"},
        {"no memory to read it into first", "b", "", "", true, "Not enough memory.\r\n\a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        ASSERT_EQ(runResident("a").run.end, host::ProgramEnd::StayedResident);
        if (!c.fileName.empty()) dos->writeFile(c.fileName, c.fileBytes);
        std::string memory = memoryLayout();
        refuseAllocation = c.refuseMemory;
        host::ProgramResult result = runResident(c.arguments);
        refuseAllocation = false;
        EXPECT_EQ(result.output, c.output);
        EXPECT_EQ(result.run.end, host::ProgramEnd::Exited);
        EXPECT_EQ(result.run.exitCode, 1);
        EXPECT_EQ(storedMacros(), std::vector<Macro>{typeAbc});
        EXPECT_STREQ(macroFileName, "a.kvn");
        EXPECT_EQ(storeSize, 544);
        EXPECT_EQ(memoryLayout(), memory);
        EXPECT_EQ(dos->openFileCount(), 0);
    }
}

TEST_F(OneCopyTest, TheOptionsGoToTheResidentCopyOrSayTheyCountOnlyAtInstallation) {
    struct Case {
        const char* name;
        const char* arguments;
        std::string output;
        uint8_t exitCode;
        uint16_t recordDelays, recordShiftState;
        std::vector<Macro> stored;
        EngineMode mode;
    };
    const std::vector<Macro> a = {typeAbc}, b = {typeXyz, typeQq};
    const Case cases[] = {
        {"nothing to do", "", "KVNRES is already resident.\r\n\a", 1, 0, 0, a, EngineMode::Idle},
        {"D and S without a file", "/d -S", "Options given to the resident KVNRES.\r\n", 0, 1, 1, a, EngineMode::Idle},
        {"B, E and F only at installation",
         "/b9000 -e /F b",
         "/B takes effect only when KVNRES is installed: not used.\r\n"
         "/E takes effect only when KVNRES is installed: not used.\r\n"
         "/F takes effect only when KVNRES is installed: not used.\r\n"
         "[b.kvn] loaded into the resident KVNRES.\r\n",
         0, 0, 0, b, EngineMode::Idle},
        {"F alone changes nothing", "-f",
         "/F takes effect only when KVNRES is installed: not used.\r\nKVNRES is already resident.\r\n\a", 1, 0, 0, a,
         EngineMode::Idle},
        {"A starts the first macro of the new file", "b /a", "[b.kvn] loaded into the resident KVNRES.\r\n", 0, 0, 0, b,
         EngineMode::Starting},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        ASSERT_EQ(runResident("a").run.end, host::ProgramEnd::StayedResident);
        std::vector<platform::FarPointer> hooked = residentVectorSet();
        host::ProgramResult result = runResident(c.arguments);
        EXPECT_EQ(result.output, c.output);
        EXPECT_EQ(result.run.exitCode, c.exitCode);
        EXPECT_EQ(recordDelays, c.recordDelays);
        EXPECT_EQ(recordShiftState, c.recordShiftState);
        EXPECT_EQ(storeSize, 544);
        EXPECT_EQ(bufferFeed, 0);
        EXPECT_EQ(parameterBlock.extendedKeyboard, 0);
        EXPECT_TRUE(sameVectors(residentVectorSet(), hooked));
        EXPECT_EQ(storedMacros(), c.stored);
        EXPECT_EQ(engineMode, c.mode);
    }
    // The autostarted macro plays into the next program that reads keys.
    installEditor();
    dos->runProgram("EDIT");
    EXPECT_EQ(editorLines, std::vector<std::string>{"xyz"});
}

// ---- Busy: loading and removal both refuse, and change nothing.

TEST_F(OneCopyTest, ARecordingAnOpenMenuOrAPlaybackMakeLoadAndRemovalRefuse) {
    struct Case {
        const char* name;
        EngineMode mode, pausedBefore;
        uint16_t popup;
        std::string refusal;
    };
    const Case cases[] = {
        {"recording", EngineMode::Recording, EngineMode::Idle, 0, "KVNRES is recording a macro: nothing changed.\r\n\a"},
        {"a paused recording", EngineMode::Paused, EngineMode::Recording, 0,
         "KVNRES is recording a macro: nothing changed.\r\n\a"},
        {"the menu open", EngineMode::Idle, EngineMode::Idle, 1, "The KVNRES menu is open: nothing changed.\r\n\a"},
        {"playing back", EngineMode::PlayingBack, EngineMode::Idle, 0,
         "KVNRES is playing a macro: nothing changed.\r\n\a"},
        {"waiting in a delay", EngineMode::Delaying, EngineMode::Idle, 0,
         "KVNRES is playing a macro: nothing changed.\r\n\a"},
        {"a paused playback", EngineMode::Paused, EngineMode::PlayingBack, 0,
         "KVNRES is playing a macro: nothing changed.\r\n\a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        ASSERT_EQ(runResident("a").run.end, host::ProgramEnd::StayedResident);
        std::string memory = memoryLayout();
        std::vector<platform::FarPointer> hooked = residentVectorSet();
        // The state as the handlers leave it; the store keeps its macros.
        engineMode = c.mode;
        pausedMode = c.pausedBefore;
        popupActive = c.popup;
        for (const char* arguments : {"b", "/d", "/u"}) {
            SCOPED_TRACE(arguments);
            host::ProgramResult result = runResident(arguments);
            EXPECT_EQ(result.output, c.refusal);
            EXPECT_EQ(result.run.exitCode, 1);
            EXPECT_EQ(storedMacros(), std::vector<Macro>{typeAbc});
            EXPECT_EQ(recordDelays, 0);
            EXPECT_EQ(engineMode, c.mode);
            EXPECT_EQ(popupActive, c.popup);
            EXPECT_TRUE(sameVectors(residentVectorSet(), hooked));
            EXPECT_EQ(memoryLayout(), memory);
        }
    }
}

TEST_F(OneCopyTest, AnEnginePausedAtTheIdleMenuLoadsAndIsRemovedAsAnIdleOne) {
    struct Case {
        const char* name;
        const char* arguments;
        std::string output;
        std::vector<Macro> stored;
        EngineMode pausedBefore;  // what Resume goes back to
    };
    const Case cases[] = {
        {"a reload", "b", "[b.kvn] loaded into the resident KVNRES.\r\n", {typeXyz, typeQq}, EngineMode::Idle},
        // The pause holds the autostarted macro too, until Resume.
        {"a reload with A", "b /a", "[b.kvn] loaded into the resident KVNRES.\r\n", {typeXyz, typeQq},
         EngineMode::Starting},
        {"a removal", "/u", "KVNRES removed from memory.\r\n", {}, EngineMode::Idle},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        std::vector<platform::FarPointer> before = residentVectorSet();
        ASSERT_EQ(runResident("a").run.end, host::ProgramEnd::StayedResident);
        std::vector<platform::FarPointer> hooked = residentVectorSet();
        engineMode = EngineMode::Paused;
        pausedMode = EngineMode::Idle;
        host::ProgramResult result = runResident(c.arguments);
        EXPECT_EQ(result.output, c.output);
        EXPECT_EQ(result.run.exitCode, 0);
        if (c.stored.empty()) {
            EXPECT_TRUE(sameVectors(residentVectorSet(), before));
            continue;
        }
        EXPECT_TRUE(sameVectors(residentVectorSet(), hooked));
        EXPECT_EQ(storedMacros(), c.stored);
        EXPECT_EQ(engineMode, EngineMode::Paused);
        EXPECT_EQ(pausedMode, c.pausedBefore);
        EXPECT_EQ(popupActive, 0);
    }
}

TEST_F(OneCopyTest, KvnresTypedWhileRecordingRefusesAndTheRecordingGoesOn) {
    ASSERT_EQ(runResident("a").run.end, host::ProgramEnd::StayedResident);
    dos->takeOutput();
    pc.tapKey(Key::Equals, {Key::LeftAlt});  // record
    pc.wait(1);
    pc.tapKey(Key::F6);  // the key for the new macro
    pc.type("kvnres b\r");
    pc.wait(20);  // kvnres watches the copy's timer for a tick or two
    pc.tapKey(Key::Minus, {Key::LeftAlt});  // stop
    pc.wait(1);
    pc.type("exit\r");
    EXPECT_EQ(dos->runPrompt(), host::PromptEnd::Exit);
    EXPECT_NE(dos->takeOutput().find("KVNRES is recording a macro: nothing changed.\r\n\a"), std::string::npos);
    const Macro recorded = {0x4000, 0, keyWords("kvnres b\r")};
    EXPECT_EQ(storedMacros(), (std::vector<Macro>{typeAbc, recorded}));
    EXPECT_EQ(engineMode, EngineMode::Idle);
}

TEST_F(OneCopyTest, ARemovalTypedByAMacroThatGoesOnIsRefused) {
    // The macro types the command, then goes on typing after it.
    const Macro removeThenExit = {0x4100, 0, keyWords("kvnres /u\rexit\r")};  // F7
    dos->writeFile("C.KVN", macroFileBytes({typeAbc, removeThenExit}));
    ASSERT_EQ(runResident("c").run.end, host::ProgramEnd::StayedResident);
    std::vector<platform::FarPointer> hooked = residentVectorSet();
    dos->takeOutput();
    pc.tapKey(Key::F7);
    EXPECT_EQ(dos->runPrompt(), host::PromptEnd::Exit);
    EXPECT_NE(dos->takeOutput().find("KVNRES is playing a macro: nothing changed.\r\n\a"), std::string::npos);
    EXPECT_TRUE(sameVectors(residentVectorSet(), hooked));
    EXPECT_EQ(engineMode, EngineMode::Idle);
}

// ---- Removal.

TEST_F(OneCopyTest, RemovalPutsEveryVectorBackAndFreesEveryBlock) {
    for (const char* options : {"", "-f"}) {
        SCOPED_TRACE(options[0] ? options : "hooked INT 16h");
        SetUp();
        std::vector<platform::FarPointer> before = residentVectorSet();
        std::string memory = memoryLayout();
        ASSERT_EQ(runResident(std::string(options) + " a").run.end, host::ProgramEnd::StayedResident);
        ASSERT_NE(memoryLayout(), memory);

        host::ProgramResult removed = runResident("/u");
        EXPECT_EQ(removed.output, "KVNRES removed from memory.\r\n");
        EXPECT_EQ(removed.run.end, host::ProgramEnd::Exited);
        EXPECT_EQ(removed.run.exitCode, 0);
        EXPECT_TRUE(sameVectors(residentVectorSet(), before));
        EXPECT_EQ(memoryLayout(), memory);  // program, environment and store freed
        EXPECT_EQ(installCheck(0xC0).ax, 0xC000);

        host::ProgramResult again = runResident("-U");
        EXPECT_EQ(again.output, "KVNRES is not resident.\r\n\a");
        EXPECT_EQ(again.run.exitCode, 1);

        // Installed afresh, it works as the first time.
        freshProgramStatics();
        ASSERT_EQ(runResident("b").run.end, host::ProgramEnd::StayedResident);
        EXPECT_EQ(typedIntoEditor(Key::F6), std::vector<std::string>{"qq"});
    }
}

// Loaded high, as LOADHIGH does it: the link on and upper memory only while
// the copy starts, then both as DOS keeps them. The copy's program block
// lies behind the 'Z' block a walker meets with the link off.
TEST_F(OneCopyTest, RemovalFreesACopyLoadedIntoUpperMemory) {
    dos->addUpperMemory(0xC800, 0xF000);
    auto strategyCall = [this](uint16_t ax, uint16_t bx) {
        platform::Registers r{};
        r.ax = ax;
        r.bx = bx;
        pc.callInterrupt(0x21, r);
        return r;
    };
    auto layoutLinked = [&] {
        strategyCall(0x5803, 1);
        std::string layout = memoryLayout();
        strategyCall(0x5803, 0);
        return layout;
    };
    const std::string memory = layoutLinked();
    strategyCall(0x5803, 1);
    strategyCall(0x5801, 0x0080);
    host::ProgramResult resident = runResident("a");
    strategyCall(0x5801, 0x0000);
    strategyCall(0x5803, 0);
    ASSERT_EQ(resident.run.end, host::ProgramEnd::StayedResident);
    ASSERT_GT(resident.run.psp, 0xA000) << "not loaded high";

    host::ProgramResult removed = runResident("/u");
    EXPECT_EQ(removed.output, "KVNRES removed from memory.\r\n");
    EXPECT_EQ(removed.run.exitCode, 0);
    EXPECT_EQ(layoutLinked(), memory) << "a block of the copy was left behind";
    EXPECT_FALSE(dos->upperMemoryLinked()) << "the link was not put back";
    EXPECT_EQ(installCheck(0xC0).ax, 0xC000);
}

TEST_F(OneCopyTest, AProgramBlockDosRefusesToFreeIsReportedNotCalledRemoved) {
    host::ProgramResult resident = runResident("a");
    ASSERT_EQ(resident.run.end, host::ProgramEnd::StayedResident);
    const platform::FarPointer dosEntry = pc.vector(0x21);
    pc.setVector(0x21, pc.addNativeHandler([&](platform::Registers& r) {
        if (r.ax >> 8 == 0x49 && r.es == resident.run.psp) {
            r.ax = 9;  // invalid memory block
            r.flags |= platform::carryFlag;
            return;
        }
        pc.callVector(dosEntry, r);
    }));
    host::ProgramResult removed = runResident("/u");
    EXPECT_EQ(removed.output, "KVNRES removed, but DOS kept 1 of its memory blocks.\r\n\a");
    EXPECT_EQ(removed.run.exitCode, 1);
}

TEST_F(OneCopyTest, AVectorHookedByALaterProgramKeepsTheCopyInPlace) {
    for (uint8_t vector : {0x09, 0x1C, 0x2F}) {
        SCOPED_TRACE(int(vector));
        SetUp();
        ASSERT_EQ(runResident("a").run.end, host::ProgramEnd::StayedResident);
        hookLater(vector);
        std::vector<platform::FarPointer> hooked = residentVectorSet();
        std::string memory = memoryLayout();
        host::ProgramResult result = runResident("/U");
        char number[3];
        snprintf(number, sizeof number, "%02X", vector);
        EXPECT_EQ(result.output,
                  "INT " + std::string(number) + "h was hooked by another program after KVNRES: nothing changed.\r\n\a");
        EXPECT_EQ(result.run.exitCode, 1);
        EXPECT_TRUE(sameVectors(residentVectorSet(), hooked));
        EXPECT_EQ(memoryLayout(), memory);
        EXPECT_EQ(popupActive, 0);
        EXPECT_EQ(typedIntoEditor(Key::F5), std::vector<std::string>{"abc"});
    }
}

}  // namespace
}  // namespace launchertest
