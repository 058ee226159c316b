/*
 * Checks decimal parsing on signs, blanks, stray letters and overflow, and text formatting on
 * padding, signs and a buffer that is too small.
 */
#include <gtest/gtest.h>

#include "common/text.h"
#include "common/text_format.h"

namespace {

TEST(ParseDecimal, ReadsAsAtoiDoes) {
    struct Case {
        const char* text;
        int32_t value;
    };
    // 4294967297 is 2^32 + 1, so only the 1 is left in 32 bits.
    for (Case c : {Case{"42", 42}, Case{"  -7x", -7}, Case{"+3", 3}, Case{"", 0}, Case{"x1", 0},
                   Case{"4294967297", 1}}) {
        EXPECT_EQ(parseDecimal(c.text, textLength(c.text)), c.value) << c.text;
    }
}

TEST(FormatText, FormatsTheConvertersDirectives) {
    char out[64];
    formatText(out, sizeof(out), "Key=[%2x] Scan=[%2x] %s %d %lu%%", 0, 0xF1, "x", -12, 65519ul);
    EXPECT_STREQ(out, "Key=[ 0] Scan=[f1] x -12 65519%");
    // Eight bytes hold seven characters and the closing zero.
    formatText(out, 8, "%s", "longer than eight");
    EXPECT_STREQ(out, "longer ");
}

}  // namespace
