// Playback into a running program: every event kind through the keyboard
// service (a program that blocks in its reads and one that polls first) and
// through buffer feeding, and the timing and status rules of each.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/keyboard_service.h"
#include "engine/parameter_block.h"
#include "engine/player.h"
#include "engine/tests/engine_fixture.h"
#include "engine/tests/popup_fixture.h"

namespace enginetest {
namespace {

// The first two differ only in the Reader given to the read helpers, and both go through the
// keyboard service; the third sets bufferFeed and is read with the blocking reader.
enum class Delivery { BlockingRead, PollingRead, BufferFeed };

// The result becomes part of a test name, so each value needs its own text. The last return covers
// a value outside the enum.
const char* deliveryName(Delivery delivery) {
    switch (delivery) {
    case Delivery::BlockingRead: return "blocking reads";
    case Delivery::PollingRead: return "polling reads";
    case Delivery::BufferFeed: return "buffer feeding";
    }
    return "";
}

// One macro with the keys a program must read from it. The length of received also sets how many
// reads the test makes.
struct KindCase {
    const char* name;
    std::vector<uint16_t> events;
    std::vector<uint16_t> received;
    uint8_t shiftFlagsAfter;  // 0xFF: not checked
    int printScreens;
};

// Bound to F1. What the program receives is the same on every path.
std::vector<KindCase> kindCases() {
    // The low byte E0h marks a grey key and the high byte 47h is its scan code. A read clears the
    // marker and keeps the scan code, which gives 4700h.
    const uint16_t grayHome = 0x47E0;
    // A repeat count is the total for the next key alone: 3 before x and y gives xxxy. Shift
    // states replace one another instead of adding up, so 40h, 20h, 10h leaves 10h and not 70h.
    return {
        {"keys", keyWords("abc"), keyWords("abc"), 0xFF, 0},
        {"grey key marker read as 0", {grayHome, keyWord('a')}, {0x4700, keyWord('a')}, 0xFF, 0},
        {"repeat of 3", {repeatEvent(3), keyWord('x'), keyWord('y')}, keyWords("xxxy"), 0xFF, 0},
        {"repeat of 0 hands the key over once", {repeatEvent(0), keyWord('x'), keyWord('y')}, keyWords("xy"), 0xFF, 0},
        {"three shift states in a row", {shiftStateEvent(0x40), shiftStateEvent(0x20), shiftStateEvent(0x10), keyWord('k')},
         keyWords("k"), 0x10, 0},
        {"shift states at the end", {keyWord('k'), shiftStateEvent(0x40)}, keyWords("k"), 0x40, 0},
        {"no key between keys", {keyWord('a'), noKeyEvent(), keyWord('b')}, keyWords("ab"), 0xFF, 0},
        {"print screen", {keyWord('a'), printScreenEvent(), keyWord('b')}, keyWords("ab"), 0xFF, 1},
        {"print screen, delay all and no key before a key",
         {printScreenEvent(), delayAllEvent(1), noKeyEvent(), delayEvent(2), keyWord('z')}, keyWords("z"), 0xFF, 1},
        {"delay", {keyWord('a'), delayEvent(3), keyWord('b')}, keyWords("ab"), 0xFF, 0},
        {"delay of 0", {keyWord('a'), delayEvent(0), keyWord('b')}, keyWords("ab"), 0xFF, 0},
        {"delay all", {delayAllEvent(2), keyWord('a'), keyWord('b'), delayAllEvent(0), keyWord('c')}, keyWords("abc"),
         0xFF, 0},
        {"match screen already satisfied", concat({keyWords("a"), matchScreenEvent(3, 4, "READY"), keyWords("b")}),
         keyWords("ab"), 0xFF, 0},
        {"macro begins with a delay", {delayEvent(4), keyWord('q')}, keyWords("q"), 0xFF, 0},
    };
}

// Each test here runs once per Delivery value, so what it expects must hold on all three paths
// unless it branches on GetParam().
class DeliveryTest : public EngineTest, public ::testing::WithParamInterface<Delivery> {
protected:
    // The path is chosen before install and before F1 is tapped, so it is settled when playback
    // begins. The keys come later, as the test reads or lets ticks pass.
    void startMacro(const std::vector<uint16_t>& events) {
        bufferFeed = GetParam() == Delivery::BufferFeed;
        install({{f1Key, 0, events}});
        pc.tapKey(Key::F1);
    }
    Reader reader() const { return GetParam() == Delivery::PollingRead ? Reader::Polling : Reader::Blocking; }
};

TEST_P(DeliveryTest, EveryEventKindReachesTheProgramAsItsKeysOnly) {
    for (const KindCase& c : kindCases()) {
        SCOPED_TRACE(c.name);
        // The loop runs inside one test, so the fixture is set up again for each row; otherwise
        // the print count and shift flags of one row would spoil the checks of the next.
        SetUp();
        // On the screen before playback begins, so the match event in the table finds its text at
        // the first look.
        pc.writeScreenText(3, 4, "READY");
        uint8_t shiftBefore = pc.shiftFlags();
        startMacro(c.events);
        EXPECT_EQ(readKeys(static_cast<int>(c.received.size()), reader()), c.received);
        // Gives events after the last key time to be played, such as a closing shift state, and
        // lets a surplus key show up in the buffer.
        runTicks(10);
        EXPECT_EQ(engineMode, EngineMode::Idle);
        EXPECT_TRUE(pc.bufferedKeys().empty()) << "nothing but the macro's keys, and the macro key taken out";
        // A row with 0xFF must leave the flags as they were before the macro started; other rows
        // must end with exactly their own value.
        EXPECT_EQ(pc.shiftFlags(), c.shiftFlagsAfter == 0xFF ? shiftBefore : c.shiftFlagsAfter);
        EXPECT_EQ(pc.printScreenCount(), c.printScreens);
    }
}

// A handler placed in front of the BIOS one on vector 05h notes the state at entry and how deeply
// calls nest, then chains on so that the print still takes its ticks.
TEST_P(DeliveryTest, PrintScreenFromAMacroRunsWithTheTimerAcknowledgedAndIsNeverEnteredTwice) {
    pc.setPrintScreenTicks(3);  // the clock must go on during a print
    struct Print {
        uint16_t inService;
        bool interruptsEnabled;
    };
    std::vector<Print> prints;
    int depth = 0;
    int deepest = 0;
    // Fetched before the vector is replaced. Fetched afterwards it would name the new handler,
    // which would then call itself without end.
    const platform::FarPointer bios = pc.vector(0x05);
    pc.setVector(0x05, pc.addNativeHandler([&](platform::Registers& r) {
        // Raised before the maximum is taken: a lone entry gives 1, and an entry during a running
        // print would give 2.
        deepest = std::max(deepest, ++depth);
        prints.push_back({pc.interruptsInService(), (r.flags & platform::interruptFlag) != 0});
        // The BIOS handler is given a copy, so r keeps the registers it came in with.
        platform::Registers chained = r;
        pc.callVector(bios, chained);
        --depth;
    }));
    startMacro({keyWord('a'), printScreenEvent(), keyWord('b'), printScreenEvent(), keyWord('c')});
    uint32_t before = pc.tickCount();
    EXPECT_EQ(readKeys(3, reader()), keyWords("abc"));
    ASSERT_EQ(prints.size(), 2u);
    for (const Print& print : prints) {
        EXPECT_EQ(print.inService, 0) << "the tick was acknowledged first";
        EXPECT_TRUE(print.interruptsEnabled);
    }
    EXPECT_EQ(deepest, 1) << "ticks during a print neither play on nor print again";
    // Two prints of 3 ticks each make 6. It is a lower bound, as playback may use ticks of its
    // own.
    EXPECT_GE(pc.tickCount() - before, 6u);
}

// The program gets a, b, c, c, c. The single delay puts 5 ticks between a and b; delay all puts 2
// before the first c and also between the repeated ones, so a repeat does not escape the delay.
TEST_P(DeliveryTest, DelaysSpaceTheKeysByTheirTicks) {
    startMacro({keyWord('a'), delayEvent(5), keyWord('b'), delayAllEvent(2), repeatEvent(3), keyWord('c')});
    std::vector<uint32_t> ticks;
    for (int i = 0; i < 5; ++i) {
        readKey(reader());
        ticks.push_back(pc.tickCount());
    }
    // Fed keys wait in the buffer, so the program's reads may come later;
    // it can never receive a key before its time.
    if (GetParam() == Delivery::BufferFeed) {
        EXPECT_GE(ticks[1] - ticks[0], 5u);
        for (int i = 2; i < 5; ++i) EXPECT_GE(ticks[i] - ticks[i - 1], 2u);
    } else {
        EXPECT_EQ(ticks[1] - ticks[0], 5u);
        for (int i = 2; i < 5; ++i) EXPECT_EQ(ticks[i] - ticks[i - 1], 2u) << "key " << i;
    }
}

TEST_P(DeliveryTest, TicksTheTimerEntryPassedOnForWantOfRoomStillCountInADelay) {
    startMacro({keyWord('a'), delayEvent(6), keyWord('b')});
    readKey(reader());
    const uint32_t first = pc.tickCount();
    // Ticks under keyboard interrupts nested deeper than the entries' stacks.
    pc.passOnForWantOfRoom(0x1C, 3);
    readKey(reader());
    const uint32_t waited = pc.tickCount() - first;
    if (GetParam() == Delivery::BufferFeed) {
        EXPECT_GE(waited, 6u);
        EXPECT_LE(waited, 7u);
    } else {
        EXPECT_EQ(waited, 6u);
    }
}

// The text is put on the screen by a tick callback 30 ticks after the start, so a must be read
// before that tick and b not before it.
TEST_P(DeliveryTest, MatchScreenWaitsUntilTheTextAppears) {
    const uint32_t base = pc.tickCount();
    onTick([this, base](uint32_t tick) {
        // The match event names a place and characters but no colour, so the attribute 1Fh must
        // not keep it from matching.
        if (tick == base + 30) pc.writeScreenText(10, 70, "Done?", 0x1F);
    });
    startMacro(concat({keyWords("a"), matchScreenEvent(10, 70, "Done?"), keyWords("b")}));
    readKey(reader());
    EXPECT_LT(pc.tickCount(), base + 30);
    EXPECT_EQ(readKey(reader()), keyWord('b'));
    EXPECT_GE(pc.tickCount(), base + 30);
    // One tick of slack: the text may be noticed at the tick that writes it or at the next one.
    EXPECT_LE(pc.tickCount(), base + 31);
}

// A count of 0 means that no list follows, so Q ends the pause. It is swallowed on the way: the
// program reads ab, not aqb.
TEST_P(DeliveryTest, PauseWithoutListEndsWithAnyKeyWhichTheProgramNeverSees) {
    startMacro({keyWord('a'), pauseEvent(0), keyWord('b')});
    pc.wait(5);
    pc.tapKey(Key::Q);
    EXPECT_EQ(readKeys(2, reader()), keyWords("ab"));
    runTicks(3);
    EXPECT_TRUE(pc.bufferedKeys().empty());
    EXPECT_EQ(engineMode, EngineMode::Idle);
}

TEST_P(DeliveryTest, PauseWithListPassesOtherKeysOnAndResumesAfterTheList) {
    // The count 2 makes the next two events, Enter and Esc, the list of keys that end the pause;
    // they are not played. Q is not listed and reaches the program, which reads aqb. Esc is
    // listed, so here it resumes the macro instead of cancelling it.
    startMacro({keyWord('a'), pauseEvent(2), keyWord('\r'), escapeKey, keyWord('b')});
    pc.wait(3);
    pc.tapKey(Key::Q);
    pc.wait(3);
    pc.tapKey(Key::Esc);
    EXPECT_EQ(readKeys(3, reader()), keyWords("aqb"));
    runTicks(3);
    EXPECT_TRUE(pc.bufferedKeys().empty());
}

// No key is read before the mode is checked, so the pause must take hold from ticks alone and not
// from a program asking for a key.
TEST_P(DeliveryTest, MacroBeginningWithAPauseWaitsAtOnce) {
    startMacro({pauseEvent(0), keyWord('a')});
    runTicks(3);
    EXPECT_EQ(engineMode, EngineMode::WaitingForKey);
    pc.tapKey(Key::Space);
    EXPECT_EQ(readKey(reader()), keyWord('a'));
}

TEST_P(DeliveryTest, EscapeCancelsPlaybackAndNeverReachesTheProgram) {
    startMacro({keyWord('a'), delayEvent(20), keyWord('b')});
    pc.wait(5);
    pc.tapKey(Key::Esc);
    // Longer than the 20-tick delay, so b would arrive ahead of q if playback had survived Esc.
    pc.wait(30);
    pc.type("q");
    EXPECT_EQ(readKeys(2, reader()), keyWords("aq"));
    EXPECT_EQ(engineMode, EngineMode::Idle);
}

TEST_P(DeliveryTest, MacroKeyDuringPlaybackStartsTheNewMacroFromItsBeginning) {
    // Set here because startMacro installs a single macro, and this test needs a second one on F2
    // (3C00h).
    bufferFeed = GetParam() == Delivery::BufferFeed;
    install({{f1Key, 0, {keyWord('a'), delayEvent(20), keyWord('b')}}, {0x3C00, 0, keyWords("xy")}});
    pc.tapKey(Key::F1);
    pc.wait(5);
    pc.tapKey(Key::F2);
    EXPECT_EQ(readKeys(3, reader()), keyWords("axy"));
    // Runs past the first macro's 20-tick delay; if that macro were still alive, its b would turn
    // up in the buffer.
    runTicks(30);
    EXPECT_TRUE(pc.bufferedKeys().empty());
    EXPECT_EQ(engineMode, EngineMode::Idle);
}

// The test framework accepts only letters, digits and underscores in parameter names, so blanks
// are replaced: "buffer feeding" becomes "buffer_feeding".
INSTANTIATE_TEST_SUITE_P(Paths, DeliveryTest,
                         ::testing::Values(Delivery::BlockingRead, Delivery::PollingRead, Delivery::BufferFeed),
                         [](const ::testing::TestParamInfo<Delivery>& info) {
                             std::string name = deliveryName(info.param);
                             for (char& c : name)
                                 if (c == ' ') c = '_';
                             return name;
                         });

using KeyboardServiceTest = EngineTest;

// Walks three events in order. Status peeks at the grey key and a read takes it; the no-key event
// then answers one status query with "nothing" and is used up by it; after that b shows until it
// is read.
TEST_F(KeyboardServiceTest, StatusShowsTheKeyWithoutUsingItUpAndNoKeyHidesItOnce) {
    const uint16_t grayHome = 0x47E0;
    install({{f1Key, 0, {grayHome, noKeyEvent(), keyWord('b')}}});
    pc.tapKey(Key::F1);
    pc.wait(2);
    runTicks(0);
    ASSERT_EQ(engineMode, EngineMode::PlayingBack);
    uint16_t key = 0;
    // Both the plain and the extended status function are asked, and the second still finds the
    // key, so the first took nothing. The marker is cleared by the read below, not by status.
    for (uint8_t function : {0x01, 0x11}) {
        ASSERT_TRUE(keyStatus(key, function));
        EXPECT_EQ(key, grayHome) << "status keeps the grey-key marker";
    }
    EXPECT_EQ(readKey(Reader::Blocking, 0x10), 0x4700);
    key = 0x1234;
    EXPECT_FALSE(keyStatus(key)) << "one status query after a no-key event sees nothing";
    EXPECT_TRUE(keyStatus(key));
    EXPECT_EQ(key, keyWord('b'));
    EXPECT_TRUE(keyStatus(key));
    EXPECT_EQ(readKey(), keyWord('b'));
}

// Function 02h returns the BIOS shift flag byte at 0040:0017. A value planted there must come back
// during playback, and the read that follows must still get the macro's first key.
TEST_F(KeyboardServiceTest, OtherFunctionsAlwaysComeFromTheBios) {
    install({{f1Key, 0, keyWords("ab")}});
    pc.tapKey(Key::F1);
    pc.wait(2);
    runTicks(0);
    ASSERT_EQ(engineMode, EngineMode::PlayingBack);
    pc.writeByte(0x40, 0x17, 0x22);
    platform::Registers registers = {};
    registers.ax = 0x0200;
    platform::callInterrupt(0x16, registers);
    EXPECT_EQ(registers.ax & 0xFF, 0x22);
    EXPECT_EQ(readKey(), keyWord('a'));
}

TEST_F(KeyboardServiceTest, CallsTheEngineDoesNotServeComeBackWithEveryRegister) {
    // A resident program installed before the engine answers its own
    // function in every register, carry set; the rest goes to the BIOS.
    const platform::FarPointer bios = pc.vector(0x16);
    // Hooked before install so that the engine sits in front of it and has to pass unknown calls
    // down to it.
    pc.setVector(0x16, pc.addNativeHandler([&](platform::Registers& r) {
        if (r.ax != 0xF000) {
            pc.jumpToVector(bios, r);
            return;
        }
        // The values follow the field order of Registers. BP and DS are passed through unchanged,
        // while ES and the flags are altered so that their way back is checked too.
        r = {0x00F1, 0x1111, 0x2222, 0x3333, 0x4444, 0x5555, r.bp, r.ds, 0x6666,
             static_cast<uint16_t>(r.flags | platform::carryFlag)};
    }));
    install({{f1Key, 0, keyWords("ab")}});
    const struct {
        const char* name;
        bool playing;
    } modes[] = {{"idle", false}, {"playing back", true}};
    // Idle must come first: the second round starts playback, and its two keys have to stay unread
    // through the calls until the last check.
    for (const auto& mode : modes) {
        SCOPED_TRACE(mode.name);
        if (mode.playing) {
            pc.tapKey(Key::F1);
            runTicks(1);
            ASSERT_EQ(engineMode, EngineMode::PlayingBack);
        }
        platform::Registers id = {};
        id.ax = 0x0A00;
        platform::callInterrupt(0x16, id);
        EXPECT_EQ(id.bx, 0x41AB) << "the keyboard ID";

        platform::Registers own = {};
        own.ax = 0xF000;
        platform::callInterrupt(0x16, own);
        EXPECT_EQ(own.ax, 0x00F1);
        EXPECT_EQ(own.bx, 0x1111);
        EXPECT_EQ(own.cx, 0x2222);
        EXPECT_EQ(own.dx, 0x3333);
        EXPECT_EQ(own.si, 0x4444);
        EXPECT_EQ(own.di, 0x5555);
        EXPECT_EQ(own.es, 0x6666);
        EXPECT_TRUE(own.flags & platform::carryFlag);
    }
    EXPECT_EQ(readKeys(2), keyWords("ab")) << "the macro's keys still come from the engine";
}

// A macro key may not overtake a print screen ahead of it. The first read is therefore answered
// with the typed z while the print is still to come; the second gets a only after the print has
// run.
TEST_F(KeyboardServiceTest, KeyReadWhilePrintScreenIsPendingComesFromTheUser) {
    install({{f1Key, 0, {printScreenEvent(), keyWord('a')}}});
    pc.tapKey(Key::F1);
    pc.wait(1);  // playback begins, the print screen is now pending
    pc.tapKey(Key::Z);
    EXPECT_EQ(readKey(), keyWord('z'));
    EXPECT_EQ(pc.printScreenCount(), 0);
    EXPECT_EQ(readKey(), keyWord('a'));
    EXPECT_EQ(pc.printScreenCount(), 1);
}

// Covers three states in turn: no macro at all, a macro in a delay, and a macro in a pause. The
// typed q comes between x and y because the 20-tick delay is still running when it arrives.
TEST_F(KeyboardServiceTest, BlockedReadTakesRealKeysWhenNoMacroKeyIsDue) {
    install({{f1Key, 0, {pauseEvent(0), keyWord('a')}}, {0x3C00, 0, {keyWord('x'), delayEvent(20), keyWord('y')}}});
    pc.type("hi");
    EXPECT_EQ(readKeys(2), keyWords("hi"));
    // A key typed during a delay goes to the program at once; the macro's
    // next key follows when the delay is over.
    pc.tapKey(Key::F2);
    pc.wait(5);
    pc.type("q");
    EXPECT_EQ(readKeys(3), keyWords("xqy"));
    // While a macro waits for a key, a blocked read gets nothing from it.
    pc.tapKey(Key::F1);
    pc.wait(3);
    pc.tapKey(Key::Enter);  // ends the pause, then the macro's key follows
    EXPECT_EQ(readKey(), keyWord('a'));
}

TEST_F(KeyboardServiceTest, SelectedMacroStartsOnlyOnceEveryShiftKeyIsReleased) {
    install({{altX, AltBit, keyWords("go")}});
    pc.pressKey(Key::LeftAlt);
    pc.tapKey(Key::X);
    pc.wait(5);
    runTicks(0);
    EXPECT_EQ(engineMode, EngineMode::Starting);
    // Ctrl goes down before Alt comes up, so there is no moment without a shift key held at which
    // the macro could start.
    pc.pressKey(Key::LeftCtrl);
    pc.releaseKey(Key::LeftAlt);
    pc.wait(3);
    runTicks(0);
    EXPECT_EQ(engineMode, EngineMode::Starting) << "Ctrl is still held";
    pc.releaseKey(Key::LeftCtrl);
    uint32_t released = pc.tickCount();
    EXPECT_EQ(readKey(), keyWord('g'));
    // The start is made at a tick, so the first key comes exactly one tick after the last shift
    // key is let go.
    EXPECT_EQ(pc.tickCount(), released + 1);
}

// After the pause the rest of the macro goes through Starting again, which drops the delay of 3
// set at its beginning. Hence b and c are read within the same tick instead of 3 ticks apart.
TEST_F(KeyboardServiceTest, ListedPauseKeyRestartsThroughStartingWithoutTheDelayAll) {
    install({{f1Key, 0, {delayAllEvent(3), keyWord('a'), pauseEvent(1), keyWord('\r'), keyWord('b'), keyWord('c')}}});
    pc.tapKey(Key::F1);
    pc.wait(5);
    // Held down across Enter, so that the engine stays in Starting long enough for the test to see
    // it.
    pc.pressKey(Key::LeftShift);
    pc.tapKey(Key::Enter);
    pc.wait(4);
    EXPECT_EQ(readKey(), keyWord('a'));
    runTicks(0);
    EXPECT_EQ(engineMode, EngineMode::Starting) << "Shift is still held";
    pc.releaseKey(Key::LeftShift);
    EXPECT_EQ(readKey(), keyWord('b'));
    uint32_t first = pc.tickCount();
    EXPECT_EQ(readKey(), keyWord('c'));
    EXPECT_EQ(pc.tickCount(), first);
}

TEST_F(KeyboardServiceTest, PrintScreenWaitsWhileATickCameInsideAnotherDevicesInterrupt) {
    install({{f1Key, 0, {printScreenEvent(), keyWord('a')}}});
    pc.tapKey(Key::F1);
    pc.wait(1);  // playback begins, the print screen is pending
    // Lets the tap and the wait take effect, so that the print is known to be pending before the
    // device interrupt is raised.
    pc.run();
    ASSERT_EQ(printScreenPending, 1);
    // Vector 0Dh belongs to hardware interrupt 5. The handler lets two ticks in before it sends
    // the end-of-interrupt command to port 20h, so both arrive while interrupt 5 is still in
    // service and must leave the print pending.
    pc.setVector(0x0D, pc.addNativeHandler([&](platform::Registers&) {
        pc.setInterruptFlag(true);
        pc.passTicks(2);
        // Turned off before the acknowledgement, so no further interrupt comes in before the
        // handler has returned.
        pc.setInterruptFlag(false);
        pc.writePort(0x20, 0x20);
    }));
    pc.raiseDeviceInterrupt(5);
    EXPECT_EQ(pc.printScreenCount(), 0);
    EXPECT_EQ(printScreenPending, 1);
    runTicks(1);
    EXPECT_EQ(pc.printScreenCount(), 1);
    EXPECT_EQ(readKey(), keyWord('a'));
}

TEST_F(KeyboardServiceTest, TheScreenMatchReadsTheVideoModeWithoutCallingTheVideoBios) {
    install({{f1Key, 0, concat({matchScreenEvent(2, 0, "ok"), keyWords("b")})}});
    pc.tapKey(Key::F1);
    runTicks(5);
    ASSERT_EQ(engineMode, EngineMode::MatchingScreen);
    // Counted only once the engine is matching, which leaves out calls made while it was installed
    // or started.
    int videoCalls = pc.interruptCount(0x10);
    runTicks(5);
    EXPECT_EQ(pc.interruptCount(0x10), videoCalls) << "a tick may have interrupted the program's own INT 10h";
    pc.writeScreenText(2, 0, "ok");
    EXPECT_EQ(readKey(), keyWord('b'));
}

TEST_F(KeyboardServiceTest, AGraphicsScreenNeverMatches) {
    install({{f1Key, 0, concat({matchScreenEvent(0, 0, "ok"), keyWords("b")})}});
    pc.setVideoMode(0x04);  // CGA graphics, in B800h as the text modes
    // A text cell is a character byte followed by an attribute byte, so offsets 0 and 2 are where
    // "ok" would stand in text mode. Comparing bytes without looking at the mode would find a
    // match here.
    pc.writeByte(0xB800, 0, 'o');
    pc.writeByte(0xB800, 2, 'k');
    pc.tapKey(Key::F1);
    runTicks(5);
    EXPECT_EQ(engineMode, EngineMode::MatchingScreen) << "picture bytes are not text";
    pc.setVideoMode(0x03);
    pc.writeScreenText(0, 0, "ok");
    EXPECT_EQ(readKey(), keyWord('b'));
}

TEST_F(KeyboardServiceTest, MatchScreenFollowsTheVideoModeOfTheMoment) {
    install({{f1Key, 0, concat({keyWords("a"), matchScreenEvent(2, 0, "mono"), keyWords("b")})}});
    pc.tapKey(Key::F1);
    EXPECT_EQ(readKey(), keyWord('a'));
    // Changed after playback has begun, so an engine that settled the screen segment at the start
    // would go on looking in B800h.
    pc.setVideoMode(7);
    pc.writeScreenText(2, 0, "mono");  // now in B000h
    EXPECT_EQ(readKey(), keyWord('b'));
}

// Only the value 1 selects the extended functions; 2 gives the same result as 0. The grey Home key
// shows the difference in its character, E0h against 0, and F11 is a key that only the extended
// functions return.
TEST_F(KeyboardServiceTest, EngineReadsUseTheExtendedFunctionsOnlyWhenConfiguredAsOne) {
    const struct {
        uint8_t extendedKeyboard;
        Key key;
        uint16_t character;
        uint16_t scanCode;
    } cases[] = {
        {1, Key::Home, 0xE0, 0x47},  // the grey key as the enhanced functions give it
        {0, Key::Home, 0x00, 0x47},
        {2, Key::Home, 0x00, 0x47},
        {1, Key::F11, 0x00, 0x85},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.extendedKeyboard));
        SetUp();
        install({});
        parameterBlock.extendedKeyboard = c.extendedKeyboard;
        pc.tapKey(c.key);
        popupActive = 1;
        // The leading :: picks the engine's own read, which the fixture's readKey would otherwise
        // hide. popupActive is set around it because such reads are made while the popup is open.
        KeyRead key = ::readKey();
        popupActive = 0;
        EXPECT_EQ(key.character, c.character);
        EXPECT_EQ(key.scanCode, c.scanCode);
    }
}

