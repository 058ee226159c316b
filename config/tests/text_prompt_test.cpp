// The input screen: label and field columns, the fill characters and the
// insertion mark, and the editing keys.
#include <gtest/gtest.h>

#include <string>

#include "config/own_block.h"
#include "config/questions.h"
#include "config/settings_questions.h"
#include "config/tests/config_fixture.h"
#include "config/text_prompt.h"
#include "config/video_state.h"

namespace configtest {
namespace {

class TextPromptTest : public ConfigTest {
protected:
    void SetUp() override {
        ConfigTest::SetUp();
        ownBlock = parameterBlock;
        saveVideoState();
        locateVideoMemory();
        selectTextMode();
        setDirectVideoFromBlock();
    }
    std::string prompt(const std::string& start) {
        char answer[4] = {};
        start.copy(answer, 2);
        promptForText(checkCharactersQuestion, checkCharactersLabel, 2, answer);
        return answer;
    }
};

TEST_F(TextPromptTest, LabelFieldFillAndMarkStandOnRowFive) {
    enter();
    EXPECT_EQ(prompt("10"), "10");
    escape();
    escape();
    EXPECT_EQ(prompt("5"), "");

    // "Check Characters (2-80)? " at column 26, the field at 51; a full
    // field has its mark on the blank behind it.
    const Screen& full = screenAtKey(0);
    EXPECT_EQ(full.text(5, 26, 25), "Check Characters (2-80)? ");
    EXPECT_EQ(full.text(5, 51, 3), "10 ");
    EXPECT_EQ(full.marks(5, 0, 80, shippedNormal, shippedInverse),
              std::string(53, 'n') + "-" + std::string(26, 'n'));
    EXPECT_EQ(full.question(), "How many characters do you want checked for Macro Completion?");
    EXPECT_EQ(trimmed(full.row(24)), "Type in your response, then press Enter.");
    for (int row : {1, 3, 4, 6, 23}) EXPECT_EQ(full.row(row), std::string(80, ' ')) << row;

    // "5": the filler on the free place, which carries the mark.
    const Screen& partial = screenAtKey(1);
    EXPECT_EQ(partial.text(5, 51, 3), std::string("5") + filler + " ");
    EXPECT_NE(partial.attribute(5, 52), shippedNormal);
    EXPECT_EQ(partial.attribute(5, 53), shippedNormal);
    // After the first Esc the field is empty and the mark at its start.
    const Screen& emptied = screenAtKey(2);
    EXPECT_EQ(emptied.text(5, 51, 3), std::string(2, filler) + " ");
    EXPECT_NE(emptied.attribute(5, 51), shippedNormal);
}

TEST_F(TextPromptTest, EditingKeys) {
    const struct {
        const char* start;
        const char* typed;  // "\b" Backspace, "\x1b" Esc, "<" Left arrow, "\r" Enter
        const char* answer;
    } cases[] = {
        {"10", "\r", "10"},
        {"10", "\b\r", "1"},
        {"10", "\x1b\x1b", ""},
        {"", "\r", ""},
        {"10", "<<7\r", "7"},
        {"", "123\r", "12"},        // no more than the maximum length
        {"10", "\x1b" "4\r", "4"},  // Esc on a full field empties it
        {"", "\b\b9\r", "9"},       // Backspace at the start does nothing
        {"1", "\x01" "2\r", "12"},  // a control character is not taken
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " + " + c.typed);
        for (const char* at = c.typed; *at != 0; ++at) {
            if (*at == '<') pc.tapKey(Key::Left);
            else if (*at == '\x01') pc.tapKey(Key::A, {Key::LeftCtrl});
            else pc.type(std::string(1, *at));
        }
        EXPECT_EQ(prompt(c.start), c.answer);
    }
}

}  // namespace
}  // namespace configtest
