// The list screen: its rows, the highlighted choice and its help, the key
// help line, moving without wrapping, Esc, and a value no item stands for.
#include <gtest/gtest.h>

#include <string>

#include "config/choice_list.h"
#include "config/own_block.h"
#include "config/questions.h"
#include "config/settings_questions.h"
#include "config/tests/config_fixture.h"
#include "config/video_state.h"

namespace configtest {
namespace {

class ChoiceListTest : public ConfigTest {
protected:
    void SetUp() override {
        ConfigTest::SetUp();
        ownBlock = parameterBlock;
        saveVideoState();
        locateVideoMemory();
        selectTextMode();
        setDirectVideoFromBlock();
    }
    std::string marks(const Screen& screen, int row) const {
        return screen.marks(row, 0, 80, shippedNormal, shippedInverse);
    }
    static std::string centred(const std::string& text) {
        const size_t column = (80 - text.size()) / 2;
        return std::string(column, ' ') + text + std::string(80 - column - text.size(), ' ');
    }
};

const std::string colours[16] = {"Black",     "Blue",       "Green",       "Cyan",       "Red",       "Magenta",
                                 "Brown",     "Light Gray", "Dark Gray",   "Light Blue", "Light Green",
                                 "Light Cyan", "Light Red", "Light Magenta", "Yellow",   "White"};

TEST_F(ChoiceListTest, SixteenColoursFillRowsFiveToTwentyWithHelpAndKeyHelpBelow) {
    enter();
    EXPECT_EQ(chooseFromList(foregroundChoices, 7, normalForegroundQuestion), 7);
    const Screen& screen = screenAtKey(0);

    EXPECT_EQ(screen.row(0).substr(0, 27), " Keyvane Configuration v1.1");
    EXPECT_EQ(marks(screen, 0), std::string(80, 'i'));
    for (int row : {1, 3, 4, 21, 22, 23}) {
        EXPECT_EQ(screen.row(row), std::string(80, ' ')) << row;
        EXPECT_EQ(marks(screen, row), std::string(80, 'n')) << row;
    }
    // Three inverse blanks on each side of the question proper.
    const std::string question = "    Choose a FOREGROUND color for NORMAL text.    ";
    EXPECT_EQ(screen.row(2), centred(question));
    const size_t at = screen.row(2).find(question);
    EXPECT_EQ(marks(screen, 2).substr(at, question.size()),
              "iii" + std::string(question.size() - 6, 'n') + "iii");
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(screen.row(5 + i), centred(colours[i])) << i;
        const std::string expected = std::string(80, 'n');
        const size_t column = (80 - colours[i].size()) / 2;
        std::string highlighted = expected;
        highlighted.replace(column, colours[i].size(), colours[i].size(), 'i');
        EXPECT_EQ(marks(screen, 5 + i), i == 7 ? highlighted : expected) << i;
    }
    // Key help: Use <-/-> to make selection, then press Enter.
    const std::string help = "Use \x1B/\x1A to make selection, then press Enter.";
    EXPECT_EQ(screen.row(24), centred(help));
    const size_t helpAt = screen.row(24).find(help);
    EXPECT_EQ(marks(screen, 24).substr(helpAt, help.size()),
              "nnnninin" + std::string(30, 'n') + "iiiiin");
}

TEST_F(ChoiceListTest, ArrowsMoveTheHighlightAndTheHelpWithoutWrapping) {
    // KvnRes selected; Up at the top stays, Down twice reaches Both, Down
    // at the bottom stays, Left goes back, Right forward, Enter takes it.
    up();
    down(2);
    pc.tapKey(Key::Down);
    pc.tapKey(Key::Left);
    pc.tapKey(Key::Right);
    enter();
    EXPECT_EQ(chooseFromList(versionChoices, KvnRes, versionQuestion), Both);
    const int expected[] = {0, 0, 1, 2, 2, 1, 2};  // highlighted item when each key was taken
    const char* help[] = {"Configure resident version of Keyvane.", "Configure load and run version of Keyvane.",
                          "Configure both versions of Keyvane."};
    const std::string names[] = {"KvnRes", "KvnRun", "Both"};
    for (size_t key = 0; key < 7; ++key) {
        const Screen& screen = screenAtKey(key);
        for (int item = 0; item < 3; ++item) {
            const size_t column = (80 - names[item].size()) / 2;
            EXPECT_EQ(screen.attribute(5 + item, static_cast<int>(column)),
                      item == expected[key] ? shippedInverse : shippedNormal)
                << "key " << key << " item " << item;
        }
        EXPECT_EQ(screen.row(10), centred(help[expected[key]])) << "key " << key;
    }
}

TEST_F(ChoiceListTest, EscReturnsMinusOneWhateverTheSelection) {
    down();
    escape();
    EXPECT_EQ(chooseFromList(versionChoices, KvnRes, versionQuestion), choiceCancelled);
    escape();
    EXPECT_EQ(chooseFromList(extendedKeyboardChoices, 1, extendedKeyboardQuestion), choiceCancelled);
}

TEST_F(ChoiceListTest, AValueNoItemStandsForStartsWithNothingHighlighted) {
    // A video method of 2 found in a file: Enter at once keeps it.
    enter();
    EXPECT_EQ(chooseFromList(videoChoices, 2, videoQuestion), 2);
    const Screen& first = screenAtKey(0);
    EXPECT_EQ(first.marks(5, 0, 80, shippedNormal, shippedInverse), std::string(80, 'n'));
    EXPECT_EQ(first.marks(6, 0, 80, shippedNormal, shippedInverse), std::string(80, 'n'));
    EXPECT_EQ(first.row(9), std::string(80, ' ')) << "no help for a value without an item";

    // Down has nowhere to go; Up goes to the last item.
    screens.clear();
    down();
    up();
    enter();
    EXPECT_EQ(chooseFromList(videoChoices, 200, videoQuestion), 1);
    const Screen& last = screenAtKey(2);
    EXPECT_EQ(last.attribute(6, (80 - 11) / 2), shippedInverse);
    EXPECT_EQ(last.row(9), centred("Screen updates will be slower, but without snow."));
}

}  // namespace
}  // namespace configtest
