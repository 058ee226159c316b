// "<Program:NAME>" in both converters: what txt2kvn stores, where it may
// stand, and how kvn2txt lists it, plain and lossless.
#include <gtest/gtest.h>

#include "converter_run.h"

namespace {

const uint16_t keyA = 0x1E61, keyD = 0x2064, f5 = 0x3F;
// "EDIT" and "COMMAND" as stored: upper case, two characters to a word.
const std::vector<uint16_t> edit = {0xF104, 0x4445, 0x5449};
const std::vector<uint16_t> command = {0xF107, 0x4F43, 0x4D4D, 0x4E41, 0x0044};

std::vector<uint16_t> operator+(std::vector<uint16_t> first, const std::vector<uint16_t>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

struct CompileCase {
    const char* body;
    std::vector<uint16_t> words;
};

TEST(ProgramEventCompile, StoresUpperCaseNamesInFrontOfTheMacro) {
    const CompileCase cases[] = {
        {"<Program:EDIT>a", edit + std::vector<uint16_t>{keyA}},
        {"<program:edit>a", edit + std::vector<uint16_t>{keyA}},  // keyword and name in any case
        {"<PROGRAM:Edit>\n<Program:command>a", edit + command + std::vector<uint16_t>{keyA}},
        {"<Program:Q>", {0xF101, 0x0051}},  // an odd name ends with a zero byte
        {"<Program:ABCDEFGH>", {0xF108, 0x4241, 0x4443, 0x4645, 0x4847}},
        {"<Program:4DOS>", {0xF104, 0x4434, 0x534F}},
        {"<Program:EDIT>aaaa", edit + std::vector<uint16_t>{0xFB04, keyA}},  // runs pack behind it
        {"<Program:EDIT><Delay:3>", edit + std::vector<uint16_t>{0xFF03}},
    };
    for (const CompileCase& c : cases) {
        ScratchFolder folder;
        folder.write("m.txt", std::string("Macro:<F5>\n") + c.body + "\nEndmacro\n");
        ProgramRun run = folder.txt2kvn({"m"});
        ASSERT_EQ(run.exitCode, 0) << c.body << run.output;
        EXPECT_EQ(run.output.find("Warning"), std::string::npos) << run.output;
        EXPECT_EQ(firstMacroWords(folder.read("m.kvn")), c.words) << c.body;
    }
}

struct ErrorCase {
    const char* text;
    unsigned lineNumber;
    const char* line;
    unsigned caret;
};

TEST(ProgramEventCompile, RefusesItBehindOtherEventsAndLongOrBrokenNames) {
    const ErrorCase cases[] = {
        {"Macro:<F5>\na<Program:EDIT>\n", 2, "a<Program:EDIT>", 1},
        {"Macro:<F5>\n<Alt><Program:EDIT>\n", 2, "<Alt><Program:EDIT>", 5},
        {"Macro:<F5>\n<Key:1E61><Program:EDIT>\n", 2, "<Key:1E61><Program:EDIT>", 10},
        {"Macro:<F5>\n<Delay:2>\n<Program:EDIT>\n", 3, "<Program:EDIT>", 0},  // line ends change nothing
        {"Macro:<F5>\n<Program:EDIT><Program:ABCDEFGHI>\n", 2, "<Program:EDIT><Program:ABCDEFGHI>", 14},
        {"Macro:<F5>\n<Program:>\n", 2, "<Program:>", 0},
        {"Macro:<F5>\n<Program:EDIT.COM>\n", 2, "<Program:EDIT.COM>", 0},  // no extension
        {"Macro:<F5>\n<Program:MY EDIT>\n", 2, "<Program:MY EDIT>", 0},
        {"Macro:<F5>\n<Program:EDIT\n", 2, "<Program:EDIT", 0},
        {"Macro:<F5>\n<Program>\n", 2, "<Program>", 0},
        {"Macro:<Program:EDIT><F5>\n", 1, "Macro:<Program:EDIT><F5>", 6},  // it belongs in the body
    };
    for (const ErrorCase& c : cases) {
        ScratchFolder folder;
        folder.write("m.txt", c.text);
        ProgramRun run = folder.txt2kvn({"m"});
        EXPECT_EQ(run.output, "Key definition incorrect on line " + std::to_string(c.lineNumber) + ".\n" + c.line + "\n" +
                                  std::string(c.caret, ' ') + "^\n");
        EXPECT_EQ(run.exitCode, 1) << c.text;
        EXPECT_FALSE(folder.exists("m.kvn")) << c.text;
    }
}

TEST(ProgramEventCompile, OnlyAGeneralMacroHidesTheLaterOnesOnItsKey) {
    ScratchFolder folder;
    // Program macros first, the general one last: nothing to warn about.
    folder.write("good.txt", "Macro:<F5>\n<Program:EDIT>a\nEndmacro\nMacro:<F5>\n<Program:Q>b\nEndmacro\n"
                             "Macro:<F5>\nc\nEndmacro\n");
    ProgramRun good = folder.txt2kvn({"good"});
    EXPECT_EQ(good.exitCode, 0);
    EXPECT_EQ(good.output, "\nThe macro file will require 36 bytes of memory.\n");
    folder.write("bad.txt", "Macro:<F5>\nc\nEndmacro\nMacro:<F5>\n<Program:EDIT>a\nEndmacro\n");
    ProgramRun bad = folder.txt2kvn({"bad"});
    EXPECT_EQ(bad.exitCode, 0);
    EXPECT_NE(bad.output.find("Warning on line 4: the macro on line 1 has the same key and shift keys"),
              std::string::npos)
        << bad.output;
}

struct ListingCase {
    const char* name;
    std::vector<uint16_t> words;
    std::string plain;     // "" when kvn2txt reports the word as before
    std::string lossless;  // the -R body line: a broken event's words all raw
};

void PrintTo(const ListingCase& c, std::ostream* out) { *out << c.name; }

class ProgramEventListing : public testing::TestWithParam<ListingCase> {};

// Plain and with -R; the -R listing compiles back to the same file.
TEST_P(ProgramEventListing, ListsItWhereTxt2kvnWouldReadItBack) {
    const ListingCase& c = GetParam();
    ScratchFolder folder;
    std::string file = macroFileWith(macroRecord(f5, 0, 0, c.words) + terminatorRecord());
    folder.write("m.kvn", file);
    ProgramRun plain = folder.kvn2txt({"m"});
    if (c.plain.empty()) {
        EXPECT_EQ(plain.exitCode, 1);
        EXPECT_NE(plain.output.find("Scan=[f1] not found."), std::string::npos) << plain.output;
    } else {
        EXPECT_EQ(plain.exitCode, 0) << plain.output;
        EXPECT_EQ(folder.read("m.txt"), "Macro:<F5>\n" + c.plain + "\nEndmacro\n\n\n");
    }
    ProgramRun lossless = folder.kvn2txt({"-R", "m", "r.txt"});
    EXPECT_EQ(lossless.exitCode, 0) << lossless.output;
    EXPECT_EQ(folder.read("r.txt"), "Macro:<F5>\n" + c.lossless + "\nEndmacro\n\n\n");
    ASSERT_EQ(folder.txt2kvn({"r.txt", "back.kvn"}).exitCode, 0);
    EXPECT_TRUE(folder.read("back.kvn") == file);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, ProgramEventListing,
    testing::Values(
        ListingCase{"InFront", edit + command + std::vector<uint16_t>{keyD}, "<Program:EDIT><Program:COMMAND>d",
                    "<Program:EDIT><Program:COMMAND>d"},
        ListingCase{"OddName", {0xF101, 0x0051}, "<Program:Q>", "<Program:Q>"},
        ListingCase{"BehindAKey", std::vector<uint16_t>{keyD} + edit, "", "d<Key:F104><Key:4445><Key:5449>"},
        ListingCase{"LowerCaseName", {0xF101, 0x0071}, "", "<Key:F101><Key:0071>"},
        ListingCase{"PaddedWithAnotherByte", {0xF101, 0x4151}, "", "<Key:F101><Key:4151>"},
        ListingCase{"NameTooLong", {0xF109, 0x4141, 0x4141, 0x4141, 0x4141, 0x0041}, "",
                    "<Key:F109><Key:4141><Key:4141><Key:4141><Key:4141><Key:0041>"},
        ListingCase{"EmptyName", {0xF100, keyD}, "", "<Key:F100>d"},
        ListingCase{"CutShortByTheMacroEnd", {0xF104, 0x4445}, "", "<Key:F104><Key:4445>"}),
    [](const testing::TestParamInfo<ListingCase>& info) { return std::string(info.param.name); });

}  // namespace