// The BIOS stores a word of 0 for Ctrl-Break, and the engine's read must return it as a key like
// another, with both halves 0.
TEST_F(KeyboardServiceTest, CtrlBreakAtAPromptIsReadAsKeyZero) {
    install({});
    pc.tapKey(Key::Break, {Key::LeftCtrl});
    popupActive = 1;
    KeyRead key = ::readKey();
    popupActive = 0;
    EXPECT_EQ(key.character, 0);
    EXPECT_EQ(key.scanCode, 0);
}

class BufferFeedTest : public EngineTest {
protected:
    // F1's macro played by buffer feeding, up to the end of the tick after
    // playback began.
    void feedThroughTheFirstTick(const std::vector<uint16_t>& events) {
        bufferFeed = 1;
        install({{f1Key, 0, events}});
        pc.tapKey(Key::F1);
        pc.wait(1);  // playback begins
        runTicks(1);
    }
};

// Both keys must be in the buffer after one tick, so the three shift states between them cost no
// tick each.
TEST_F(BufferFeedTest, ShiftStatesBetweenKeysDoNotHoldUpFeeding) {
    feedThroughTheFirstTick({keyWord('a'), shiftStateEvent(0x40), shiftStateEvent(0x20), shiftStateEvent(0), keyWord('b')});
    EXPECT_EQ(pc.bufferedKeys(), keyWords("ab"));
}

