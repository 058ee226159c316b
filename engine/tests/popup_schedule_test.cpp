// When the popup opens: at a timer tick only while DOS, the disk and the
// keyboard handler are quiet; at the DOS idle call while DOS waits for
// input; once per request; on the engine's stack, and the top row is put
// back afterwards.
#include <gtest/gtest.h>

#include <algorithm>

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
    // DOS's own InDOS byte is left as DOS keeps it in its console wait.
    ASSERT_FALSE(inDosInPopup.empty());
    EXPECT_EQ(inDosInPopup.front(), 1);
    EXPECT_EQ(pc.programEoiCount(), 0);
    EXPECT_EQ(topRow(), before);
}

TEST_F(PopupScheduleTest, EachMomentOpensOnlyAsDeepInsideDosAsItMay) {
    enum class Moment { Tick, IdleCall };
    struct Case {
        const char* name;
        Moment moment;
        uint8_t inDos;
        uint8_t criticalError;  // the byte before InDOS
        bool opens;
    };
    const Case cases[] = {
        {"tick, DOS quiet", Moment::Tick, 0, 0, true},
        {"tick inside a DOS call", Moment::Tick, 1, 0, false},
        {"tick during a critical error", Moment::Tick, 0, 1, false},
        {"idle call from a program, DOS quiet", Moment::IdleCall, 0, 0, true},
        {"idle call from DOS's console wait", Moment::IdleCall, 1, 0, true},
        {"idle call from deeper inside DOS", Moment::IdleCall, 2, 0, false},
        {"idle call during a critical error", Moment::IdleCall, 1, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        install({});
        setInDos(c.inDos);
        pc.writeByte(inDosSegment, inDosOffset - 1, c.criticalError);
        popupRequest = 1;
        pc.wait(1);
        pc.type("\x1b");  // closes the menu if it opens
        if (c.moment == Moment::Tick) {
            pc.run();
        } else {
            platform::Registers idle = {};
            platform::callInterrupt(0x28, idle);
        }
        EXPECT_EQ(popupsOpened(), c.opens ? 1 : 0);
        EXPECT_EQ(popupRequest, c.opens ? 0 : 1);
        EXPECT_EQ(inDos(), c.inDos) << "InDOS is DOS's own: never written";
    }
}

TEST_F(PopupScheduleTest, APopupFromAProgramsIdleCallLeavesTheTickPathWorking) {
    // A program that idles with INT 28h while DOS is quiet (InDOS 0).
    install({});
    pressMenuHotKey(pc);
    pc.run();
    pc.wait(1);
    pc.type("\x1b");
    platform::Registers idle = {};
    platform::callInterrupt(0x28, idle);
    ASSERT_EQ(popupsOpened(), 1);
    EXPECT_EQ(inDos(), 0);

    pressMenuHotKey(pc);
    pc.wait(2);
    pc.type("\x1b");
    runTicks(0);
    EXPECT_EQ(popupsOpened(), 2) << "the next request opens at a tick again";
}

// Whether the popup was open at the end of a device's handler, and so
// inside it with that device's interrupt still in service.
struct DeviceInterrupt {
    const char* name;
    uint8_t line;
};

TEST_F(PopupScheduleTest, NoPopupWhileAnotherDevicesInterruptIsInService) {
    const DeviceInterrupt devices[] = {{"network card, IRQ 5", 5}, {"mouse, IRQ 12 on the slave", 12}};
    for (const DeviceInterrupt& device : devices) {
        SCOPED_TRACE(device.name);
        SetUp();
        install({});
        int popupsInside = -1;
        // A handler that enables interrupts before its end-of-interrupt, as
        // mouse, network and disk handlers do; a tick comes in meanwhile.
        const uint8_t vectorNumber = device.line >= 8 ? static_cast<uint8_t>(0x70 + device.line - 8)
                                                      : static_cast<uint8_t>(0x08 + device.line);
        pc.setVector(vectorNumber, pc.addNativeHandler([&](platform::Registers&) {
            pc.setInterruptFlag(true);
            pc.passTicks(1);
            popupsInside = popupsOpened();
            pc.setInterruptFlag(false);
            if (device.line >= 8) pc.writePort(0xA0, 0x20);
            pc.writePort(0x20, 0x20);
        }));
        pressMenuHotKey(pc);
        pc.run();
        pc.raiseDeviceInterrupt(device.line);
        EXPECT_EQ(popupsInside, 0);
        EXPECT_EQ(pc.interruptsInService(), 0);
        pc.wait(1);
        pc.type("\x1b");
        runTicks(0);
        EXPECT_EQ(popupsOpened(), 1) << "the first tick outside the handler opens it";
        EXPECT_TRUE(pc.bufferedKeys().empty());
    }
}

// The engine's look at the in-service registers must not change what a
// plain read of the controllers returns: the request register, as after
// power-on, which drivers read without selecting it first.
TEST_F(PopupScheduleTest, APlainReadOfTheControllersStillGivesTheRequestRegisterAfterTheEnginesLook) {
    const DeviceInterrupt devices[] = {{"network card, IRQ 5", 5}, {"mouse, IRQ 12 on the slave", 12}};
    for (const DeviceInterrupt& device : devices) {
        SCOPED_TRACE(device.name);
        SetUp();
        install({});
        uint8_t masterRead = 0xFF;
        uint8_t slaveRead = 0xFF;
        const uint8_t vectorNumber = device.line >= 8 ? static_cast<uint8_t>(0x70 + device.line - 8)
                                                      : static_cast<uint8_t>(0x08 + device.line);
        pc.setVector(vectorNumber, pc.addNativeHandler([&](platform::Registers&) {
            pc.setInterruptFlag(true);
            pc.passTicks(1);  // the pending request makes the tick look
            pc.setInterruptFlag(false);
            masterRead = pc.readPort(0x20);
            slaveRead = pc.readPort(0xA0);
            if (device.line >= 8) pc.writePort(0xA0, 0x20);
            pc.writePort(0x20, 0x20);
        }));
        pressMenuHotKey(pc);
        pc.run();
        pc.raiseDeviceInterrupt(device.line);
        ASSERT_EQ(popupsOpened(), 0);
        EXPECT_EQ(masterRead, 0) << "nothing is waiting to be raised";
        EXPECT_EQ(slaveRead, 0) << "nothing is waiting to be raised";
    }
}

TEST_F(PopupScheduleTest, ATickInsideTheKeyboardInterruptNeverOpensThePopup) {
    const struct {
        const char* name;
        bool earlyEoi;  // a keyboard handler chained to acknowledges at once
    } cases[] = {
        {"BIOS acknowledging last", false},
        {"a handler before the BIOS acknowledging first", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        pc.setTicksInsideKeyboardBios(true);
        if (c.earlyEoi) pc.hookEarlyAcknowledgingKeyboardHandler();
        snapshotTicksInPopup();
        install({});
        uint16_t inServiceAtOpen = 0xFFFF;
        uint16_t keyboardNestingAtOpen = 0xFFFF;
        onTick([&](uint32_t) {
            if (!popupActive || inServiceAtOpen != 0xFFFF) return;
            inServiceAtOpen = pc.interruptsInService();
            keyboardNestingAtOpen = keyboardNesting;
        });
        // The tick after the hot key lands inside the keyboard interrupt of
        // its last release; the popup opens at the next one.
        pressMenuHotKey(pc);
        pc.wait(3);
        pc.type("\x1b");
        runTicks(0);
        EXPECT_EQ(popupsOpened(), 1);
        EXPECT_EQ(inServiceAtOpen, 0x0001) << "only the tick inside the popup is in service";
        EXPECT_EQ(keyboardNestingAtOpen, 0) << "not inside the engine's own keyboard interrupt";
        EXPECT_TRUE(pc.bufferedKeys().empty()) << "Esc reached the menu";
        EXPECT_EQ(pc.interruptsInService(), 0);
    }
}

TEST_F(PopupScheduleTest, APrintScreenReachedWhileTheMenuIsOpenWaitsUntilItHasClosed) {
    install({{f1Key, 0, {delayEvent(3), printScreenEvent(), keyWord('a')}}});
    int printsInPopup = 0;
    onTick([&](uint32_t) {
        if (popupActive) printsInPopup = std::max(printsInPopup, pc.printScreenCount());
    });
    pc.tapKey(Key::F1);
    pc.wait(1);  // playback begins with the delay
    pressMenuHotKey(pc);
    pc.wait(8);  // the delay runs out while the menu is open
    pc.type("\x1b");
    runTicks(0);
    ASSERT_EQ(popupsOpened(), 1);
    EXPECT_EQ(printsInPopup, 0);
    runTicks(1);
    EXPECT_EQ(pc.printScreenCount(), 1);
    EXPECT_EQ(readKey(), keyWord('a'));
}

TEST_F(PopupScheduleTest, OnAGraphicsScreenARequestWaitsForTextOrIsGivenUpWithABell) {
    const struct {
        const char* name;
        Press hotKey;
        bool backToText;
    } cases[] = {
        {"menu, the program goes back to text", {Key::M, {Key::LeftCtrl, Key::LeftAlt}}, true},
        {"menu, the picture stays", {Key::M, {Key::LeftCtrl, Key::LeftAlt}}, false},
        {"completion, the picture stays", {Key::Backquote, {}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        install({});
        pc.setVideoMode(0x12);
        pc.tapKey(c.hotKey.key, c.hotKey.held);
        pc.type("x");  // for the program
        runTicks(20);
        EXPECT_EQ(popupsOpened(), 0);
        EXPECT_EQ(pc.bufferedKeys(), keyWords("x")) << "no key is taken from the program";
        if (c.backToText) {
            pc.setVideoMode(0x03);
            pc.wait(1);
            pc.type("\x1b");
            runTicks(0);
            EXPECT_EQ(popupsOpened(), 1);
            EXPECT_EQ(pc.speakerBeepCount(), 0);
        } else {
            runTicks(20);
            EXPECT_EQ(popupsOpened(), 0);
            EXPECT_EQ(popupRequest, 0) << "given up";
            EXPECT_EQ(pc.speakerBeepCount(), 1);
            EXPECT_EQ(engineMode, EngineMode::Idle);
            EXPECT_EQ(pc.readPort(0x61) & 0x03, 0) << "the bell ends";
        }
    }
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
