// kvn2txt run as a user runs it: a macro file in, a listing and messages out.
#include <gtest/gtest.h>

#include "converter_run.h"

namespace {

// One listing case. The store holds just the macro records, since the test adds the end record,
// and the options are placed before the file name.
struct ListingCase {
    const char* name;
    std::string store;
    std::vector<std::string> options;
    std::string listing;
};

void PrintTo(const ListingCase& c, std::ostream* out) { *out << c.name; }

class ListMacros : public testing::TestWithParam<ListingCase> {};

TEST_P(ListMacros, WritesTheListing) {
    const ListingCase& c = GetParam();
    ScratchFolder folder;
    // The end record is needed for exit code 0: a file that stops without one is reported as an
    // error.
    folder.write("m.kvn", macroFileWith(c.store + terminatorRecord()));
    std::vector<std::string> arguments = c.options;
    arguments.push_back("m");
    ProgramRun run = folder.kvn2txt(arguments);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(folder.read("m.txt"), c.listing);
}

// Scan code in the high byte and character in the low byte, so the space key is 39 with 20.
const uint16_t keyA = 0x1E61, keyB = 0x3062, space = 0x3920;

INSTANTIATE_TEST_SUITE_P(
    Layouts, ListMacros,
    testing::Values(
        ListingCase{"EmptyMacro", macroRecord(0x3B, 0, 0, {}), {}, "Macro:<F1>\n\nEndmacro\n\n\n"},
        ListingCase{"NoMacros", "", {}, "\n"},
        ListingCase{"AltDroppedForAltKeyName", macroRecord(0x2D, 0, 8, {keyA}), {}, "Macro:<Alt x>\na\nEndmacro\n\n\n"},
        ListingCase{"ShiftPrefixesInOrder", macroRecord(0x3B, 0, 0x1F, {}), {},
                    "Macro:<Alt><Ctrl><Left Shift><Right Shift><F1>\n\nEndmacro\n\n\n"},
        ListingCase{"RepeatListsTheKeyNTimes", macroRecord(0x3B, 0, 0, {0xFB04, keyA, keyB}), {},
                    "Macro:<F1>\naaaab\nEndmacro\n\n\n"},
        ListingCase{"RepeatOfZeroListsOnce", macroRecord(0x3B, 0, 0, {0xFB00, keyA}), {}, "Macro:<F1>\na\nEndmacro\n\n\n"},
        ListingCase{"EventForms",
                    macroRecord(0x3B, 0, 0,
                                {0xFF12, 0xF903, 0xFE00, 0xFE01, keyA, 0xFD00, 0xFC00, 0xFC0F, 0xFCF0, 0x00FF, 0x333C}),
                    {"-L200"},
                    "Macro:<F1>\n<Delay:18><Delay All:3><Pause><Pause Until:1>a<Print Screen><Shift Clear>\n"
                    "<Alt><Ctrl><Left Shift><Right Shift>\n\xFF<\nEndmacro\n\n\n"},
        ListingCase{"MatchScreenWithOddText", macroRecord(0x3B, 0, 0, {0xFA03, 0x0018, 0x3E41, 0x0042}), {},
                    "Macro:<F1>\n<Match Screen:25,1,A>B>\nEndmacro\n\n\n"},
        ListingCase{"ApplicationKeyName", macroRecord(0x3B, 0, 0, {0xA800}), {}, "Macro:<F1>\nFiler\nEndmacro\n\n\n"},
        ListingCase{"TrailingSpaceBecomesSpaceKeyword", macroRecord(0x3B, 0, 0, {keyA, space}), {},
                    "Macro:<F1>\na<Space>\nEndmacro\n\n\n"},
        ListingCase{"WrapsAtTheLineLimit", macroRecord(0x3B, 0, 0, {keyA, keyA, keyA, 0x1C0D, keyB}), {"-l4"},
                    "Macro:<F1>\naaa\n<Enter>\nb\nEndmacro\n\n\n"},
        ListingCase{"LimitZeroPutsEveryItemAlone", macroRecord(0x3B, 0, 0, {keyA, 0x1C0D}), {"-L0"},
                    "Macro:<F1>\n\na\n<Enter>\nEndmacro\n\n\n"},
        ListingCase{"SpaceAtAWrapBecomesSpaceKeyword", macroRecord(0x3B, 0, 0, {keyA, space, keyB}), {"-L2"},
                    "Macro:<F1>\na<Space>\nb\nEndmacro\n\n\n"},
        ListingCase{"SeparateTextSplitsKeysFromNames",
                    macroRecord(0x3B, 0, 0, {keyA, space, 0x1C0D, 0x1C0D, keyB, 0xFC70}), {"-f"},
                    "Macro:<F1>\na<Space>\n<Enter><Enter>\nb\n\nEndmacro\n\n\n"},
        ListingCase{"NegativeLimitIsVeryLarge", macroRecord(0x3B, 0, 0, std::vector<uint16_t>(1500, keyA)), {"-L-1"},
                    "Macro:<F1>\n" + std::string(1500, 'a') + "\nEndmacro\n\n\n"},
        ListingCase{"LongLineKeepsTheTrailingSpaceRule",
                    macroRecord(0x3B, 0, 0,
                                [] {
                                    std::vector<uint16_t> words(2047, keyA);
                                    words.push_back(space);
                                    return words;
                                }()),
                    {"-L5000"}, "Macro:<F1>\n" + std::string(2047, 'a') + "<Space>\nEndmacro\n\n\n"},
        ListingCase{"MatchScreenCutShortKeepsWhatItHolds", macroRecord(0x3B, 0, 0, {0xFA05, 0x0000}), {},
                    "Macro:<F1>\n<Match Screen:1,1,>\nEndmacro\n\n\n"}),
    [](const testing::TestParamInfo<ListingCase>& info) { return std::string(info.param.name); });

// Unlike a ListingCase, this holds the complete bytes of the file, so header, end record and
// length can each be wrong.
struct FailureCase {
    const char* name;
    std::string file;
    std::string output;
    std::string listing;
};

void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

class ListFailures : public testing::TestWithParam<FailureCase> {};

// A failure gives exit code 1 and a message, yet the output file stays with what was listed up to
// that point.
TEST_P(ListFailures, ReportAndKeepWhatWasListed) {
    const FailureCase& c = GetParam();
    ScratchFolder folder;
    folder.write("m.kvn", c.file);
    ProgramRun run = folder.kvn2txt({"m.kvn", "out.lst"});
    EXPECT_EQ(run.output, c.output);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(folder.read("out.lst"), c.listing);
}

// A wrong or missing signature still leaves a listing of one line end. Before an unknown key is
// reported, the space waiting in front of it is written as "<Space>". Cutting at 40 + 7 keeps the
// header and one record of 5 + 2 bytes but no end record. The last case claims 0xFFFF events and
// holds one; that one is listed and the macro is closed with its Endmacro line before the error.
INSTANTIATE_TEST_SUITE_P(
    Files, ListFailures,
    testing::Values(
        FailureCase{"WrongMagic", "kvn1.0" + std::string(50, '\0'), "File [m.kvn] is not a MACRO file.\n", "\n"},
        FailureCase{"EmptyFile", "", "File [m.kvn] is not a MACRO file.\n", "\n"},
        FailureCase{"UnknownEventKey", macroFileWith(macroRecord(0x3B, 0, 0, {0x1E61, 0x3920, 0xF100}) + terminatorRecord()),
                    "ERROR: Key=[ 0] Scan=[f1] not found.\n", "Macro:<F1>\na<Space>\n\n"},
        FailureCase{"UnknownMacroKey", macroFileWith(macroRecord(0xF1, 0x02, 0, {0x1E61}) + terminatorRecord()),
                    "ERROR: Key=[ 2] Scan=[f1] not found.\n", "Macro:\n"},
        FailureCase{"EndsBeforeTerminator", macroFileWith(macroRecord(0x3B, 0, 0, {0x1E61})).substr(0, 40 + 7),
                    "File [m.kvn] ends before its end record.\n", "Macro:<F1>\na\nEndmacro\n\n\n"},
        FailureCase{"EventCountRunsPastTheEnd", std::string("KVN1.0\x01", 7) + std::string(33, '\0') +
                                                    std::string("\x3B\x00\x00\xFF\xFF\x61\x1E", 7),
                    "File [m.kvn] ends before its end record.\n", "Macro:<F1>\na\nEndmacro\n\n\n"}),
    [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

TEST(ListCommandLine, ReportsUsageMissingFilesAndTheSameFile) {
    ScratchFolder folder;
    folder.write("notes.txt", "precious");
    struct Case {
        std::vector<std::string> arguments;
        std::string output;
    };
    const Case cases[] = {
        {{}, "Usage:  kvn2txt <macrofile>[.kvn] <textfile>[.txt]\n"},
        {{"-F", "-L3"}, "Usage:  kvn2txt <macrofile>[.kvn] <textfile>[.txt]\n"},
        {{"absent"}, "Macro file [absent.kvn] not found.\n"},
        {{"notes.txt"}, "Text file [notes.txt] is the macro file itself.\n"},
    };
    for (const Case& c : cases) {
        ProgramRun run = folder.kvn2txt(c.arguments);
        EXPECT_EQ(run.output, c.output);
        EXPECT_EQ(run.exitCode, 1);
    }
    EXPECT_EQ(folder.read("notes.txt"), "precious");
}

TEST(ListCommandLine, OptionsMayStandAnywhere) {
    ScratchFolder folder;
    folder.write("in.kvn", macroFileWith(macroRecord(0x3B, 0, 0, {0x1E61, 0x1C0D}) + terminatorRecord()));
    ProgramRun run = folder.kvn2txt({"in", "-R", "out", "-f"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(folder.read("out.txt"), "Macro:<F1>\na\n<Enter>\nEndmacro\n\n\n");
    run = folder.kvn2txt({"-L70", "in.kvn"});
    EXPECT_EQ(folder.read("in.txt"), "Macro:<F1>\na<Enter>\nEndmacro\n\n\n");
    ProgramRun missingListing = folder.kvn2txt({"in", "no/such/dir/out.txt"});
    EXPECT_EQ(missingListing.output, "Text file [no/such/dir/out.txt] could not be created.\n");
    EXPECT_EQ(missingListing.exitCode, 1);
}

}  // namespace
