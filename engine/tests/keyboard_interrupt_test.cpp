// The keyboard interrupt: hot keys by mode and their precedence over
// macros, keys in a paused engine, nested entries and keys the BIOS dropped.
#include <gtest/gtest.h>

#include "engine/macro_store.h"
#include "engine/tests/engine_fixture.h"

namespace enginetest {
namespace {

using KeyboardInterruptTest = EngineTest;

constexpr uint16_t altM = 0x3200;
constexpr uint16_t altEquals = 0x8300;
constexpr uint16_t altMinus = 0x8200;
constexpr uint16_t altKeypadPlus = 0x4E00;
constexpr uint16_t altKeypadMinus = 0x4A00;
constexpr uint16_t backquote = 0x2960;

struct HotKeyCase {
    const char* name;
    EngineMode mode;
    Press press;
    uint16_t entered;         // the word the BIOS enters for the press
    bool reachesProgram;      // still in the BIOS buffer afterwards
    EngineMode modeAfter;
    bool popup;               // popupRequest set
    uint8_t command;          // pendingCommand
    bool recorded;
};

// Macros on keys that hot keys use: none of them may start where a hot key
// applies. The macro on Alt+M needs only Alt, so Ctrl+Alt+M would match it.
const std::vector<Macro> hotKeyMacros = {
    {altM, AltBit, keyWords("m")},
    {altEquals, 0, keyWords("e")},
    {backquote, 0, keyWords("q")},
    {escapeKey, 0, keyWords("x")},
    {f1Key, 0, keyWords("f")},
};

TEST_F(KeyboardInterruptTest, HotKeysActOnlyInTheirModesAndComeBeforeMacros) {
    using M = EngineMode;
    const HotKeyCase cases[] = {
        {"Ctrl+Alt+M idle: menu, its macro never starts", M::Idle, {Key::M, {Key::LeftCtrl, Key::LeftAlt}}, altM, false, M::Idle, true, 0, false},
        {"Ctrl+Alt+M while recording: menu, not recorded", M::Recording, {Key::M, {Key::LeftCtrl, Key::LeftAlt}}, altM, false, M::Recording, true, 0, false},
        {"Alt+M alone starts its macro", M::Idle, {Key::M, {Key::LeftAlt}}, altM, false, M::Starting, false, 0, false},
        {"Alt+M alone is recorded", M::Recording, {Key::M, {Key::LeftAlt}}, altM, true, M::Recording, false, 0, true},
        {"Esc cancels playback", M::PlayingBack, {Key::Esc, {}}, escapeKey, false, M::Idle, false, 0, false},
        {"Esc cancels a delay", M::Delaying, {Key::Esc, {}}, escapeKey, false, M::Idle, false, 0, false},
        {"Esc cancels a pending completion", M::Completing, {Key::Esc, {}}, escapeKey, false, M::Idle, false, 0, false},
        {"Esc cancels a screen match", M::MatchingScreen, {Key::Esc, {}}, escapeKey, false, M::Idle, false, 0, false},
        {"Esc cancels a selected macro", M::Starting, {Key::Esc, {}}, escapeKey, false, M::Idle, false, 0, false},
        {"Esc idle starts the macro on Esc", M::Idle, {Key::Esc, {}}, escapeKey, false, M::Starting, false, 0, false},
        {"Esc is recorded", M::Recording, {Key::Esc, {}}, escapeKey, true, M::Recording, false, 0, true},
        {"Alt+= idle: record command", M::Idle, {Key::Equals, {Key::LeftAlt}}, altEquals, false, M::Idle, true, 'r', false},
        {"Alt+keypad plus idle: record command", M::Idle, {Key::KeypadPlus, {Key::LeftAlt}}, altKeypadPlus, false, M::Idle, true, 'r', false},
        {"Alt+= during playback starts its macro", M::PlayingBack, {Key::Equals, {Key::LeftAlt}}, altEquals, false, M::Starting, false, 0, false},
        {"Alt+= while recording is recorded", M::Recording, {Key::Equals, {Key::LeftAlt}}, altEquals, true, M::Recording, false, 0, true},
        {"Alt+- while recording: stop command", M::Recording, {Key::Minus, {Key::LeftAlt}}, altMinus, false, M::Recording, true, 's', false},
        {"Alt+keypad minus while recording: stop command", M::Recording, {Key::KeypadMinus, {Key::LeftAlt}}, altKeypadMinus, false, M::Recording, true, 's', false},
        {"Alt+- idle is an ordinary key", M::Idle, {Key::Minus, {Key::LeftAlt}}, altMinus, true, M::Idle, false, 0, false},
        {"backquote idle: completion", M::Idle, {Key::Backquote, {}}, backquote, false, M::Completing, true, 'f', false},
        {"backquote during playback starts its macro", M::PlayingBack, {Key::Backquote, {}}, backquote, false, M::Starting, false, 0, false},
        {"backquote is recorded", M::Recording, {Key::Backquote, {}}, backquote, true, M::Recording, false, 0, true},
        {"paused: a macro key reaches the program", M::Paused, {Key::F1, {}}, f1Key, true, M::Paused, false, 0, false},
        {"paused: Esc reaches the program", M::Paused, {Key::Esc, {}}, escapeKey, true, M::Paused, false, 0, false},
        {"paused: the backquote reaches the program", M::Paused, {Key::Backquote, {}}, backquote, true, M::Paused, false, 0, false},
        // Key 0000h is the terminator's: never a macro's.
        {"Ctrl+Break idle reaches the program", M::Idle, {Key::Break, {Key::LeftCtrl}}, 0x0000, true, M::Idle, false, 0, false},
        {"Ctrl+Break during playback", M::PlayingBack, {Key::Break, {Key::LeftCtrl}}, 0x0000, true, M::PlayingBack, false, 0, false},
    };
    for (const HotKeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        install(hotKeyMacros);
        if (c.mode == EngineMode::Recording) openMacro(0, 0x3F, 0);
        engineMode = c.mode;
        pc.tapKey(c.press.key, c.press.held);
        pc.run();
        EXPECT_EQ(pc.bufferedKeys(), c.reachesProgram ? std::vector<uint16_t>{c.entered} : std::vector<uint16_t>{});
        EXPECT_EQ(engineMode, c.modeAfter);
        EXPECT_EQ(popupRequest, c.popup ? 1 : 0);
        EXPECT_EQ(pendingCommand, c.command);
        if (c.mode == EngineMode::Recording) {
            EXPECT_EQ(recordCount, c.recorded ? 1 : 0);
            if (c.recorded) {
                EXPECT_EQ(pc.readWord(storeSegment, static_cast<uint16_t>(recordCursor - 2)), c.entered);
            }
        }
        EXPECT_EQ(keyboardNesting, 0);
        EXPECT_EQ(busyCount, 0);
    }
}

// The user's other way to a backquote with the engine idle: Alt and 0 9 6
// on the keypad enter it with scan code 0, which is no hot key.
TEST_F(KeyboardInterruptTest, ABackquoteTypedWithAltAndTheKeypadReachesTheProgram) {
    install(hotKeyMacros);
    pc.pressKey(Key::LeftAlt);
    for (Key digit : {Key::Keypad0, Key::Keypad9, Key::Keypad6}) pc.tapKey(digit);
    pc.releaseKey(Key::LeftAlt);
    pc.run();
    EXPECT_EQ(pc.bufferedKeys(), std::vector<uint16_t>{0x0060});
    EXPECT_EQ(engineMode, EngineMode::Idle);
    EXPECT_EQ(popupRequest, 0);
}

TEST_F(KeyboardInterruptTest, NestedEntriesAndKeysDuringAPrintScreenOrThePopupOnlyChain) {
    const struct {
        const char* name;
        void (*prepare)(host::SimulatedPc&);
    } cases[] = {
        {"nested entry", [](host::SimulatedPc&) { keyboardNesting = 1; }},
        {"popup active", [](host::SimulatedPc&) { popupActive = 1; }},
        {"print screen under way", [](host::SimulatedPc& pc) { pc.writeByte(0x50, 0, 1); }},
    };
    const uint16_t shiftF1 = 0x5400;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        install({{shiftF1, 0, keyWords("f")}});
        c.prepare(pc);
        uint16_t nesting = keyboardNesting;
        pc.pressKey(Key::LeftShift);
        pc.tapKey(Key::F1);
        pc.run();
        EXPECT_EQ(pc.bufferedKeys(), std::vector<uint16_t>{shiftF1}) << "the macro key stays for the program";
        EXPECT_EQ(currentShift, LeftShiftBit) << "the shift state is followed on every entry";
        EXPECT_EQ(engineMode, EngineMode::Idle);
        EXPECT_EQ(keyboardNesting, nesting);
    }
}

TEST_F(KeyboardInterruptTest, OnlyAPrintScreenUnderWayHoldsTheKeysBack) {
    const struct {
        const char* name;
        uint8_t status;  // at 0050:0000
        bool handled;
    } cases[] = {
        {"last print ended well", 0x00, true},
        {"print running", 0x01, false},
        {"last print failed", 0xFF, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        install({{f1Key, 0, keyWords("go")}});
        pc.writeByte(0x50, 0, c.status);
        pc.tapKey(Key::F1);
        pc.tapKey(Key::M, {Key::LeftCtrl, Key::LeftAlt});
        pc.run();
        EXPECT_EQ(engineMode, c.handled ? EngineMode::Starting : EngineMode::Idle);
        EXPECT_EQ(popupRequest, c.handled ? 1 : 0);
        const std::vector<uint16_t> leftForTheProgram = {f1Key, altM};
        EXPECT_EQ(pc.bufferedKeys(), c.handled ? std::vector<uint16_t>() : leftForTheProgram);
    }
}

TEST_F(KeyboardInterruptTest, AfterAFailedPrintScreenMacroKeysAndTheMenuKeyStillWork) {
    const uint16_t f2Key = 0x3C00;
    const struct {
        const char* name;
        Press print;
    } cases[] = {
        {"Shift+Print Screen", {Key::PrintScreen, {Key::LeftShift}}},
        {"a macro's print screen", {Key::F2, {}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        pc.setPrinterFailing(true);  // no printer: the BIOS leaves FFh
        install({{f1Key, 0, keyWords("go")}, {f2Key, 0, {printScreenEvent()}}});
        pc.tapKey(c.print.key, c.print.held);
        runTicks(3);
        ASSERT_EQ(pc.printScreenCount(), 1);
        ASSERT_EQ(pc.readByte(0x50, 0), 0xFF);
        ASSERT_EQ(engineMode, EngineMode::Idle);

        pc.tapKey(Key::F1);
        EXPECT_EQ(readKeys(2), keyWords("go"));
        pc.tapKey(Key::M, {Key::LeftCtrl, Key::LeftAlt});
        pc.run();
        EXPECT_EQ(popupRequest, 1);
        EXPECT_TRUE(pc.bufferedKeys().empty());
    }
}

TEST_F(KeyboardInterruptTest, KeyDroppedFromAFullBufferIsLeftAlone) {
    install({{f1Key, 0, keyWords("f")}});
    pc.type("abcdefghijklmno");  // 15 keys fill the buffer
    pc.tapKey(Key::F1);
    pc.run();
    EXPECT_EQ(pc.droppedKeyCount(), 1);
    EXPECT_EQ(pc.bufferedKeys(), keyWords("abcdefghijklmno"));
    EXPECT_EQ(engineMode, EngineMode::Idle);
}

}  // namespace
}  // namespace enginetest
