// The keyboard interrupt: hot keys by mode and their precedence over
// macros, keys in a paused engine, keys the BIOS dropped, keys entered
// while other keyboard handlers take their time or eat keys, and the keypad
// words of other BIOSes, and buffer bounds that do not describe where the
// BIOS puts its keys.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

#include "engine/macro_store.h"
#include "engine/tests/engine_fixture.h"

namespace enginetest {
namespace {

using KeyboardInterruptTest = EngineTest;
using KeyboardInterruptDeathTest = EngineTest;

// Key words as the BIOS enters them, scan code high and character low. Alt combinations have
// character 0, while backquote is scan code 29h with character 60h.
constexpr uint16_t altM = 0x3200;
constexpr uint16_t altEquals = 0x8300;
constexpr uint16_t altMinus = 0x8200;
constexpr uint16_t altKeypadPlus = 0x4E00;
constexpr uint16_t altKeypadMinus = 0x4A00;
constexpr uint16_t backquote = 0x2960;

// One key press in one starting mode, with all the state it may leave behind. A command of 0 means
// that none is pending, so the menu key sets popup but leaves command at 0.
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

TEST_F(KeyboardInterruptTest, KeysDuringAPrintScreenOrThePopupOnlyChain) {
    const struct {
        const char* name;
        void (*prepare)(host::SimulatedPc&);
    } cases[] = {
        {"popup active", [](host::SimulatedPc&) { popupActive = 1; }},
        {"print screen under way", [](host::SimulatedPc& pc) { pc.writeByte(0x50, 0, 1); }},
    };
    const uint16_t shiftF1 = 0x5400;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        install({{shiftF1, 0, keyWords("f")}});
        c.prepare(pc);
        pc.pressKey(Key::LeftShift);
        pc.tapKey(Key::F1);
        pc.run();
        EXPECT_EQ(pc.bufferedKeys(), std::vector<uint16_t>{shiftF1}) << "the macro key stays for the program";
        EXPECT_EQ(currentShift, LeftShiftBit) << "the shift state is followed on every entry";
        EXPECT_EQ(engineMode, EngineMode::Idle);
        EXPECT_EQ(keyboardNesting, 0);
    }
}

// A keyboard driver that enables interrupts and takes a few ticks before it
// chains on: the keys typed meanwhile come in nested, inside the handlers
// of the chain, wherever the flags an IRET hands back let them in. Each key
// is still looked at once, with the shift keys held when it was typed.
TEST_F(KeyboardInterruptTest, EveryKeyIsExaminedOnceBesideAKeyboardHandlerThatTakesItsTime) {
    enum class Typing { MenuChord, MacroKeyBehindAnother, Recorded };
    const struct {
        const char* name;
        Typing typing;
    } typings[] = {
        {"Ctrl+Alt+M as a quick chord opens the menu", Typing::MenuChord},
        {"a macro key right behind another key plays", Typing::MacroKeyBehindAnother},
        {"keys typed quickly are recorded once each, in order", Typing::Recorded},
    };
    for (bool slowBeforeEngine : {true, false}) {
        for (const auto& t : typings) {
            SCOPED_TRACE(std::string(t.name) + (slowBeforeEngine ? ", slow handler before the engine"
                                                                 : ", slow handler after the engine"));
            SetUp();
            if (slowBeforeEngine) pc.hookSlowKeyboardHandler(3);
            install({{f1Key, 0, keyWords("go")}});
            if (!slowBeforeEngine) pc.hookSlowKeyboardHandler(3);
            if (t.typing == Typing::Recorded) {
                openMacro(0, 0x3F, 0);
                engineMode = EngineMode::Recording;
            }
            switch (t.typing) {
            case Typing::MenuChord: pc.tapKey(Key::M, {Key::LeftCtrl, Key::LeftAlt}); break;
            case Typing::MacroKeyBehindAnother:
                pc.type("a");
                pc.tapKey(Key::F1);
                break;
            case Typing::Recorded: pc.type("abc"); break;
            }
            pc.run();
            switch (t.typing) {
            case Typing::MenuChord:
                EXPECT_EQ(popupRequest, 1);
                EXPECT_EQ(pc.bufferedKeys(), std::vector<uint16_t>{});
                break;
            case Typing::MacroKeyBehindAnother:
                EXPECT_EQ(pc.bufferedKeys(), keyWords("a"));
                EXPECT_EQ(readKeys(2), keyWords("go"));
                break;
            case Typing::Recorded:
                EXPECT_EQ(pc.bufferedKeys(), keyWords("abc"));
                ASSERT_EQ(recordCount, 3);
                for (int i = 0; i < 3; ++i)
                    EXPECT_EQ(pc.readWord(storeSegment, static_cast<uint16_t>(recordCursor - 6 + 2 * i)),
                              keyWord("abc"[i]));
                break;
            }
            EXPECT_EQ(keyboardNesting, 0);
            EXPECT_EQ(busyCount, 0);
        }
    }
}

// On a controller that lets the next byte in as soon as port 60h is read
// (QEMU's), a byte the engine read before the BIOS would be lost to it:
// the shift of a chord, a letter typed quickly.
TEST_F(KeyboardInterruptTest, TheBiosGetsEveryByteFromAControllerThatRefillsOnRead) {
    pc.setControllerRefillsOnRead(true);
    install({{f1Key, 0, keyWords("go")}});
    pc.type("Ab");
    pc.tapKey(Key::M, {Key::LeftCtrl, Key::LeftAlt});
    pc.tapKey(Key::KeypadPlus, {Key::LeftAlt});
    pc.tapKey(Key::F1);
    pc.run();
    EXPECT_EQ(pc.bufferedKeys(), keyWords("Ab"));
    EXPECT_EQ(popupRequest, 1);
    EXPECT_EQ(pendingCommand, 'r');
    EXPECT_EQ(engineMode, EngineMode::Starting);
}

// A byte can reach the keyboard controller between a handler's look at
// the status port and its read of port 60h: that read takes it from the
// BIOS, a key or a release lost. Ordinary keys need no read of the port.
TEST_F(KeyboardInterruptTest, NoByteIsTakenFromTheBiosThatArrivesBehindAStatusRead) {
    pc.setByteArrivesAfterStatusRead(true);
    install({{f1Key, 0, keyWords("go")}});
    pc.type("Ab");
    pc.tapKey(Key::M, {Key::LeftCtrl, Key::LeftAlt});
    pc.tapKey(Key::F1);
    pc.type("c");
    pc.run();
    EXPECT_EQ(pc.bufferedKeys(), keyWords("Abc"));
    EXPECT_EQ(popupRequest, 1);
    EXPECT_EQ(engineMode, EngineMode::Starting);
    EXPECT_EQ(pc.shiftFlags() & 0x0F, 0) << "every release reached the BIOS";
}

// A program before the engine that reads a key out of the buffer right
// after the BIOS stored it: the key is gone, and the engine must not put
// the tail back behind the head (the buffer would read as full of stale
// words).
TEST_F(KeyboardInterruptTest, AKeyAnOlderHandlerAteIsLeftToIt) {
    const uint16_t f2Key = 0x3C00;
    const struct {
        const char* name;
        std::string typedBefore;  // waiting in the buffer, unread
        Press press;
        uint16_t eaten;
        EngineMode modeAfter;
        std::vector<uint16_t> left;
    } cases[] = {
        {"a macro key eaten", "", {Key::F1, {}}, f1Key, EngineMode::Idle, {}},
        {"the menu key eaten", "", {Key::M, {Key::LeftCtrl, Key::LeftAlt}}, altM, EngineMode::Idle, {}},
        {"another key eaten, the macro key plays", "", {Key::F1, {}}, f2Key, EngineMode::Starting, {}},
        {"older keys waiting: the eater takes none, the macro key plays", "ab", {Key::F1, {}}, f1Key,
         EngineMode::Starting, keyWords("ab")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        pc.hookKeyEater(c.eaten);
        install({{f1Key, 0, keyWords("go")}});
        pc.type(c.typedBefore);
        pc.tapKey(c.press.key, c.press.held);
        pc.run();
        EXPECT_EQ(pc.bufferedKeys(), c.left);
        EXPECT_EQ(engineMode, c.modeAfter);
        EXPECT_EQ(popupRequest, 0);
        EXPECT_EQ(pc.eatenKeyCount(), c.modeAfter == EngineMode::Idle ? 1 : 0);
    }
}

// Alt with the keypad's plus and minus as three kinds of BIOS store them:
// as programs read them, with F0h in the character byte, or as 0000h. The
// engine knows them all as the words programs read.
TEST_F(KeyboardInterruptTest, AltWithTheKeypadPlusAndMinusWorksWhateverTheBiosStores) {
    using host::AltKeypadWords;
    const struct {
        const char* name;
        AltKeypadWords words;
        uint16_t stored;  // what such a BIOS stores for Alt and keypad plus
    } bioses[] = {
        {"words as read", AltKeypadWords::AsRead, altKeypadPlus},
        {"F0h in the character", AltKeypadWords::CharacterF0, 0x4EF0},
        {"0000h for Alt keypad keys", AltKeypadWords::Zero, 0x0000},
    };
    const struct {
        const char* name;
        EngineMode mode;
        Key key;
        EngineMode modeAfter;
        uint8_t command;      // the hot key's, with the popup requested
        uint16_t recorded;    // the word recorded, 0 for none
    } cases[] = {
        {"Alt+keypad plus idle: record command", EngineMode::Idle, Key::KeypadPlus, EngineMode::Idle, 'r', 0},
        {"Alt+keypad minus recording: stop command", EngineMode::Recording, Key::KeypadMinus, EngineMode::Recording,
         's', 0},
        {"Alt+keypad plus recorded as programs read it", EngineMode::Recording, Key::KeypadPlus,
         EngineMode::Recording, 0, altKeypadPlus},
        {"the macro on Alt+keypad minus starts", EngineMode::Idle, Key::KeypadMinus, EngineMode::Starting, 0, 0},
    };
    for (const auto& bios : bioses) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(bios.name) + ": " + c.name);
            SetUp();
            pc.setAltKeypadWords(bios.words);
            install({{altKeypadMinus, 0, keyWords("m")}});
            if (c.mode == EngineMode::Recording) openMacro(0, 0x3F, 0);
            engineMode = c.mode;
            pc.tapKey(c.key, {Key::LeftAlt});
            pc.run();
            EXPECT_EQ(engineMode, c.modeAfter);
            EXPECT_EQ(popupRequest, c.command != 0 ? 1 : 0);
            EXPECT_EQ(pendingCommand, c.command);
            EXPECT_EQ(recordCount, c.recorded != 0 ? 1 : 0);
            if (c.recorded != 0) {
                EXPECT_EQ(pc.readWord(storeSegment, static_cast<uint16_t>(recordCursor - 2)), c.recorded);
                EXPECT_EQ(pc.bufferedKeys().size(), 1u) << "a recorded key still reaches the program";
            } else {
                EXPECT_EQ(pc.bufferedKeys(), std::vector<uint16_t>{}) << "the engine's keys leave the buffer";
            }
        }
        // What the BIOS stores for Alt+keypad plus, and that Ctrl+Break's
        // 0000h stays what it is.
        SetUp();
        pc.setAltKeypadWords(bios.words);
        install({});
        engineMode = EngineMode::PlayingBack;
        pc.tapKey(Key::KeypadPlus, {Key::LeftAlt});
        pc.tapKey(Key::Break, {Key::LeftCtrl});
        pc.run();
        EXPECT_EQ(pc.bufferedKeys(), (std::vector<uint16_t>{0x0000})) << bios.name << ": Ctrl+Break empties the buffer";
        SetUp();
        pc.setAltKeypadWords(bios.words);
        pc.tapKey(Key::KeypadPlus, {Key::LeftAlt});
        pc.run();
        EXPECT_EQ(pc.bufferedKeys(), std::vector<uint16_t>{bios.stored}) << bios.name;
    }
}

