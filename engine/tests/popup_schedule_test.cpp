// When the popup opens: at a timer tick only while DOS, the disk and the
// keyboard handler are quiet; at the DOS idle call while DOS waits for
// input; once per request; on the engine's stack, and the top row is put
// back afterwards.
#include <gtest/gtest.h>

#include "engine/popup_schedule.h"
#include "engine/tests/popup_fixture.h"
#include "platform/host/simulated_app.h"
#include "platform/host/stack_switch_host.h"

namespace enginetest {
namespace {

using PopupScheduleTest = PopupTest;

void pressMenuHotKey(host::SimulatedPc& pc) { pc.tapKey(Key::M, {Key::LeftCtrl, Key::LeftAlt}); }

TEST_F(PopupScheduleTest, MenuHotKeyOpensThePopupAtTheFirstQuietTick) {
    struct Case {
        const char* name;
        uint8_t inDos;
        uint16_t busy;  // keyboard handler work or a disk call under way
    };
    const Case cases[] = {
        {"quiet", 0, 0},
        {"inside a DOS call", 1, 0},
        {"keyboard or disk work under way", 0, 1},
        {"both", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        snapshotTicksInPopup();
        install({});
        Row before = paintTopRow();
        setInDos(c.inDos);
        busyCount = c.busy;
        bool quiet = c.inDos == 0 && c.busy == 0;
        pressMenuHotKey(pc);
        runTicks(quiet ? 0 : 5);
        EXPECT_EQ(popupsOpened(), 0);
        EXPECT_EQ(popupRequest, 1);
        EXPECT_TRUE(pc.bufferedKeys().empty());  // the hot key never reaches the program

        setInDos(0);
        busyCount = 0;
        int eoisBefore = pc.programEoiCount();
        pc.wait(2);
        pc.type("\x1b");
        runTicks(0);
        EXPECT_EQ(popupsOpened(), 1);
        EXPECT_EQ(popupRequest, 0);
        EXPECT_EQ(popupActive, 0);
        EXPECT_EQ(pc.programEoiCount(), eoisBefore + 1);  // sent before the popup waits for keys
        EXPECT_EQ(host::stackSwitchLog().lastTop.segment, popupStack.segment);
        EXPECT_EQ(host::stackSwitchLog().lastTop.offset, popupStack.offset);
        ASSERT_FALSE(snapshots().empty());
        EXPECT_EQ(snapshots().front()[3].character, 'P');  // the menu was up
        EXPECT_EQ(topRow(), before);
        EXPECT_TRUE(pc.bufferedKeys().empty());  // Esc closed the menu
        EXPECT_TRUE(pc.interruptsEnabled());
    }
}

TEST_F(PopupScheduleTest, PopupWaitsForTheEndOfADiskCall) {
    install({});
    pc.setDiskCallTicks(4);
    pressMenuHotKey(pc);
    pc.wait(3);  // these ticks fall inside the disk call
    platform::Registers disk = {};
    disk.ax = 0x0201;
    platform::callInterrupt(0x13, disk);
    EXPECT_EQ(popupsOpened(), 0);
    EXPECT_EQ(popupRequest, 1);
    EXPECT_EQ(busyCount, 0);

    pc.wait(1);
    pc.type("\x1b");
    runTicks(0);
    EXPECT_EQ(popupsOpened(), 1);
}

TEST_F(PopupScheduleTest, TwoRequestsGiveOnePopup) {
    install({});
    pressMenuHotKey(pc);
    pressMenuHotKey(pc);
    pc.wait(1);
    pc.type("\x1b");
    runTicks(5);
    EXPECT_EQ(popupsOpened(), 1);
    EXPECT_EQ(popupRequest, 0);
}

TEST_F(PopupScheduleTest, AtTheDosPromptThePopupComesFromTheIdleCall) {
    snapshotTicksInPopup();
    install({});
    Row before = paintTopRow();
    setCursor(10, 0);  // the echo goes there
    host::SimulatedApp prompt(host::ReadStyle::DosPrompt);
    prompt.setInDosFlag({inDosOffset, inDosSegment});
    pressMenuHotKey(pc);
    pc.wait(2);
    pc.type("p");  // Pause, at the menu
    pc.type("dir\r");
    std::string line;
    ASSERT_TRUE(prompt.readLine(line));
    EXPECT_EQ(line, "dir");
    EXPECT_EQ(popupsOpened(), 1);
    EXPECT_EQ(engineMode, EngineMode::Paused);
    // DOS may be entered from the popup: InDOS reads 0 inside it, and 1
    // again once the idle call returns into DOS's console wait.
    ASSERT_FALSE(inDosInPopup.empty());
    EXPECT_EQ(inDosInPopup.front(), 0);
    EXPECT_EQ(pc.programEoiCount(), 0);
    EXPECT_EQ(topRow(), before);
}

TEST_F(PopupScheduleTest, IdleCallLeavesARequestAloneWhileTheDiskIsBusy) {
    install({});
    popupRequest = 1;
    busyCount = 1;
    setInDos(1);
    platform::Registers idle = {};
    platform::callInterrupt(0x28, idle);
    EXPECT_EQ(popupsOpened(), 0);
    EXPECT_EQ(popupRequest, 1);
    EXPECT_EQ(inDos(), 1);
}

TEST_F(PopupScheduleTest, MenuOpensWhileAProgramRunsAndItsMacroKeysStillWork) {
    snapshotTicksInPopup();
    install({{f1Key, 0, keyWords("go")}});
    Row before = paintTopRow();
    setCursor(10, 0);
    host::SimulatedApp app(host::ReadStyle::StatusThenRead);
    pc.type("a");
    pressMenuHotKey(pc);
    pc.wait(2);
    pc.type("q");  // closes the menu; not a command
    pc.tapKey(Key::F1);
    pc.wait(2);
    pc.type("b");
    app.readUntilStopped();
    EXPECT_EQ(app.typedText(), "agob");
    EXPECT_EQ(popupsOpened(), 1);
    EXPECT_EQ(snapshots().front(), [&] {
        Row idle = normalRow(idleMenuText, idleMenuLetters);
        place(idle, 59, "Keyvane v1.1", 0x70);
        return idle;
    }());
    EXPECT_EQ(topRow(), before);
    EXPECT_EQ(pc.screenText(10, 0, 4), "agob");
}

}  // namespace
}  // namespace enginetest
