// A user's sessions with kvnres resident on the simulated PC: macro keys in
// an application, the menu at a safe moment only, at the DOS prompt, and a
// macro recorded, saved, cleared and loaded back, its file listed as
// kvn2txt lists it.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "convert/listing_writer.h"
#include "engine/engine_state.h"
#include "resident/tests/launcher_fixture.h"

namespace launchertest {
namespace {

using enginetest::keyWords;
using enginetest::normalRow;
using enginetest::place;
using enginetest::Row;
using JourneyTest = LauncherTest;

const Macro typeDir = {enginetest::f1Key, 0, keyWords("dir\r")};

Row idleMenuRow() {
    Row row = normalRow(enginetest::idleMenuText, enginetest::idleMenuLetters);
    place(row, 59, "Keyvane v1.1", 0x70);
    return row;
}

std::string hostFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_F(JourneyTest, AMacroKeyTypesIntoTheRunningApplication) {
    dos->writeFile("MACROS.KVN", macroFileBytes({typeDir}));
    ASSERT_EQ(runResident("macros").run.end, host::ProgramEnd::StayedResident);
    installEditor();
    pc.type("a");
    pc.tapKey(Key::F1);
    host::ProgramResult edit = dos->runProgram("EDIT");
    ASSERT_TRUE(edit.started);
    EXPECT_EQ(editorLines, std::vector<std::string>{"adir"});
    EXPECT_EQ(engineMode, EngineMode::Idle);
}

TEST_F(JourneyTest, TheMenuWaitsUntilDosAndTheDiskAreDone) {
    ASSERT_EQ(runResident("").run.end, host::ProgramEnd::StayedResident);
    dos->writeFile("DATA.TXT", "some data");
    pc.setDiskCallTicks(4);
    int popupsDuringDosCalls = -1;
    uint16_t requestAfterDosCalls = 0;
    std::string lineRead;
    dos->installProgram("C:\\COPY.COM", [&](const host::ProgramContext&) {
        // Open, read and close: each call works the disk for 4 ticks, and
        // the hot key comes while DOS is inside the first.
        platform::Registers open = {};
        open.ax = 0x3D00;
        static const char name[] = "DATA.TXT";
        open.ds = platform::dataSegment();
        open.dx = platform::nearOffset(name);
        platform::callInterrupt(0x21, open);
        char buffer[16];
        platform::Registers read = {};
        read.ax = 0x3F00;
        read.bx = open.ax;
        read.cx = sizeof buffer;
        read.ds = platform::dataSegment();
        read.dx = platform::nearOffset(buffer);
        platform::callInterrupt(0x21, read);
        platform::Registers close = {};
        close.ax = 0x3E00;
        close.bx = open.ax;
        platform::callInterrupt(0x21, close);
        popupsDuringDosCalls = popupsOpened();
        requestAfterDosCalls = popupRequest;
        host::SimulatedApp app;
        app.readLine(lineRead);
        return 0;
    });
    setCursor(10, 0);
    Row before = paintTopRow();
    pressMenuHotKey();
    pressMenuHotKey();  // a second request before the popup could start
    pc.wait(20);
    pc.type("\x1b");  // closes the menu
    pc.type("x\r");
    ASSERT_TRUE(dos->runProgram("COPY").started);
    EXPECT_EQ(popupsDuringDosCalls, 0);
    EXPECT_EQ(requestAfterDosCalls, 1);
    EXPECT_EQ(popupsOpened(), 1);
    EXPECT_EQ(lineRead, "x");
    ASSERT_FALSE(popupRows().empty());
    EXPECT_EQ(popupRows().front(), idleMenuRow());
    EXPECT_EQ(topRow(), before);
}

TEST_F(JourneyTest, AtThePromptTheMenuComesThroughTheIdleCallAndMayUseDos) {
    dos->writeFile("MACROS.KVN", macroFileBytes({typeDir}));
    ASSERT_EQ(runResident("macros").run.end, host::ProgramEnd::StayedResident);
    setCursor(10, 0);
    Row before = paintTopRow();
    pressMenuHotKey();
    pc.wait(2);
    pc.type("s\x1bsaved.kvn\r");  // Save, while DOS waits for the command line
    pc.wait(2);
    pc.type("exit\r");
    EXPECT_EQ(dos->runPrompt(), host::PromptEnd::Exit);
    EXPECT_EQ(popupsOpened(), 1);
    EXPECT_EQ(dos->readFile("SAVED.KVN"), macroFileBytes({typeDir}));
    EXPECT_EQ(topRow(), before);
}

TEST_F(JourneyTest, RecordSaveClearAndLoadBack) {
    ASSERT_EQ(runResident("").run.end, host::ProgramEnd::StayedResident);
    installEditor(2);
    setCursor(10, 0);
    Row before = paintTopRow();

    pc.tapKey(Key::Equals, {Key::LeftAlt});  // record
    pc.wait(1);
    pc.tapKey(Key::F5);  // the key for the new macro
    pc.type("dir\r");    // recorded, and the editor reads it
    pc.tapKey(Key::Minus, {Key::LeftAlt});  // stop
    pc.wait(1);
    pressMenuHotKey();
    pc.wait(1);
    pc.type("swork.kvn\r");  // save
    pressMenuHotKey();
    pc.wait(1);
    pc.type("c");
    pc.tapKey(Key::F5);  // clear
    pressMenuHotKey();
    pc.wait(1);
    pc.type("l");
    pc.wait(1);
    pc.type("\r");  // the prompt offers work.kvn
    pc.tapKey(Key::F5);  // plays the macro loaded back
    pc.wait(3);
    ASSERT_TRUE(dos->runProgram("EDIT").started);

    EXPECT_EQ(editorLines, (std::vector<std::string>{"dir", "dir"}));
    EXPECT_EQ(popupsOpened(), 5);
    EXPECT_EQ(topRow(), before);
    const Macro recorded = {0x3F00, 0, keyWords("dir\r")};
    EXPECT_EQ(storedMacros(), std::vector<Macro>{recorded});
    EXPECT_EQ(dos->readFile("WORK.KVN"), macroFileBytes({recorded}));

    std::string listing = dos->sandbox() + "/work-listing.txt";
    ASSERT_EQ(listMacroFile(dos->hostPath("WORK.KVN").c_str(), listing.c_str(), {defaultLineLimit, false}), 0);
    EXPECT_EQ(hostFile(listing), "Macro:<F5>\ndir<Enter>\nEndmacro\n\n\n");
}

}  // namespace
}  // namespace launchertest
