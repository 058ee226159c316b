// The file-name prompt of Load and Save: its row cell by cell, and the
// editing keys.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "engine/parameter_block.h"
#include "engine/prompt_line.h"
#include "engine/tests/popup_fixture.h"

namespace enginetest {
namespace {

using PromptLineTest = PopupTest;

// The byte 0x02 starts a blank run and the byte after it is the count. " Load: " takes 7 cells and
// 0x48 gives 72 blanks, so the line covers 79 cells and stops short of column 79.
const char loadLine[] = " Load: \x02\x48";

TEST_F(PromptLineTest, OpensWithTheNameAlreadyInTheBufferAndTheFieldCentred) {
    snapshotTicksInPopup();
    install({});
    char buffer[69] = "macros.kvn";
    // The keys are scripted before the prompt opens. One tick has to pass ahead of Enter, or there
    // would be no snapshot of the row while the prompt is still up.
    pc.wait(1);
    pc.type("\r");
    inPopup([&] {
        promptLine(loadLine, "File", 64, buffer);
        return 1;
    });
    EXPECT_STREQ(buffer, "macros.kvn");
    Row expected = normalRow(" Load:  File? ");
    // The field is one cell longer than the 64 characters it accepts, to leave room for the cursor
    // mark: 10 of name, 1 mark and 54 of fill make 65 cells, columns 14 to 78.
    place(expected, 14, "macros.kvn" + std::string(1, '\xB2') + std::string(54, '\xB0'),
          parameterBlock.inverseAttribute);
    expected[79] = Cell{' ', 0x07};  // the prompt's 79 cells leave the last one as it was
    EXPECT_EQ(lastSnapshot(), expected);
}

TEST_F(PromptLineTest, EditingKeys) {
    const std::string sixtyFour(64, 'n');
    struct Case {
        const char* name;
        const char* initial;
        std::vector<std::function<void(host::SimulatedPc&)>> keys;
        std::string answer;
    };
    // Both helpers capture by value because the actions run later, in the case loop, when the
    // argument given here no longer exists.
    auto typed = [](const std::string& text) { return [text](host::SimulatedPc& pc) { pc.type(text); }; };
    auto tap = [](Key key) { return [key](host::SimulatedPc& pc) { pc.tapKey(key); }; };
    // Left deletes instead of moving: "abc" with two Lefts leaves "a", and x makes it "ax". The
    // last case splits its literals because \x01b would be read as the single escape 0x1B, which
    // is Esc.
    const Case cases[] = {
        {"typing after the offered name", "ab", {typed("c.kvn\r")}, "abc.kvn"},
        {"64 characters fill the field, a 65th is ignored", "", {typed(sixtyFour + "x\r")}, sixtyFour},
        {"Backspace takes back the last character", "", {typed("abc\b\r")}, "ab"},
        {"Left arrow does too", "abc", {tap(Key::Left), tap(Key::Left), typed("x\r")}, "ax"},
        {"keypad Left without Num Lock as well", "abc", {tap(Key::Keypad4), typed("\r")}, "ab"},
        {"Backspace at the start does nothing", "", {typed("\b\bq\r")}, "q"},
        {"other extended keys do nothing", "a", {tap(Key::F1), tap(Key::Right), typed("\r")}, "a"},
        {"Esc empties the field and editing goes on", "old.kvn", {typed("\x1bnew\r")}, "new"},
        {"a second Esc cancels", "old.kvn", {typed("\x1b\x1b")}, ""},
        {"Enter on an empty field cancels", "", {typed("\r")}, ""},
        {"control characters stay in the name", "", {typed("a\x01" "b\r")}, "a\x01" "b"},
    };
    for (bool extended : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (extended ? ", extended reads" : ""));
            SetUp();
            parameterBlock.extendedKeyboard = extended ? 1 : 0;
            install({});
            char buffer[69] = {};
            std::strcpy(buffer, c.initial);
            for (const auto& key : c.keys) key(pc);
            inPopup([&] {
                promptLine(loadLine, "File", 64, buffer);
                return 1;
            });
            EXPECT_EQ(std::string(buffer), c.answer);
            // Lets scripted keys that are still outstanding arrive, so that one the prompt did not
            // read would show up in the keyboard buffer.
            pc.run();
            EXPECT_TRUE(pc.bufferedKeys().empty());  // every key was read
        }
    }
}

TEST_F(PromptLineTest, ANameLongerThanTheFieldIsOfferedCutToIt) {
    install({});
    // Exactly large enough for the name below: 64 characters, 4 of extension and the terminator
    // make 69.
    char buffer[69];
    std::string name = std::string(64, 'n') + ".kvn";
    std::strcpy(buffer, name.c_str());
    pc.type("\r");
    inPopup([&] {
        promptLine(loadLine, "File", 64, buffer);
        return 1;
    });
    EXPECT_EQ(std::string(buffer), std::string(64, 'n'));
}

TEST_F(PromptLineTest, ABlankRunTypedIntoTheFieldStaysOnTheTopRow) {
    snapshotTicksInPopup();
    install({});
    // Marks row 1 so that a spill shows. Unchecked, 178 blanks from column 14 would run to cell
    // 192, across all of row 1 (cells 80 to 159) and into row 2.
    pc.writeScreenText(1, 0, std::string(80, '#'), 0x07);
    char buffer[69] = {};
    pc.type("\x02");  // its count byte is the cursor mark: 178 blanks
    pc.wait(1);
    pc.type("\r");
    inPopup([&] {
        promptLine(loadLine, "File", 64, buffer);
        return 1;
    });
    EXPECT_EQ(pc.screenRow(1), std::string(80, '#'));
    // The run is cut at the row's end but does reach it, so column 79 is inverse here, unlike in
    // the tests where the field ends at column 78.
    EXPECT_EQ(lastSnapshot()[79], (Cell{' ', parameterBlock.inverseAttribute}));
}

// The field is drawn as the inverse attribute's toggle and then the name:
// a Ctrl+A typed first is a character of the name, not a second toggle.
TEST_F(PromptLineTest, AToggleTypedFirstShowsAsACharacterInTheInverseField) {
    snapshotTicksInPopup();
    install({});
    char buffer[69] = {};
    pc.type("\x01" "a");
    pc.wait(1);
    pc.type("\r");
    inPopup([&] {
        promptLine(loadLine, "File", 64, buffer);
        return 1;
    });
    EXPECT_STREQ(buffer, "\x01" "a");
    Row expected = normalRow(" Load:  File? ");
    // The typed 0x01 takes a cell of its own: 2 characters, the cursor mark and 62 of fill again
    // make the 65 cells of the field.
    place(expected, 14, "\x01" "a" + std::string(1, '\xB2') + std::string(62, '\xB0'), parameterBlock.inverseAttribute);
    expected[79] = Cell{' ', 0x07};
    EXPECT_EQ(lastSnapshot(), expected);
}

}  // namespace
}  // namespace enginetest