// One slot stays free for the user's own key: 14 of the 15 the buffer holds.
TEST_F(BufferFeedTest, FeedsAllButOneSlotAtATickAndRefillsAsTheProgramReads) {
    std::string text = "abcdefghijklmnopqrstuvwxyz0123456789abcd";
    feedThroughTheFirstTick(keyWords(text));
    EXPECT_EQ(pc.bufferedKeys(), keyWords(text.substr(0, 14)));
    EXPECT_EQ(readKeys(5), keyWords(text.substr(0, 5)));
    runTicks(1);
    EXPECT_EQ(pc.bufferedKeys(), keyWords(text.substr(5, 14)));
    std::vector<uint16_t> rest = readKeys(35);
    EXPECT_EQ(rest, keyWords(text.substr(5)));
}

// A key the user types into the slot the feed left free fills the buffer:
// the feed then waits for the program to read, and no key is lost.
TEST_F(BufferFeedTest, AKeyTypedIntoTheFreeSlotWaitsWithTheFedOnesAndFeedingWaitsForRoom) {
    std::string text = "abcdefghijklmnopqrstuvwxyz0123456789";
    feedThroughTheFirstTick(keyWords(text));
    pc.tapKey(Key::X);
    runTicks(2);
    EXPECT_EQ(pc.bufferedKeys(), keyWords(text.substr(0, 14) + "x"));
    EXPECT_EQ(readKeys(37), keyWords(text.substr(0, 14) + "x" + text.substr(14)));
}

