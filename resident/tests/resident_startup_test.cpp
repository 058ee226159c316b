// kvnres started from the DOS prompt: its options, the macro file and its
// name, every refusal with the bell and exit code 1 before any vector is
// touched, and what it leaves resident.
#include <gtest/gtest.h>

#include "engine/engine_state.h"
#include "engine/file_commands.h"
#include "engine/parameter_block.h"
#include "platform/host/stack_switch_host.h"
#include "platform/interrupt_entries.h"
#include "platform/stack_switch.h"
#include "resident/installation.h"
#include "resident/tests/launcher_fixture.h"

namespace launchertest {
namespace {

using enginetest::keyWords;
using StartupTest = LauncherTest;

const Macro typeDir = {enginetest::f1Key, 0, keyWords("dir\r")};
const Macro twelveKeys = {0x3C00, 0, keyWords("abcdefghijkl")};  // F2

struct Setting {
    uint16_t autoStart, storeSize, recordDelays, bufferFeed, recordShiftState;
    uint8_t extendedKeyboard;
};

TEST_F(StartupTest, OptionsAndTheFileNameAnywhereOnTheLine) {
    struct Case {
        const char* name;
        const char* arguments;
        std::vector<Macro> loaded;
        Setting settings;
        const char* fileName;  // as kept for the Load and Save prompts
    };
    const std::vector<Macro> one = {typeDir};
    const Case cases[] = {
        {"no arguments: an empty store", "", {}, {0, 528, 0, 0, 0, 0}, ""},
        {"options before the name", "-a /b4000 macros", one, {1, 4000, 0, 0, 0, 0}, "macros.kvn"},
        {"options after it, in upper case", "macros -A /B4000", one, {1, 4000, 0, 0, 0, 0}, "macros.kvn"},
        {"an unknown letter is dropped", "-x macros", one, {0, 544, 0, 0, 0, 0}, "macros.kvn"},
        {"a bare dash is dropped", "- macros", one, {0, 544, 0, 0, 0, 0}, "macros.kvn"},
        {"every switch", "/d -s /E -f macros", one, {0, 544, 1, 1, 1, 1}, "macros.kvn"},
        {"only the low 16 bits of B count", "-B70000", {}, {0, 4464, 0, 0, 0, 0}, ""},
        {"B without a number keeps the minimum", "-B", {}, {0, 528, 0, 0, 0, 0}, ""},
        {"B below the file's needs is raised", "-b16 macros", one, {0, 544, 0, 0, 0, 0}, "macros.kvn"},
        {"the last B wins", "-b9000 macros -b3000", one, {0, 3000, 0, 0, 0, 0}, "macros.kvn"},
        // Larger than the host image's start-up quarter: moved over it, overlapping.
        {"a store larger than the start-up part", "-b16000 macros", one, {0, 16000, 0, 0, 0, 0}, "macros.kvn"},
        {"a drive without a dot gets .kvn", "c:macros", one, {0, 544, 0, 0, 0, 0}, "c:macros.kvn"},
        {"further names are ignored", "macros other.kvn", one, {0, 544, 0, 0, 0, 0}, "macros.kvn"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        dos->writeFile("MACROS.KVN", macroFileBytes({typeDir}));
        host::ProgramResult result = runResident(c.arguments);
        ASSERT_TRUE(result.started);
        EXPECT_EQ(result.run.end, host::ProgramEnd::StayedResident);
        EXPECT_EQ(result.output, "");  // success prints nothing
        EXPECT_EQ(storedMacros(), c.loaded);
        Setting got = {autoStart, storeSize, recordDelays, bufferFeed, recordShiftState,
                       parameterBlock.extendedKeyboard};
        EXPECT_EQ(got.autoStart, c.settings.autoStart);
        EXPECT_EQ(got.storeSize, c.settings.storeSize);
        EXPECT_EQ(got.recordDelays, c.settings.recordDelays);
        EXPECT_EQ(got.bufferFeed, c.settings.bufferFeed);
        EXPECT_EQ(got.recordShiftState, c.settings.recordShiftState);
        EXPECT_EQ(got.extendedKeyboard, c.settings.extendedKeyboard);
        EXPECT_STREQ(macroFileName, c.fileName);
    }
}

TEST_F(StartupTest, ANameWithADotAnywhereIsOpenedAsItStands) {
    dos->makeDirectory("C:\\WORK");
    dos->setCurrentDirectory("C:\\WORK");
    dos->writeFile("C:\\MACROS", macroFileBytes({typeDir}));
    host::ProgramResult result = dos->runProgram("C:\\KVNRES", "..\\macros");
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.run.end, host::ProgramEnd::StayedResident);
    EXPECT_STREQ(macroFileName, "..\\macros");
    EXPECT_EQ(storedMacros(), std::vector<Macro>{typeDir});
}

// A "." in a folder's part of the name (..\\, .\\, DIR.V2\\): the name as
// typed first, then, when no file has it, the name with .kvn.
TEST_F(StartupTest, ANameWhoseLastPartHasNoExtensionAlsoFindsItWithKvn) {
    struct Case {
        const char* name;
        const char* arguments;
        std::vector<std::string> files;  // each holds typeDir
        const char* fileName;            // macroFileName after the start-up
    };
    const Case cases[] = {
        {"parent folder", "..\\macros", {"C:\\MACROS.KVN"}, "..\\macros.kvn"},
        {"the name as typed wins", "..\\macros", {"C:\\MACROS", "C:\\MACROS.KVN"}, "..\\macros"},
        {"current folder", ".\\mine", {"C:\\WORK\\MINE.KVN"}, ".\\mine.kvn"},
        {"a folder with a dot", "c:\\dir.v2\\mine", {"C:\\DIR.V2\\MINE.KVN"}, "c:\\dir.v2\\mine.kvn"},
        {"slashes", "../macros", {"C:\\MACROS.KVN"}, "../macros.kvn"},
        {"a drive and no dot, as always", "c:macros", {"C:\\WORK\\MACROS.KVN"}, "c:macros.kvn"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        dos->makeDirectory("C:\\WORK");
        dos->makeDirectory("C:\\DIR.V2");
        dos->setCurrentDirectory("C:\\WORK");
        for (const std::string& file : c.files) dos->writeFile(file, macroFileBytes({typeDir}));
        host::ProgramResult result = dos->runProgram("C:\\KVNRES", c.arguments);
        EXPECT_EQ(result.output, "");
        EXPECT_EQ(result.run.end, host::ProgramEnd::StayedResident);
        EXPECT_STREQ(macroFileName, c.fileName);
        EXPECT_EQ(storedMacros(), std::vector<Macro>{typeDir});
    }
}

TEST_F(StartupTest, RefusalsRingTheBellAndEndWithCodeOneBeforeAnythingIsHooked) {
    const std::string name64(64, 'n');
    const std::string name65(65, 'n');
    struct Case {
        const char* name;
        std::string arguments;
        std::string fileName;  // written into the sandbox
        std::string fileBytes;
        bool refuseMemory;
        std::string output;
    };
    const std::string good = macroFileBytes({typeDir});
    const Case cases[] = {
        {"no such file", "nosuch", "", "", false, "File [nosuch.kvn] not found.\r\n\a"},
        {"no such file with or without .kvn", "..\\nosuch", "", "", false, "File [..\\nosuch] not found.\r\n\a"},
        {"a dot in the last part gets no .kvn", ".\\a.b", "", "", false, "File [.\\a.b] not found.\r\n\a"},
        {"64 characters and .kvn fit the name buffer", name64, "", "", false,
         "File [" + name64 + ".kvn] not found.\r\n\a"},
        {"a name longer than 64 characters", name65, "", "", false, "File name [" + name65 + "] is too long.\r\n\a"},
        {"magic in the wrong case", "bad", "BAD.KVN", "kvn1.0" + good.substr(6), false,
         "[bad.kvn] not a MACRO file.\r\n\a"},
        {"shorter than the header", "tiny", "TINY.KVN", "KVN1.0\x01", false, "[tiny.kvn] not a MACRO file.\r\n\a"},
        {"shorter than its header says", "short", "SHORT.KVN", macroFileHeader(3) + std::string(20, '\0'), false,
         "[short.kvn] is shorter than its header says.\r\n\a"},
        {"a body past the 4,095 paragraphs of a 16-bit store", "big", "BIG.KVN", macroFileHeader(4096), false,
         "[big.kvn] too big for MACRO memory.\r\n\a"},
        {"a paragraph count of FFFFh", "huge", "HUGE.KVN", macroFileHeader(0xFFFF), false,
         "[huge.kvn] too big for MACRO memory.\r\n\a"},
        {"DOS has no block for the store", "macros", "MACROS.KVN", good, true, "Not enough memory.\r\n\a"},
        {"no block for an empty store either", "", "", "", true, "Not enough memory.\r\n\a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        if (!c.fileName.empty()) dos->writeFile(c.fileName, c.fileBytes);
        VectorSet before = vectors();
        refuseAllocation = c.refuseMemory;
        host::ProgramResult result = runResident(c.arguments);
        ASSERT_TRUE(result.started);
        EXPECT_EQ(result.run.end, host::ProgramEnd::Exited);
        EXPECT_EQ(result.run.exitCode, 1);
        EXPECT_EQ(result.output, c.output);
        for (size_t i = 0; i < before.size(); ++i) EXPECT_TRUE(sameVector(vectors()[i], before[i]));
        EXPECT_EQ(dos->openFileCount(), 0);
    }
}

TEST_F(StartupTest, TheLargestFileThatLeavesRecordingRoomIsLoaded) {
    // 4,063 paragraphs and the 512 bytes of room make 65,520 bytes.
    std::string file = macroFileHeader(4063) + std::string(4063 * 16, '\0');
    dos->writeFile("LARGE.KVN", file);
    host::ProgramResult result = runResident("large");
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.run.end, host::ProgramEnd::StayedResident);
    EXPECT_EQ(storeSize, 65520);
    EXPECT_TRUE(storedMacros().empty());
}

// What txt2kvn writes (4,095 paragraphs at most) loads: beyond 4,063
// paragraphs with less than the usual 512 bytes of recording room in the
// 65,535-byte store, which the start-up says.
TEST_F(StartupTest, LargerFilesLoadWithLessRecordingRoomAndSaySo) {
    struct Case {
        uint16_t paragraphs;
        const char* arguments;
        uint16_t storeSize;
        std::string output;
    };
    const Case cases[] = {
        {4063, "large", 65520, ""},
        {4064, "large", 65535, "[large.kvn] leaves 511 bytes of MACRO memory for recording.\r\n"},
        {4095, "large", 65535, "[large.kvn] leaves 15 bytes of MACRO memory for recording.\r\n"},
        {4095, "-B65535 large", 65535, "[large.kvn] leaves 15 bytes of MACRO memory for recording.\r\n"},
        {4000, "-B65535 large", 65535, ""},  // more room asked for than usual
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.paragraphs);
        SetUp();
        dos->writeFile("LARGE.KVN", macroFileHeader(c.paragraphs) + std::string(c.paragraphs * 16u, '\0'));
        host::ProgramResult result = runResident(c.arguments);
        EXPECT_EQ(result.output, c.output);
        EXPECT_EQ(result.run.end, host::ProgramEnd::StayedResident);
        EXPECT_EQ(storeSize, c.storeSize);
        EXPECT_TRUE(storedMacros().empty());
    }
}

TEST_F(StartupTest, RecordsRunningPastTheBodyAreCutOff) {
    // The second record claims more event words than the body holds.
    std::string file = macroFileBytes({typeDir, {0x3C00, 0, keyWords("ab")}});
    file[40 + 13 + 3] = '\x50';  // eventCount of the second record: 80
    dos->writeFile("CUT.KVN", file);
    EXPECT_EQ(runResident("cut").output, "");
    EXPECT_EQ(storedMacros(), std::vector<Macro>{typeDir});
    EXPECT_EQ(storeSize, 2 * 16 + 512);
    EXPECT_EQ(freeEvents, (544 - 13 - 10) / 2 - 1);
}

// The memory blocks the program owns after the run, in chain order.
std::vector<host::MemoryBlock> ownedBlocks(const host::SimulatedDos& dos, uint16_t psp) {
    std::vector<host::MemoryBlock> owned;
    for (const host::MemoryBlock& block : dos.memoryChain())
        if (block.owner == psp) owned.push_back(block);
    return owned;
}

TEST_F(StartupTest, InstallsTheEngineAndKeepsItsPartAndTheStoreInOneBlock) {
    for (bool feed : {false, true}) {
        SCOPED_TRACE(feed ? "-F" : "no options");
        SetUp();
        dos->writeFile("MACROS.KVN", macroFileBytes({typeDir}));
        VectorSet before = vectors();
        host::ProgramResult result = runResident(feed ? "-f macros" : "macros");
        ASSERT_EQ(result.run.end, host::ProgramEnd::StayedResident);
        EXPECT_EQ(result.run.exitCode, 0);
        for (uint8_t vector : {0x09, 0x13, 0x1C, 0x28}) EXPECT_TRUE(hookedByEngine(vector)) << int(vector);
        if (feed) {
            EXPECT_TRUE(sameVector(pc.vector(0x16), before[2]));
        } else {
            EXPECT_TRUE(hookedByEngine(0x16));
        }

        EXPECT_TRUE(sameVector(inDosFlag, dos->inDosAddress()));
        EXPECT_TRUE(sameVector(engineStack, platform::programStackTop()));
        // The store moved down behind the resident part, over the start-up
        // part (the host's image is 400h paragraphs, the last quarter of it
        // start-up only), and the keep call holds the two in the program's
        // block. The environment was given back.
        const uint16_t residentPart = host::SimulatedDos::defaultImageParagraphs * 3 / 4;
        const uint16_t storeParagraphs = storeSize / 16 + 1;
        EXPECT_EQ(storeStart.segment, result.run.psp + residentPart);
        EXPECT_EQ(storedMacros(), std::vector<Macro>{typeDir});
        EXPECT_EQ(result.run.residentParagraphs, residentPart + storeParagraphs);
        const std::vector<host::MemoryBlock> owned = ownedBlocks(*dos, result.run.psp);
        ASSERT_EQ(owned.size(), 1u);
        EXPECT_EQ(owned[0].mcb + 1, result.run.psp);
        EXPECT_EQ(owned[0].paragraphs, residentPart + storeParagraphs);
        EXPECT_EQ(pc.readWord(result.run.psp, 0x2C), 0);
        EXPECT_EQ(engineMode, EngineMode::Idle);
    }
}

// A program started kvnres where its block cannot grow: into a hole just
// larger than its image, with a wall behind it, and another hole low in
// memory, after leaving last fit as the strategy and upper memory linked.
// The store takes the low hole, first fit, below the program, and the keep
// call holds exactly the resident part of the program's own block: a size
// reckoned from the store's segment would wrap and make DOS keep the block
// as large as it can grow. Strategy and link are as the loader left them.
TEST_F(StartupTest, KeepsItsOwnPartWhereverTheStoreLies) {
    auto dosCall = [this](uint16_t ax, uint16_t bx = 0, uint16_t es = 0) {
        platform::Registers r = {};
        r.ax = ax;
        r.bx = bx;
        r.es = es;
        pc.callInterrupt(0x21, r);
        return r;
    };
    const uint16_t image = host::SimulatedDos::defaultImageParagraphs;
    uint16_t lowHole = 0;
    uint16_t hole = 0;
    host::ProgramResult resident;
    dos->installProgram("C:\\LOADER.COM", [&](const host::ProgramContext&) {
        lowHole = dosCall(0x4800, 0x60).ax;
        dosCall(0x4800, 0x01);  // walls
        hole = dosCall(0x4800, image + 0x10).ax;
        dosCall(0x4800, 0x01);
        const uint16_t rest = dosCall(0x4800, 0xFFFF).bx;
        dosCall(0x4800, static_cast<uint16_t>(rest - 0x40));
        dosCall(0x4900, 0, lowHole);
        dosCall(0x4900, 0, hole);
        dosCall(0x5801, 0x0002);
        dosCall(0x5803, 0x0001);
        resident = dos->runProgram("KVNRES");
        return 0;
    }, 0x80);
    ASSERT_TRUE(dos->runProgram("LOADER").started);
    ASSERT_EQ(resident.run.end, host::ProgramEnd::StayedResident);
    ASSERT_EQ(resident.output, "");
    EXPECT_EQ(resident.run.psp, hole);

    const uint16_t residentPart = image * 3 / 4;
    EXPECT_EQ(resident.run.residentParagraphs, residentPart);
    const std::vector<host::MemoryBlock> owned = ownedBlocks(*dos, resident.run.psp);
    ASSERT_EQ(owned.size(), 2u);
    EXPECT_EQ(owned[0].mcb + 1, storeStart.segment);
    EXPECT_GE(storeStart.segment, lowHole);
    EXPECT_LT(storeStart.segment, lowHole + 0x60);
    EXPECT_EQ(owned[0].paragraphs, storeSize / 16 + 1);
    EXPECT_EQ(owned[1].mcb + 1, resident.run.psp);
    EXPECT_EQ(owned[1].paragraphs, residentPart);
    EXPECT_EQ(storedMacros(), std::vector<Macro>{});
    EXPECT_EQ(dos->allocationStrategy(), 0x0002);
    EXPECT_TRUE(dos->upperMemoryLinked());
}

TEST_F(StartupTest, AutostartSelectsTheFirstMacroOnly) {
    dos->writeFile("MACROS.KVN", macroFileBytes({twelveKeys, typeDir}));
    runResident("-a macros");
    EXPECT_EQ(engineMode, EngineMode::Starting);
    EXPECT_EQ(eventsLeft, 12);
    EXPECT_EQ(playCursor, 5);

    SetUp();
    runResident("-a");
    EXPECT_EQ(engineMode, EngineMode::Idle);
}

}  // namespace
}  // namespace launchertest
