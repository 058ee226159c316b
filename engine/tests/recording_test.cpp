// Recording: the keys typed into the open macro (and still into the
// program), the delays and shift changes the timer adds, a full macro, a
// paused recording, and a whole session with the application running.
#include <gtest/gtest.h>

#include "engine/commands.h"
#include "engine/macro_store.h"
#include "engine/tests/engine_fixture.h"
#include "engine/tests/popup_fixture.h"

namespace enginetest {
namespace {

using RecordingTest = EngineTest;

// The same key reaches openMacro split in two: the low byte 0 as its first argument and the high
// byte 3Fh as its second.
constexpr uint16_t f5Key = 0x3F00;

// One row of the recording table. The two flags go into recordDelays and recordShiftState. What is
// expected comes from a function because the lock bits are read from the machine inside the loop,
// after the table has been built.
struct RecordCase {
    const char* name;
    bool delays;
    bool shifts;
    void (*script)(host::SimulatedPc&);
    // Shift-state values are ORed with the lock bits the machine had.
    std::vector<uint16_t> (*expected)(uint8_t lockBits);
};

// The 600 ticks are more than twice 255, so the gap before b needs two full delay events and a
// third for the rest; the 100 ticks before c fit in one.
void gapScript(host::SimulatedPc& pc) {
    pc.wait(50);  // before the first key: never recorded
    pc.tapKey(Key::A);
    pc.wait(600);
    pc.tapKey(Key::B);
    pc.wait(100);
    pc.tapKey(Key::C);
}

// A shift change is seen at the next tick, not at the key press, so with delays on each change
// lands one tick later than the script makes it. The B is typed while Shift is down and so is
// recorded as a capital.
void shiftScript(host::SimulatedPc& pc) {
    pc.pressKey(Key::RightShift);  // before the first key: never recorded
    pc.wait(2);
    pc.releaseKey(Key::RightShift);
    pc.wait(2);
    pc.tapKey(Key::A);
    pc.wait(10);
    pc.pressKey(Key::LeftShift);
    pc.wait(5);
    pc.tapKey(Key::B);
    pc.wait(7);
    pc.releaseKey(Key::LeftShift);
    pc.wait(3);
    pc.tapKey(Key::C);
}

// Ticks under keyboard interrupts nested deeper than the entries' stacks
// hold are passed on to the BIOS; the engine counts them at its next one.
void passedOnTicksScript(host::SimulatedPc& pc) {
    // The expected delay is 20, the length of the wait: the four ticks passed on must be neither
    // lost nor added on top of it. handleTimerTick sees to this by counting one tick plus those
    // that takeTicksPassedOn reports.
    pc.tapKey(Key::A);
    pc.passOnForWantOfRoom(0x1C, 4);
    pc.wait(20);
    pc.tapKey(Key::B);
}

TEST_F(RecordingTest, TimerAddsDelaysAndShiftChangesBetweenTheKeys) {
    const RecordCase cases[] = {
        {"gaps without delay recording", false, false, gapScript,
         [](uint8_t) { return keyWords("abc"); }},
        {"gaps over 255 ticks are split", true, false, gapScript,
         [](uint8_t) {
             // 255 + 255 + 90 = 600. The 50 ticks before a leave no event, since a recording
             // starts with its first key.
             return std::vector<uint16_t>{keyWord('a'), delayEvent(255), delayEvent(255), delayEvent(90),
                                          keyWord('b'), delayEvent(100), keyWord('c')};
         }},
        {"shift changes", false, true, shiftScript,
         [](uint8_t locks) {
             return std::vector<uint16_t>{keyWord('a'), shiftStateEvent(locks | LeftShiftBit), keyWord('B'),
                                          shiftStateEvent(locks), keyWord('c')};
         }},
        {"shift changes with the delay before each", true, true, shiftScript,
         [](uint8_t locks) {
             // The tick that sees Shift go down counts as delay first, giving 10 + 1 = 11 and
             // leaving 5 - 1 = 4 before B. The release works the same way: 7 + 1 = 8, then 3 - 1 =
             // 2. The sum is still the 25 ticks waited. Swapping recordTickDelay and
             // recordShiftChange in the timer would change these numbers.
             return std::vector<uint16_t>{keyWord('a'),   delayEvent(11),
                                          shiftStateEvent(locks | LeftShiftBit),
                                          delayEvent(4),  keyWord('B'),
                                          delayEvent(8),  shiftStateEvent(locks),
                                          delayEvent(2),  keyWord('c')};
         }},
        {"ticks the timer entry passed on count in the delay", true, false, passedOnTicksScript,
         [](uint8_t) { return std::vector<uint16_t>{keyWord('a'), delayEvent(20), keyWord('b')}; }},
    };
    for (const RecordCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The framework has run SetUp once for the whole test; calling it again here keeps the
        // macros and typed keys of one case out of the next.
        SetUp();
        recordDelays = c.delays;
        recordShiftState = c.shifts;
        install({{f1Key, 0, keyWords("old")}});
        // Read before the script runs, while no shift key is held, so that the value holds nothing
        // but what the machine started with.
        uint8_t locks = pc.shiftFlags();
        openMacro(0, 0x3F, 0);
        engineMode = EngineMode::Recording;
        c.script(pc);
        pc.run();
        stopCommand();
        std::vector<uint16_t> typed;
        // Delay and shift events have a high byte of F0h or more and exist in the macro alone; the
        // words below that are keys, which the program must also receive.
        for (uint16_t word : c.expected(locks))
            if ((word >> 8) < 0xF0) typed.push_back(word);
        EXPECT_EQ(storedMacros(), (std::vector<Macro>{{f1Key, 0, keyWords("old")}, {f5Key, 0, c.expected(locks)}}));
        EXPECT_EQ(pc.bufferedKeys(), typed) << "every recorded key reaches the program";
        EXPECT_EQ(engineMode, EngineMode::Idle);
    }
}

// The key a takes the first word and the three ticks before b the second, so b and c are refused
// with one beep each.
TEST_F(RecordingTest, FullMacroRingsTheSpeakerAndStillPassesTheKeyOn) {
    recordDelays = 1;
    install({}, 16);  // room for two event words
    ASSERT_EQ(freeEvents, 2);
    openMacro(0, 0x3F, 0);
    engineMode = EngineMode::Recording;
    pc.tapKey(Key::A);
    pc.wait(3);
    pc.tapKey(Key::B);
    pc.wait(3);  // the delay before b already took the room b needed
    pc.tapKey(Key::C);
    pc.run();
    EXPECT_EQ(pc.speakerBeepCount(), 2);
    EXPECT_EQ(pc.bufferedKeys(), keyWords("abc"));
    // The timer handler calls tickInterruptBell, so the speaker goes quiet only as ticks pass.
    // Bits 0 and 1 of port 61h are the timer gate and the speaker data line; both must be clear.
    pc.runTicks(4);
    EXPECT_EQ(pc.readPort(0x61) & 0x03, 0) << "the tick switches the speaker off again";
    stopCommand();
    EXPECT_EQ(storedMacros(), (std::vector<Macro>{{f5Key, 0, {keyWord('a'), delayEvent(3)}}}));
}

TEST_F(RecordingTest, PausedRecordingRecordsNothingAndResumesTheSameMacro) {
    recordDelays = 1;
    recordShiftState = 1;
    install({});
    openMacro(0, 0x3F, 0);
    engineMode = EngineMode::Recording;
    pc.tapKey(Key::A);
    // The a has to be handled before the mode changes below, or it would meet a paused engine and
    // be missing from the macro.
    pc.run();
    pausedMode = EngineMode::Recording;
    engineMode = EngineMode::Paused;
    pc.tapKey(Key::B, {Key::LeftShift});
    pc.wait(300);
    pc.run();
    // Neither the 300 ticks nor the Shift used for B may show up after resuming: a and c end up
    // side by side.
    engineMode = pausedMode;
    pc.tapKey(Key::C);
    pc.run();
    stopCommand();
    EXPECT_EQ(storedMacros(), (std::vector<Macro>{{f5Key, 0, keyWords("ac")}}));
    EXPECT_EQ(pc.bufferedKeys(), keyWords("aBc"));
}

using RecordingPopupTest = PopupTest;

TEST_F(RecordingPopupTest, AShiftChangeAtATickInsideStopIsNotRecordedOverTheNewEnd) {
    const struct {
        const char* name;
        void (*stop)(host::SimulatedPc&);  // the tick inside Stop is the script's next one
    } cases[] = {
        {"S typed with Shift at the menu",
         [](host::SimulatedPc& pc) {
             pc.tapKey(Key::M, {Key::LeftCtrl, Key::LeftAlt});
             pc.wait(1);
             pc.pressKey(Key::LeftShift);
             pc.pressKey(Key::S);
             pc.wait(1);
             pc.releaseKey(Key::S);
             pc.releaseKey(Key::LeftShift);
         }},
        {"the stop hot key, Shift pressed for what comes next",
         [](host::SimulatedPc& pc) {
             pc.tapKey(Key::Minus, {Key::LeftAlt});
             pc.wait(1);
             pc.pressKey(Key::LeftShift);
             pc.wait(1);
             pc.releaseKey(Key::LeftShift);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        recordShiftState = 1;
        // Behind the store's end lies what a cleared macro left there.
        install({{f1Key, 0, keyWords("old")}, {0x4000, 0, keyWords("stale")}});
        // findMacro selects the macro that removeMacro then takes out, so the two calls belong
        // together in this order.
        findMacro(0, 0x40);
        removeMacro();
        openMacro(0, 0x3F, 0);
        engineMode = EngineMode::Recording;
        // Starts the comparison from the present shift state, so that the first tick finds no
        // change to record.
        lastShiftByte = pc.shiftFlags();
        pc.type("ab");
        ASSERT_EQ(readKeys(2), keyWords("ab"));  // the program has the keys
        // recordCursor must be read here, after both keys are recorded: it then points to where
        // Stop will write the macro's end. A shift event stored by a tick at that moment would
        // replace the end and join the macro to the stale words behind it.
        pc.setTickAfterWriteTo(storeSegment, recordCursor);  // the new end
        c.stop(pc);
        runTicks(2);
        EXPECT_EQ(storedMacros(), (std::vector<Macro>{{f1Key, 0, keyWords("old")}, {f5Key, 0, keyWords("ab")}}));
        EXPECT_EQ(engineMode, EngineMode::Idle);
        EXPECT_EQ(popupsOpened(), 1);
    }
}

TEST_F(RecordingPopupTest, NoTickRecordsWhileTheMenuIsOpen) {
    recordDelays = 1;
    recordShiftState = 1;
    install({});
    openMacro(0, 0x3F, 0);
    engineMode = EngineMode::Recording;
    lastShiftByte = pc.shiftFlags();
    pc.tapKey(Key::A);
    ASSERT_EQ(readKey(), keyWord('a'));
    pc.tapKey(Key::M, {Key::LeftCtrl, Key::LeftAlt});
    pc.wait(1);  // counted; the menu opens
    pc.pressKey(Key::LeftShift);
    // These ticks and the Shift held through them must leave nothing. The expected delay of 3 is
    // the one tick before the menu opens plus the two after Esc.
    pc.wait(300);  // in the menu
    pc.releaseKey(Key::LeftShift);
    pc.type("\x1b");
    pc.wait(2);
    pc.tapKey(Key::B);
    runTicks(0);
    ASSERT_EQ(popupsOpened(), 1);
    stopCommand();
    EXPECT_EQ(storedMacros(), (std::vector<Macro>{{f5Key, 0, {keyWord('a'), delayEvent(3), keyWord('b')}}}));
}

TEST_F(RecordingTest, MacroRecordedWhileTheProgramRunsPlaysBackKeyForKey) {
    runHotKeyCommandsAtTicks();
    install({});
    pc.tapKey(Key::Equals, {Key::LeftAlt});  // record hot key
    pc.wait(2);
    pc.tapKey(Key::F5);                      // the macro's key, at the prompt
    pc.wait(2);
    pc.type("dir /w\r");
    pc.wait(2);
    pc.tapKey(Key::Minus, {Key::LeftAlt});   // stop hot key
    pc.wait(2);
    pc.tapKey(Key::F5);
    // The text has seven keys, so 14 are read: once as typed and once as played back. Neither F5
    // may be among them, the first being taken by the prompt and the second replaced by the macro.
    std::vector<uint16_t> received = readKeys(14);
    const std::vector<uint16_t> typed = keyWords("dir /w\r");
    EXPECT_EQ(received, concat({typed, typed}));
    EXPECT_EQ(storedMacros(), (std::vector<Macro>{{f5Key, 0, typed}}));
    EXPECT_EQ(engineMode, EngineMode::Idle);
    EXPECT_EQ(pc.programEoiCount(), 2) << "each popup acknowledged its tick";
}

}  // namespace
}  // namespace enginetest
