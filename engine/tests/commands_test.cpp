// The Record, Stop and Clear commands as the popup runs them: prompts and
// errors on the top row, the bell, and what each does to the store.
#include <gtest/gtest.h>

#include "engine/commands.h"
#include "engine/macro_store.h"
#include "engine/tests/engine_fixture.h"

namespace enginetest {
namespace {

using CommandsTest = EngineTest;

// Scan code in the high byte, character in the low byte; F5 has no character, so the low byte is
// 00h.
constexpr uint16_t f5Key = 0x3F00;
// Exactly 80 characters (10 + 60 + 10), so this prompt overwrites the whole row.
const std::string recordPrompt =
    std::string(10, ' ') + "Record: Press the key that you want to assign this MACRO to." + std::string(10, ' ');
// 79 characters (12 + 56 + 11): column 79 keeps what stood there before. After recordPrompt that
// is a blank, hence the added " " in the expected row.
const std::string keyUsedError =
    std::string(12, ' ') + "ERROR: That key has already been used to define a MACRO." + std::string(11, ' ');
// Also 79 characters (14 + 50 + 15). Drawn over a row of '#', it leaves the last '#' standing,
// which the Clear cases expect.
const std::string clearPrompt =
    std::string(14, ' ') + "Clear: Press the MACRO key that you want to clear." + std::string(15, ' ');
// 80 characters (14 + 52 + 14), so no '#' is left after this error.
const std::string keyUnusedError =
    std::string(14, ' ') + "ERROR: That key has not been used to define a MACRO." + std::string(14, ' ');

struct RecordCase {
    const char* name;
    EngineMode mode;
    // Size given to install. With 7 + 13, only 13 bytes lie behind altMacro, and Record must
    // refuse before it draws its prompt.
    uint16_t storeSize;
    Press press;            // the key pressed at the prompt
    // 1 when the engine was busy or a recording began, 0 when Record was refused, cancelled or
    // ended in an error.
    uint16_t result;
    EngineMode modeAfter;
    std::string topRow;     // empty: row 0 untouched
    int bells;
    uint16_t openedKey;     // header of the macro opened, 0 for none
    uint8_t openedMask;
};

TEST_F(CommandsTest, RecordAsksForAFreeKeyAndOpensAMacroOnIt) {
    const Macro altMacro = {altX, AltBit, keyWords("x")};  // 7 bytes: the new header goes at 7
    using M = EngineMode;
    const RecordCase cases[] = {
        {"busy: nothing happens", M::PlayingBack, 528, {Key::F5, {}}, 1, M::PlayingBack, "", 0, 0, 0},
        {"store full: refused", M::Idle, 7 + 13, {Key::F5, {}}, 0, M::Idle, "", 0, 0, 0},
        {"Esc cancels", M::Idle, 528, {Key::Esc, {}}, 0, M::Idle, recordPrompt, 0, 0, 0},
        {"key of a macro with fewer shift keys", M::Idle, 528, {Key::X, {Key::LeftCtrl, Key::LeftAlt}}, 0, M::Idle,
         keyUsedError + " ", 1, 0, 0},
        {"a free key", M::Idle, 528, {Key::F5, {}}, 1, M::Recording, recordPrompt, 0, f5Key, 0},
        {"a free key with Alt held", M::Idle, 528, {Key::F5, {Key::LeftAlt}}, 1, M::Recording, recordPrompt, 0,
         0x6C00, AltBit},
        {"the record hot key itself", M::Idle, 528, {Key::Equals, {Key::LeftAlt}}, 1, M::Recording, recordPrompt, 0,
         0x8300, AltBit},
    };
    for (const RecordCase& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one test body, so the machine and the engine state are reset by hand for
        // each; otherwise a recording begun by one case would carry over into the next.
        SetUp();
        install({altMacro}, c.storeSize);
        engineMode = c.mode;
        // The '#' fill makes each cell that the command writes, or leaves alone, visible in the
        // comparison of row 0.
        pc.writeScreenText(0, 0, std::string(80, '#'));
        // The keys are tapped before the command starts and wait in the keyboard buffer, because
        // nothing else can press them while the prompt is waiting.
        pc.tapKey(c.press.key, c.press.held);
        pc.tapKey(Key::Space);  // goes on after an error
        uint16_t result = 0;
        int bells = bellsRungBy([&] {
            popupActive = 1;  // so the keyboard hooks pass the prompt's keys on
            result = recordCommand();
            popupActive = 0;
        });
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(engineMode, c.modeAfter);
        EXPECT_EQ(pc.screenRow(0), c.topRow.empty() ? std::string(80, '#') : c.topRow);
        EXPECT_EQ(bells, c.bells);
        if (c.openedKey != 0) {
            // The header at 7 holds scan code, character, shift mask and a two-byte count. F5 with
            // Alt, key 6C00h, gives 6Ch at 7, 00h at 8 and AltBit at 9.
            EXPECT_EQ(pc.readByte(storeSegment, 7), c.openedKey >> 8);
            EXPECT_EQ(pc.readByte(storeSegment, 8), c.openedKey & 0xFF);
            EXPECT_EQ(pc.readByte(storeSegment, 9), c.openedMask);
            // The first event goes behind the 5-byte header: 7 + 5 = 12.
            EXPECT_EQ(recordCursor, 12);
            EXPECT_EQ(recordCount, 0);
            closeMacro();  // empty: dropped again
        }
        EXPECT_EQ(storedMacros(), std::vector<Macro>{altMacro});
    }
}

TEST_F(CommandsTest, StopClosesARecordingEvenWhenPausedAndEndsAnyPlayback) {
    const struct {
        const char* name;
        EngineMode mode;
        // The mode that Paused interrupted. It alone tells a paused recording, which must be
        // closed, from a paused playback, which has no open macro.
        EngineMode paused;
        bool closes;
    } cases[] = {
        {"recording", EngineMode::Recording, EngineMode::Idle, true},
        {"paused recording", EngineMode::Paused, EngineMode::Recording, true},
        {"playing back", EngineMode::PlayingBack, EngineMode::Idle, false},
        {"paused playback", EngineMode::Paused, EngineMode::Delaying, false},
        {"waiting for a key", EngineMode::WaitingForKey, EngineMode::Idle, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        install({{altX, AltBit, keyWords("x")}});
        // One event is recorded because closing an empty macro drops it, and the store would then
        // hold one macro instead of two. 25h is the scan code of k.
        if (c.closes) {
            openMacro(0, 0x3F, 0);
            appendEvent('k', 0x25);
        }
        engineMode = c.mode;
        pausedMode = c.paused;
        stopCommand();
        EXPECT_EQ(engineMode, EngineMode::Idle);
        // Two macros when the recording was closed and kept, else just the one installed.
        EXPECT_EQ(storedMacros().size(), c.closes ? 2u : 1u);
    }
}

TEST_F(CommandsTest, ClearRemovesTheMacroOnTheKeyPressedOrReportsThatThereIsNone) {
    // With a macro on Esc, a prompt that took Esc as cancel would leave this macro in the store
    // and fail the case.
    const Macro onEscape = {escapeKey, 0, keyWords("e")};
    const Macro onF5 = {f5Key, 0, keyWords("5")};
    const struct {
        const char* name;
        EngineMode mode;
        Key key;
        uint16_t result;
        std::string topRow;
        int bells;
        std::vector<Macro> left;
    } cases[] = {
        {"busy: nothing happens", EngineMode::Delaying, Key::F5, 1, std::string(80, '#'), 0, {onEscape, onF5}},
        {"Esc is a key like any other", EngineMode::Idle, Key::Esc, 1, clearPrompt + "#", 0, {onF5}},
        {"F5", EngineMode::Idle, Key::F5, 1, clearPrompt + "#", 0, {onEscape}},
        {"a key without a macro", EngineMode::Idle, Key::F6, 0, keyUnusedError, 1, {onEscape, onF5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        install({onEscape, onF5});
        engineMode = c.mode;
        pc.writeScreenText(0, 0, std::string(80, '#'));
        pc.tapKey(c.key);
        // Ends the error message in the case of a key without a macro.
        pc.tapKey(Key::Space);
        uint16_t result = 0;
        int bells = bellsRungBy([&] {
            popupActive = 1;
            result = clearCommand();
            popupActive = 0;
        });
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(pc.screenRow(0), c.topRow);
        EXPECT_EQ(bells, c.bells);
        EXPECT_EQ(storedMacros(), c.left);
        // Clear leaves the mode as it found it, both when idle and when it does nothing because
        // the engine is busy.
        EXPECT_EQ(engineMode, c.mode);
    }
}

// Ctrl+Break gives key 0000h, the terminator's own key. Whatever the
// terminator's last three bytes hold (an old record's mask and count), the
// prompts go back to the menu and the store, and what lies behind it, stay.
TEST_F(CommandsTest, CtrlBreakAtTheRecordAndClearPromptsCancelsAndLeavesTheStore) {
    const Macro onF5 = {f5Key, 0, keyWords("5")};
    // The one macro takes 5 header bytes and one 2-byte event, so the terminator's two zero bytes
    // stand at 7 and 8.
    constexpr uint16_t terminatorAt = 7;
    constexpr uint16_t behindStore = 0x0400;  // past the 528-byte store's block
    const struct {
        const char* name;
        // A function pointer, so that Record and Clear go through the same checks.
        uint16_t (*command)();
        // Taken as a macro header, the tail 00h, 34h, 12h would mean mask 0 and 1234h = 4660
        // events, or 9320 bytes, far more than the store holds.
        uint8_t terminatorTail[3];  // bytes 2 to 4: mask, count low, count high
        std::initializer_list<Key> held;
    } cases[] = {
        {"record, mask held", recordCommand, {0x00, 0x00, 0x00}, {}},
        {"record, mask not held", recordCommand, {0x08, 0x00, 0x00}, {}},
        {"clear, mask 0 and a count", clearCommand, {0x00, 0x34, 0x12}, {}},
        {"clear, Ctrl held", clearCommand, {0x04, 0x00, 0x01}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        install({onF5});
        // Written after install, at offsets 9 to 11, because writeStore sets just the two zero
        // bytes of the terminator.
        for (uint16_t i = 0; i < 3; ++i) pc.writeByte(storeSegment, terminatorAt + 2 + i, c.terminatorTail[i]);
        for (uint16_t i = 0; i < 16; ++i) pc.writeByte(storeSegment, behindStore + i, 0xA5);
        // Taken after the tail is written, so the comparison below covers those three bytes too.
        const std::vector<uint8_t> before = storeBytes(storeSize);
        pc.tapKey(Key::Break, {Key::LeftCtrl});
        pc.tapKey(Key::Space);  // would end an error message
        // Starts at 1 so that the 0 expected below must come from the command.
        uint16_t result = 1;
        int bells = bellsRungBy([&] {
            popupActive = 1;
            result = c.command();
            popupActive = 0;
        });
        EXPECT_EQ(result, 0);
        EXPECT_EQ(engineMode, EngineMode::Idle);
        // No bell: the key must be treated as a cancel, not reported as a used or unused key.
        EXPECT_EQ(bells, 0);
        EXPECT_EQ(storeBytes(storeSize), before);
        for (uint16_t i = 0; i < 16; ++i) EXPECT_EQ(pc.readByte(storeSegment, behindStore + i), 0xA5) << i;
    }
}

// The other tests call the commands directly and so see what is left on row 0. This one goes
// through inPopup, which saves the row before the command and puts it back afterwards.
TEST_F(CommandsTest, PromptsDrawInThePopupAndTheTopRowComesBack) {
    install({});
    pc.writeScreenText(0, 0, "C:\\>dir", 0x07);
    pc.tapKey(Key::Esc);
    EXPECT_EQ(inPopup(recordCommand), 0);
    EXPECT_EQ(pc.screenText(0, 0, 7), "C:\\>dir");
    EXPECT_TRUE(pc.bufferedKeys().empty()) << "the prompt took its key";
}

}  // namespace
}  // namespace enginetest