// Of the three status values tried, only 1 stops the engine from acting on keys. Both 00h and FFh
// mean that no print is running any more.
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
        // The second key shows that the menu key works even with a macro selected: F1 sets the
        // mode to Starting, then Ctrl+Alt+M sets popupRequest and leaves that mode as it is.
        pc.tapKey(Key::M, {Key::LeftCtrl, Key::LeftAlt});
        pc.run();
        EXPECT_EQ(engineMode, c.handled ? EngineMode::Starting : EngineMode::Idle);
        EXPECT_EQ(popupRequest, c.handled ? 1 : 0);
        const std::vector<uint16_t> leftForTheProgram = {f1Key, altM};
        // When the keys are held back from the engine, both words stay in the buffer in the order
        // they were typed.
        EXPECT_EQ(pc.bufferedKeys(), c.handled ? std::vector<uint16_t>() : leftForTheProgram);
    }
}

// Gets the failed status from a real print attempt instead of writing it by hand, then checks that
// a macro and the menu key still respond.
TEST_F(KeyboardInterruptTest, AfterAFailedPrintScreenMacroKeysAndTheMenuKeyStillWork) {
    const uint16_t f2Key = 0x3C00;
    const struct {
        const char* name;
        // The print is started either by the user's own keys or by F2, whose macro consists of a
        // single print-screen event.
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
        // No program is reading keys here, so the ticks alone must carry the print through and
        // bring the engine back to Idle.
        runTicks(3);
        ASSERT_EQ(pc.printScreenCount(), 1);
        ASSERT_EQ(pc.readByte(0x50, 0), 0xFF);
        ASSERT_EQ(engineMode, EngineMode::Idle);

        pc.tapKey(Key::F1);
        // Reading both keys plays the F1 macro to its end, so the menu key that follows is not
        // pressed in the middle of playback.
        EXPECT_EQ(readKeys(2), keyWords("go"));
        pc.tapKey(Key::M, {Key::LeftCtrl, Key::LeftAlt});
        pc.run();
        EXPECT_EQ(popupRequest, 1);
        EXPECT_TRUE(pc.bufferedKeys().empty());
    }
}