TEST_F(BufferFeedTest, FeedsABufferMovedElsewhereWithinItsBounds) {
    // A program moved the buffer to 32 slots at 0040:0180.
    pc.writeWord(0x40, 0x80, 0x0180);
    pc.writeWord(0x40, 0x82, 0x01C0);
    pc.writeWord(0x40, 0x1A, 0x0180);
    pc.writeWord(0x40, 0x1C, 0x0180);
    std::string text = "abcdefghijklmnopqrstuvwxyz0123456789abcd";
    feedThroughTheFirstTick(keyWords(text));
    EXPECT_EQ(pc.bufferedKeys(), keyWords(text.substr(0, 30)));
    EXPECT_EQ(readKeys(40), keyWords(text));
    EXPECT_EQ(pc.readWord(0x40, 0x00), 0) << "nothing written outside the buffer";
    for (uint16_t offset = 0x1E; offset < 0x3E; offset += 2) EXPECT_EQ(pc.readWord(0x40, offset), 0);
}

// In the buffer a no-key event can only show as emptiness, so c is held back while a or b is
// unread: still after one read, and fed at the tick after the second.
TEST_F(BufferFeedTest, NoKeyEventHoldsFeedingUntilTheBufferIsEmpty) {
    bufferFeed = 1;
    install({{f1Key, 0, {keyWord('a'), keyWord('b'), noKeyEvent(), keyWord('c')}}});
    pc.tapKey(Key::F1);
    pc.wait(1);
    runTicks(3);
    EXPECT_EQ(pc.bufferedKeys(), keyWords("ab"));
    readKey();
    runTicks(2);
    EXPECT_EQ(pc.bufferedKeys(), keyWords("b"));
    readKey();
    runTicks(1);
    EXPECT_EQ(pc.bufferedKeys(), keyWords("c"));
}

