/*
 * Checks the key name table itself, then the two lookups over it: from a code word to a name, and
 * from a token to its codes. A code word holds the scan code in its high byte and the character in
 * its low byte, and the tests split or join it there. The table tests pin the row order and the
 * end row of two zeros and an empty name; the lookup tests run listed cases, among them codes and
 * tokens that are in no row.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "common/key_names.h"
#include "common/text.h"

namespace {

TEST(KeyNameTable, HasItsRowsAndEndRowInOrder) {
    EXPECT_EQ(std::string(KeyNameTable[0].name), "<Esc>");
    EXPECT_EQ(std::string(KeyNameTable[keyNameRowCount - 1].name), "<Right Shift>");
    const KeyNameRow& end = KeyNameTable[keyNameRowCount];
    EXPECT_EQ(end.scanCode, 0);
    EXPECT_EQ(end.character, 0);
    EXPECT_STREQ(end.name, "");
    uint32_t longest = 0;
    for (uint16_t i = 0; i < keyNameRowCount; ++i) {
        EXPECT_NE(KeyNameTable[i].name[0], '\0') << "row " << i;
        // Two zero codes mark the end row, so a named row holding them would look like the end of
        // the table to a walk.
        EXPECT_FALSE(KeyNameTable[i].scanCode == 0 && KeyNameTable[i].character == 0) << "row " << i;
        longest = std::max(longest, textLength(KeyNameTable[i].name));
    }
    // Equality, not a bound: the constant must follow when the longest name gets shorter as well
    // as when it gets longer.
    EXPECT_EQ(longest, longestKeyName);
}

TEST(KeyNameTable, NamesEveryPrintableCharacterOnceBeforeScanCodeZero) {
    std::set<char> seen;
    for (uint16_t i = 0; i < keyNameRowCount; ++i) {
        const KeyNameRow& row = KeyNameTable[i];
        // One-character rows from here on, such as the tab's 0x0009, carry no scan code and stay
        // out of the count.
        if (row.scanCode == 0) break;  // the scan-code-0 section follows sections 1 and 2
        if (textLength(row.name) != 1) continue;
        EXPECT_TRUE(seen.insert(row.name[0]).second) << "twice: " << row.name;
        EXPECT_EQ(row.character, static_cast<uint8_t>(row.name[0]));
    }
    // The printable characters run from 0x20 to 0x7E: 0x7E - 0x20 + 1 = 95.
    EXPECT_EQ(seen.size(), 95u);
}

struct NameCase {
    uint16_t code;
    const char* name;  // nullptr: no row
};

void PrintTo(const NameCase& c, std::ostream* out) { *out << std::hex << c.code; }

class LookupKeyName : public testing::TestWithParam<NameCase> {};

TEST_P(LookupKeyName, FindsTheFirstRow) {
    const NameCase& c = GetParam();
    const char* name = lookupKeyName(c.code & 0xFF, c.code >> 8);
    if (c.name == nullptr) {
        EXPECT_EQ(name, nullptr);
    } else {
        ASSERT_NE(name, nullptr);
        EXPECT_STREQ(name, c.name);
    }
}

// Code 0x0000 matches the end row and yields its empty name, while 0xF100 is in no row and yields
// nullptr.
INSTANTIATE_TEST_SUITE_P(Codes, LookupKeyName,
                         testing::Values(NameCase{0x3920, " "}, NameCase{0x011B, "<Esc>"},
                                         NameCase{0xBE00, "Ctrl Phone"}, NameCase{0xA400, "<Alt / NumPad>"},
                                         NameCase{0x00FF, "\xFF"}, NameCase{0x0000, ""}, NameCase{0x2C00, "<Alt z>"},
                                         NameCase{0xF100, nullptr}, NameCase{0x47E0, "<Gray Home>"},
                                         NameCase{0x5700, "<Shift F4>"}, NameCase{0xFE00, "<Pause>"},
                                         NameCase{0x0009, "\t"}, NameCase{0xA800, "Filer"}));

struct CodeCase {
    const char* token;
    NameComparison comparison;
    // An int, so that -1 lies outside the 16-bit code words.
    int code;  // -1: no row
};

void PrintTo(const CodeCase& c, std::ostream* out) { *out << c.token; }

class LookupKeyCode : public testing::TestWithParam<CodeCase> {};

TEST_P(LookupKeyCode, FindsTheCodes) {
    const CodeCase& c = GetParam();
    uint8_t scanCode = 0, character = 0;
    bool found = lookupKeyCode(c.token, static_cast<uint16_t>(textLength(c.token)), c.comparison, scanCode, character);
    if (c.code < 0) {
        EXPECT_FALSE(found);
    } else {
        ASSERT_TRUE(found);
        EXPECT_EQ((scanCode << 8) | character, c.code);
    }
}

// The tab character and <Tab> are different tokens with different codes, 0x0009 and 0x0F09. The
// empty token finds nothing, although the end row's name is empty too.
INSTANTIATE_TEST_SUITE_P(
    Tokens, LookupKeyCode,
    testing::Values(CodeCase{"<Enter>", NameComparison::IgnoringCase, 0x1C0D},
                    CodeCase{"<eNTER>", NameComparison::IgnoringCase, 0x1C0D},
                    CodeCase{"a", NameComparison::Exact, 0x1E61}, CodeCase{"A", NameComparison::Exact, 0x1E41},
                    CodeCase{"\t", NameComparison::Exact, 0x0009},
                    CodeCase{"<Tab>", NameComparison::IgnoringCase, 0x0F09},
                    CodeCase{"\x80", NameComparison::Exact, 0x0080},
                    CodeCase{"<Pause Until>", NameComparison::IgnoringCase, 0xFE00},
                    CodeCase{"<alt>", NameComparison::IgnoringCase, 0xFC08},
                    CodeCase{"<Bogus>", NameComparison::IgnoringCase, -1},
                    CodeCase{"", NameComparison::Exact, -1}));

// The length 1 is given by hand: measured up to the zero byte it would be 0, and the empty token
// would be tested instead.
TEST(LookupKeyCodeBytes, AZeroByteTokenIsNoKey) {
    uint8_t scanCode, character;
    EXPECT_FALSE(lookupKeyCode("\0", 1, NameComparison::Exact, scanCode, character));
}

}  // namespace