// A BIOS that keeps its buffer at 001Eh-003Dh while the words at 0040:0080h
// and 0082h say something else (they name another buffer, or a program was
// caught halfway through moving it): a walk of the ring those words describe
// never meets the BIOS's tail, and with interrupts off the machine would be
// dead. The engine looks at nothing then, and the key goes to the program.
// Each case runs in a child process with an alarm, so that a hang fails.
TEST_F(KeyboardInterruptDeathTest, BufferWordsThatMissTheBiosTailLeaveTheKeyToTheProgram) {
    const struct {
        const char* name;
        uint16_t start, end;  // the words at 0040:0080h and 0082h
        uint16_t emptyAt;     // head and tail before the key
    } cases[] = {
        {"the words name another buffer, the tail wraps below it", 0x0060, 0x0080, 0x003C},
        {"the tail past the words' end", 0x001E, 0x002E, 0x002C},
        {"the tail an odd number of bytes from the words' start", 0x001F, 0x003F, 0x003C},
        {"the end below the start", 0x003E, 0x001E, 0x001E},
        {"the end at the start", 0x001E, 0x001E, 0x001E},
    };
    constexpr unsigned hangSeconds = 5;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        pc.setFixedKeyBuffer(true);
        install({{f1Key, 0, keyWords("go")}});
        EXPECT_EXIT(
            {
                alarm(hangSeconds);
                pc.writeWord(0x40, 0x1A, c.emptyAt);
                pc.writeWord(0x40, 0x1C, c.emptyAt);
                pc.writeWord(0x40, 0x80, c.start);
                pc.writeWord(0x40, 0x82, c.end);
                pc.tapKey(Key::F1);
                pc.run();
                bool unexamined = pc.bufferedKeys() == std::vector<uint16_t>{f1Key} && engineMode == EngineMode::Idle;
                bool handlerLeft = keyboardNesting == 0 && busyCount == 0;
                // The words put right: the next macro key plays.
                pc.writeWord(0x40, 0x80, 0x001E);
                pc.writeWord(0x40, 0x82, 0x003E);
                pc.tapKey(Key::F1);
                pc.run();
                bool playsAgain = engineMode == EngineMode::Starting && pc.bufferedKeys() == std::vector<uint16_t>{f1Key};
                std::fprintf(stderr, "key left to the program: %d, handler left: %d, macro key plays again: %d\n",
                             unexamined, handlerLeft, playsAgain);
                _exit(unexamined && handlerLeft && playsAgain ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "");
    }
}

// The BIOS buffer has 16 slots but holds 15 keys, since a full ring must differ from an empty one.
// F1 is the sixteenth key and never gets in.
TEST_F(KeyboardInterruptTest, KeyDroppedFromAFullBufferIsLeftAlone) {
    install({{f1Key, 0, keyWords("f")}});
    pc.type("abcdefghijklmno");  // 15 keys fill the buffer
    pc.tapKey(Key::F1);
    pc.run();
    EXPECT_EQ(pc.droppedKeyCount(), 1);
    // The newest word in the buffer is still the 'o' typed earlier. The engine must not take it
    // for the key just pressed, so all 15 stay and no macro starts.
    EXPECT_EQ(pc.bufferedKeys(), keyWords("abcdefghijklmno"));
    EXPECT_EQ(engineMode, EngineMode::Idle);
}

}  // namespace
}  // namespace enginetest