TEST_F(BufferFeedTest, NoKeyIsFedWhileTheBiosIsEnteringOne) {
    // An AT BIOS enables interrupts in its INT 09h: the tick comes between
    // its read of the tail and its write of the tail behind the key it
    // enters. A key fed there lies under the BIOS's key and behind its tail.
    const struct {
        const char* name;
        bool earlyEoi;  // a keyboard handler between the engine and the BIOS acknowledges at once
    } cases[] = {
        {"the BIOS acknowledging last", false},
        {"a handler before the BIOS acknowledging first", true},
    };
    const std::string text = "abcdefghijklmnopqrst";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        pc.setTicksInsideKeyboardBios(true);
        if (c.earlyEoi) pc.hookEarlyAcknowledgingKeyboardHandler();
        feedThroughTheFirstTick(keyWords(text));
        std::vector<uint16_t> read = readKeys(5);  // the program reads slowly
        const size_t fed = 5 + pc.bufferedKeys().size();
        pc.pressKey(Key::X);
        pc.wait(1);  // inside the BIOS's handler of x
        pc.releaseKey(Key::X);
        for (int tick = 0; tick < 4; ++tick) {
            runTicks(1);
            for (size_t waiting = pc.bufferedKeys().size(); waiting > 0; --waiting) read.push_back(readKey());
        }
        EXPECT_EQ(read, keyWords(text.substr(0, fed) + "x" + text.substr(fed)));
        EXPECT_EQ(engineMode, EngineMode::Idle);
    }
}

