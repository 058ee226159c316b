// The popup's menu line as the user sees it, cell by cell, in every mode,
// and what each command key does.
#include <gtest/gtest.h>

#include "engine/macro_store.h"
#include "engine/parameter_block.h"
#include "engine/popup_schedule.h"
#include "engine/status_line.h"
#include "engine/tests/popup_fixture.h"

namespace enginetest {
namespace {

using PopupMenuTest = PopupTest;
using M = EngineMode;

// The label has 7 characters and a blank after it, hence the 8: RECORDING at column 68 puts
// "Status:" at 60 to 66. An empty status leaves the label out as well.
Row menuRow(const std::string& menu, const std::set<int>& letters, const std::string& status, int statusColumn) {
    Row row = normalRow(menu, letters);
    if (!status.empty()) {
        place(row, statusColumn - 8, "Status:", parameterBlock.normalAttribute);
        place(row, statusColumn, status, parameterBlock.normalAttribute);
    }
    return row;
}

TEST_F(PopupMenuTest, EachModeShowsItsCommandsAndStatusAtTheirColumns) {
    Row idle = normalRow(idleMenuText, idleMenuLetters);
    place(idle, 59, "Keyvane v1.1", parameterBlock.normalAttribute);
    struct Case {
        const char* name;
        M mode;
        M pausedMode;
        Row expected;
    };
    // Each status word ends at column 76, so its column is 77 less its length: PAUSED has 6
    // letters and starts at 71.
    const Case cases[] = {
        {"idle: five commands and the title", M::Idle, M::Idle, idle},
        {"recording", M::Recording, M::Idle, menuRow(busyMenuText, busyMenuLetters, "RECORDING", 68)},
        {"playing back", M::PlayingBack, M::Idle, menuRow(busyMenuText, busyMenuLetters, "PLAYING BACK", 65)},
        {"a macro about to start", M::Starting, M::Idle, menuRow(busyMenuText, busyMenuLetters, "PLAYING BACK", 65)},
        {"waiting for a key", M::WaitingForKey, M::Idle, menuRow("", {}, "WAITING FOR KEY", 62)},
        {"delaying", M::Delaying, M::Idle, menuRow("", {}, "DELAYING", 69)},
        {"matching the screen", M::MatchingScreen, M::Idle, menuRow("", {}, "MATCHING SCREEN", 62)},
        {"paused", M::Paused, M::PlayingBack, menuRow(pausedMenuText, pausedMenuLetters, "PAUSED", 71)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        snapshotTicksInPopup();
        install({});
        Row before = paintTopRow();
        // The mode is set by hand, without a macro behind it, because only the drawing of the menu
        // is tested here.
        engineMode = c.mode;
        pausedMode = c.pausedMode;
        delayTicks = 100;
        // A tick has to pass while the menu is open, before the key closes it; otherwise there
        // would be no snapshot to compare.
        pc.wait(1);
        pc.type("x");  // not a command: the menu closes
        runPopup();
        EXPECT_EQ(lastSnapshot(), c.expected);
        EXPECT_EQ(topRow(), before);
        EXPECT_TRUE(pc.bufferedKeys().empty());
    }
}

// Drawing the idle menu puts the title where the status was, but leaves statusName as the last
// busy popup set it.
TEST_F(PopupMenuTest, StatusWordStaysBetweenPopups) {
    snapshotTicksInPopup();
    install({});
    engineMode = M::Recording;
    pc.wait(1);
    pc.type("x");
    runPopup();
    EXPECT_STREQ(statusName, "RECORDING");
    EXPECT_EQ(statusColumn, 68);
    engineMode = M::Idle;  // the title shows, the word is kept
    pc.wait(1);
    pc.type("x");
    runPopup();
    EXPECT_STREQ(statusName, "RECORDING");
}

TEST_F(PopupMenuTest, CommandKeysActOnTheModeAndCloseTheMenu) {
    const Macro macro = {f1Key, 0, keyWords("abc")};
    struct Case {
        const char* name;
        M mode;
        M pausedMode;
        const char* keys;
        M modeAfter;
        M pausedModeAfter;
    };
    // Pausing keeps the old mode in pausedMode and resuming copies it back without clearing it, so
    // both are PlayingBack after the third row. Letters missing from the current menu, such as l
    // during playback, only close it.
    const Case cases[] = {
        {"p pauses an idle engine", M::Idle, M::Idle, "p", M::Paused, M::Idle},
        {"P pauses playback", M::PlayingBack, M::Idle, "P", M::Paused, M::PlayingBack},
        {"p resumes", M::Paused, M::PlayingBack, "p", M::PlayingBack, M::PlayingBack},
        {"s stops playback", M::PlayingBack, M::Idle, "s", M::Idle, M::Idle},
        {"S stops a delay", M::Delaying, M::Idle, "S", M::Idle, M::Idle},
        {"Esc closes", M::PlayingBack, M::Idle, "\x1b", M::PlayingBack, M::Idle},
        {"Enter closes", M::Idle, M::Idle, "\r", M::Idle, M::Idle},
        {"another letter closes", M::Idle, M::Idle, "q", M::Idle, M::Idle},
        {"L while busy loads nothing", M::PlayingBack, M::Idle, "l", M::PlayingBack, M::Idle},
        {"C while busy clears nothing", M::PlayingBack, M::Idle, "c", M::PlayingBack, M::Idle},
        {"R while busy records nothing", M::PlayingBack, M::Idle, "r", M::PlayingBack, M::Idle},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        install({macro});
        engineMode = c.mode;
        pausedMode = c.pausedMode;
        playCursor = 5;
        eventsLeft = 3;
        delayTicks = 100;
        pc.type(c.keys);
        pc.type("z");  // must still be waiting: one command key was read
        runPopup();
        platform::enableInterrupts();  // as the IRET of the entry that opened it
        pc.run();
        EXPECT_EQ(engineMode, c.modeAfter);
        EXPECT_EQ(pausedMode, c.pausedModeAfter);
        EXPECT_EQ(pc.bufferedKeys(), keyWords("z"));
        EXPECT_EQ(storedMacros(), std::vector<Macro>{macro});
    }
}

// The r is typed without a wait, so no tick falls on the first menu. The two waits then give one
// snapshot of the prompt and one of the menu drawn after Esc.
TEST_F(PopupMenuTest, CancelledPromptBringsTheMenuBackForAnotherKey) {
    snapshotTicksInPopup();
    install({});
    Row idle = normalRow(idleMenuText, idleMenuLetters);
    place(idle, 59, "Keyvane v1.1", parameterBlock.normalAttribute);
    pc.type("r");
    pc.wait(1);
    pc.type("\x1b");  // cancels the Record prompt
    pc.wait(1);
    pc.type("p");  // read by the menu drawn again
    runPopup();
    ASSERT_EQ(snapshots().size(), 2u);
    EXPECT_EQ(snapshots()[0].front().character, ' ');
    EXPECT_EQ(snapshots()[0][10].character, 'R');  // the Record prompt
    EXPECT_EQ(snapshots()[1], idle);
    EXPECT_EQ(engineMode, M::Paused);
}

// A pending command takes the place of the key read at the menu and is cleared once taken. A
// prompt opened by that command still reads its own key, which is why F5 is tapped.
TEST_F(PopupMenuTest, HotKeyLettersRunTheirCommandWithoutReadingAKey) {
    install({});
    pendingCommand = 'r';
    pc.tapKey(Key::F5);  // the key for the new macro, at the Record prompt
    runPopup();
    EXPECT_EQ(engineMode, M::Recording);
    EXPECT_EQ(pendingCommand, 0);
    pendingCommand = 's';
    runPopup();  // reads no key
    EXPECT_EQ(engineMode, M::Idle);
}

// The cursor stands after "hel", which matches the start of the macro "hello". Three of its five
// keys are already on the screen, so playback starts with 2 left, l and o.
TEST_F(PopupMenuTest, CompletionFromTheHotKeyDrawsNothing) {
    snapshotTicksInPopup();
    install({{f1Key, 0, keyWords("hello")}});
    Row before = paintTopRow();
    pc.writeScreenText(5, 0, "hel");
    setCursor(5, 3);
    engineMode = M::Completing;
    pendingCommand = 'f';
    runPopup();
    EXPECT_EQ(topRow(), before);
    EXPECT_EQ(engineMode, M::Starting);
    EXPECT_EQ(eventsLeft, 2);
}

TEST_F(PopupMenuTest, CompletionTypedAtTheMenuLeavesNoMenuLineBehind) {
    // With the cursor in row 0 the menu line covers the typed "hel", so completion has to work
    // from the program's own text and not from the menu.
    for (int cursorRow : {5, 0}) {
        SCOPED_TRACE(cursorRow);
        SetUp();
        install({{f1Key, 0, keyWords("hello")}});
        Row before = paintTopRow();
        pc.writeScreenText(cursorRow, 0, "hel");
        // The typed text has replaced the first cells of the painted row, so the row to be
        // restored is read again.
        if (cursorRow == 0) before = topRow();
        setCursor(cursorRow, 3);
        pc.type("f");
        runPopup();
        EXPECT_EQ(topRow(), before);
        EXPECT_EQ(engineMode, M::Starting);
        EXPECT_EQ(eventsLeft, 2);
    }
}

// Starting playback now would leave the new F5 macro unclosed in the store. The f must therefore
// change nothing, both while recording and while a recording is paused.
TEST_F(PopupMenuTest, CompletionTypedWhileRecordingLeavesTheRecordingOpen) {
    for (M mode : {M::Recording, M::Paused}) {
        SCOPED_TRACE(static_cast<int>(mode));
        SetUp();
        const Macro existing = {f1Key, 0, keyWords("hello")};
        install({existing});
        openMacro(0, 0x3F, 0);  // F5
        appendEvent('a', 0x1E);
        engineMode = mode;
        pausedMode = M::Recording;
        pc.writeScreenText(5, 0, "hel");
        setCursor(5, 3);
        pc.type("f");
        runPopup();
        EXPECT_EQ(engineMode, mode);
        // Stop still closes the macro, and the store stays well formed.
        pc.type("s");
        // Stop must close the F5 macro with its single key a, and the macro stored before it must
        // be unchanged.
        runPopup();
        EXPECT_EQ(engineMode, M::Idle);
        EXPECT_EQ(storedMacros(), (std::vector<Macro>{existing, {0x3F00, 0, keyWords("a")}}));
    }
}

}  // namespace
}  // namespace enginetest
