// The "/?" texts of all five programs: each fits one DOS screen, so that
// the whole text and the prompt below it can be read without scrolling.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "config/configurator_help.h"
#include "convert/converter_help.h"
#include "resident/launcher_help.h"

namespace {

TEST(HelpTexts, FitEightyColumnsAndOneScreenWithThePrompt) {
    const struct {
        const char* program;
        const char* text;
    } texts[] = {{"kvnres", residentHelp},
                 {"kvnrun", runnerHelp},
                 {"kvn2txt", kvn2txtHelp},
                 {"txt2kvn", txt2kvnHelp},
                 {"kvncfg", configuratorHelp}};
    for (const auto& help : texts) {
        SCOPED_TRACE(help.program);
        std::string text = help.text;
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(text.back(), '\n');
        // The command line that asked for it scrolls off; the prompt comes
        // below: 23 lines of text are left on a 25-row screen.
        std::istringstream lines(text);
        std::string line;
        int count = 0;
        while (std::getline(lines, line)) {
            ++count;
            // 79 at most: a character in column 80 makes some DOS consoles
            // wrap and leave an empty line.
            EXPECT_LE(line.size(), 79u) << line;
            for (char c : line) EXPECT_TRUE(c >= 0x20 && c < 0x7F) << line;
        }
        EXPECT_LE(count, 23);
        EXPECT_NE(text.find("Usage:  " + std::string(help.program)), std::string::npos);
        EXPECT_NE(text.find("/?"), std::string::npos);
    }
}

}  // namespace