// A fed macro of 36 keys on F1, installed afresh by every SetUp.
class FedPlaybackTest : public PopupTest {
protected:
    const std::string text = "abcdefghijklmnopqrstuvwxyz0123456789";

    void SetUp() override {
        PopupTest::SetUp();
        bufferFeed = 1;
        install({{f1Key, 0, keyWords(text)}});
    }
    void startPlayback() {
        pc.tapKey(Key::F1);
        pc.wait(2);  // playback begins, then the buffer is filled
        runTicks(0);
    }
    // Reads on until the macro has ended and the buffer is empty, or two
    // keys beyond what is expected have come.
    void readTheRest(std::vector<uint16_t>& read, size_t expected) {
        while (read.size() < expected + 2 && (engineMode != EngineMode::Idle || !pc.bufferedKeys().empty()))
            read.push_back(readKey());
    }
};

TEST_F(FedPlaybackTest, EscAndTheMenuHotKeyReachTheEngineWhileTheProgramReadsSlowly) {
    const struct {
        const char* name;
        Press press;
        bool menu;
    } cases[] = {
        {"Esc cancels the macro", {Key::Esc, {}}, false},
        {"Ctrl+Alt+M opens the menu", {Key::M, {Key::LeftCtrl, Key::LeftAlt}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        startPlayback();
        std::vector<uint16_t> read = readKeys(2);
        runTicks(1);  // and filled again
        ASSERT_EQ(engineMode, EngineMode::PlayingBack);
        const size_t fed = read.size() + pc.bufferedKeys().size();
        pc.tapKey(c.press.key, c.press.held);
        pc.wait(1);
        if (c.menu) pc.type("\x1b");  // the menu reads it and closes
        runTicks(0);
        EXPECT_EQ(pc.droppedKeyCount(), 0) << "the BIOS had room for the key";
        EXPECT_EQ(popupsOpened(), c.menu ? 1 : 0);
        if (c.menu) continue;
        EXPECT_EQ(engineMode, EngineMode::Idle);
        // What was fed before Esc still reaches the program, nothing after it.
        for (size_t waiting = pc.bufferedKeys().size(); waiting > 0; --waiting) read.push_back(readKey());
        runTicks(3);
        EXPECT_TRUE(pc.bufferedKeys().empty());
        EXPECT_EQ(read, keyWords(text.substr(0, fed)));
    }
}

// The menu opened while keys wait for the program in the buffer (fed ones,
// and what the user typed ahead for it): the menu reads only the keys typed
// after it opened, and the program then gets every key once, in order.
TEST_F(FedPlaybackTest, TheMenuReadsTheKeysTypedIntoItAndTheWaitingOnesStayTheProgramsInOrder) {
    const struct {
        const char* name;
        bool playing;           // a fed macro runs, the program reading slowly
        std::string typeAhead;  // typed for the program before the hot key
        std::vector<std::pair<std::string, EngineMode>> menus;  // key typed at each menu, the mode after it
    } cases[] = {
        {"P pauses, P at the next menu resumes", true, "", {{"p", EngineMode::Paused}, {"p", EngineMode::PlayingBack}}},
        {"Esc closes the menu", true, "", {{"\x1b", EngineMode::PlayingBack}}},
        {"type-ahead behind the fed keys, P and P", true, "XY",
         {{"p", EngineMode::Paused}, {"p", EngineMode::PlayingBack}}},
        {"type-ahead with no macro, Esc", false, "dir", {{"\x1b", EngineMode::Idle}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        std::vector<uint16_t> read;
        size_t fed = 0;
        if (c.playing) {
            startPlayback();
            read = readKeys(4);
            fed = read.size() + pc.bufferedKeys().size();
        }
        pc.type(c.typeAhead);
        for (size_t menu = 0; menu < c.menus.size(); ++menu) {
            pc.tapKey(Key::M, {Key::LeftCtrl, Key::LeftAlt});
            pc.wait(1);  // the popup opens
            pc.type(c.menus[menu].first);
            pc.wait(2);
            runTicks(0);
            EXPECT_EQ(popupsOpened(), static_cast<int>(menu + 1));
            EXPECT_EQ(engineMode, c.menus[menu].second);
        }
        const std::vector<uint16_t> expected =
            keyWords(c.playing ? text.substr(0, fed) + c.typeAhead + text.substr(fed) : c.typeAhead);
        readTheRest(read, expected.size());
        EXPECT_EQ(read, expected);
        EXPECT_EQ(pc.droppedKeyCount(), 0);
    }
}

// Keys typed into the menu and not read by it go behind the program's; when
// they no longer all fit, the newest typed are lost, as with a full buffer.
TEST_F(FedPlaybackTest, KeysTypedIntoTheMenuBeyondTheBuffersRoomAreTheNewestLost) {
    startPlayback();
    std::vector<uint16_t> read = readKeys(4);
    pc.tapKey(Key::M, {Key::LeftCtrl, Key::LeftAlt});
    pc.wait(1);         // the feed fills the buffer again, then the popup opens
    pc.type("\x1bXYZ");  // the menu reads Esc
    runTicks(0);
    EXPECT_EQ(popupsOpened(), 1);
    const size_t fed = read.size() + 14;
    std::vector<uint16_t> expected = keyWords(text.substr(0, fed) + "X" + text.substr(fed));
    readTheRest(read, expected.size());
    EXPECT_EQ(read, expected);
}

// The text is never put on the screen. Feeding leaves a closing match out and ends in Idle,
// whereas the keyboard service goes on waiting for it.
TEST_F(BufferFeedTest, MatchScreenAtTheEndIsWaitedForOnlyThroughTheKeyboardService) {
    for (bool feed : {true, false}) {
        SCOPED_TRACE(feed ? "buffer feeding" : "keyboard service");
        SetUp();
        bufferFeed = feed;
        install({{f1Key, 0, concat({keyWords("a"), matchScreenEvent(0, 0, "never")})}});
        pc.tapKey(Key::F1);
        EXPECT_EQ(readKey(), keyWord('a'));
        runTicks(5);
        EXPECT_EQ(engineMode, feed ? EngineMode::Idle : EngineMode::MatchingScreen);
    }
}

using PlayerTest = EngineTest;

// An empty first macro is still selected and passes through Starting; the next tick ends it
// without turning to the second macro. With no macro there is nothing to select, and the mode
// stays Idle.
TEST_F(PlayerTest, AutostartPlaysTheFirstMacroAndAnEmptyOneEndsAtOnce) {
    const struct {
        const char* name;
        std::vector<Macro> macros;
        EngineMode selected;
        EngineMode afterTick;
    } cases[] = {
        {"first macro plays", {{f1Key, 0, keyWords("ab")}, {0x3C00, 0, keyWords("x")}}, EngineMode::Starting,
         EngineMode::PlayingBack},
        {"first macro has no events", {{f1Key, 0, {}}, {0x3C00, 0, keyWords("x")}}, EngineMode::Starting,
         EngineMode::Idle},
        {"no macro at all", {}, EngineMode::Idle, EngineMode::Idle},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        install(c.macros);
        selectFirstMacro();
        EXPECT_EQ(engineMode, c.selected);
        runTicks(1);
        EXPECT_EQ(engineMode, c.afterTick);
    }
}

}  // namespace
}  // namespace enginetest
