// txt2kvn run as a user runs it: a text in, a macro file and messages out.
#include <gtest/gtest.h>

#include "converter_run.h"

namespace {

// Texts go through txt2kvn in a scratch folder, and the tests compare the event words, record
// headers, messages, exit status and files that come out. This helper wraps a body in a macro on
// <F1>, compiles it and returns the words of that first macro, which the table of body cases
// compares with its own. The other tests run the program themselves: on macro lines, on texts that
// must be refused, on whole macro files and on wrong command lines. Nothing is shared between
// tests, as each makes its own folder.
std::vector<uint16_t> compileBody(const std::string& body) {
    ScratchFolder folder;
    folder.write("m.txt", "Macro:<F1>\n" + body + "\nEndmacro\n");
    ProgramRun run = folder.txt2kvn({"m"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    return firstMacroWords(folder.read("m.kvn"));
}

// A body without its macro and end lines, and the exact words it must become. The name ends up in
// the test's name, so it has to be unique and made of letters and digits.
struct BodyCase {
    const char* name;
    std::string body;
    std::vector<uint16_t> words;
};

void PrintTo(const BodyCase& c, std::ostream* out) { *out << c.name; }

class CompileBody : public testing::TestWithParam<BodyCase> {};

TEST_P(CompileBody, GivesTheEventWords) { EXPECT_EQ(compileBody(GetParam().body), GetParam().words); }

// From three equal keys on, a run becomes 0xFB with the count in the low byte, then the key: 300
// keys give 255 (0xFF) and 45 (0x2D). Shift keywords on one line are combined, 8 for Alt and 4 for
// Ctrl giving 0xFC0C. Match Screen stores the length of its text, then row and column counted from
// 0, so "25,1" becomes 0x0018, then two characters a word with the first in the low byte and a
// zero as filler. A doubled closing bracket in that text stands for one, so "A>>B" counts as 3.
INSTANTIATE_TEST_SUITE_P(
    Tokens, CompileBody,
    testing::Values(
        BodyCase{"FourKeysPackIntoARepeat", "aaaa", {0xFB04, 0x1E61}},
        BodyCase{"TwoKeysStayTwo", "aa", {0x1E61, 0x1E61}},
        BodyCase{"RunsSplitAt255", std::string(300, 'a'), {0xFBFF, 0x1E61, 0xFB2D, 0x1E61}},
        BodyCase{"RunsCrossLineEnds", "aa\na", {0xFB03, 0x1E61}},
        BodyCase{"RunAfterPauseUntilIsPacked", "<Pause Until:3>aaa", {0xFE03, 0xFB03, 0x1E61}},
        BodyCase{"DelayKeepsLowEightBits", "<delay:300>", {0xFF2C}},
        BodyCase{"ManyDigitsKeepLowEightBits", "<Delay:99999999999999999999>", {0xFFFF}},
        BodyCase{"DigitsMustFollowTheColon", "<Delay: 5>", {0xFF00, 0x3920, 0x0635, 0x343E}},
        BodyCase{"PrintScreenTakesNoNumber", "<Print Screen:3>", {0xFD00, 0x273A, 0x0433, 0x343E}},
        BodyCase{"MissingBracketForgivenAtLineEnd", "<Enter", {0x1C0D}},
        BodyCase{"LongestNameWithAndWithoutItsBracket", "<Shift Gray Right Arrow>\n<shift gray right arrow",
                 {0x4DE0, 0x4DE0}},
        BodyCase{"TabCharacterIsNotTheTabKey", "\t<Tab>", {0x0009, 0x0F09}},
        BodyCase{"MatchScreenWithDoubledBracket", "<Match Screen:25,1,A>>B>", {0xFA03, 0x0018, 0x3E41, 0x0042}},
        BodyCase{"ShiftKeywordsCombine", "<Alt><Ctrl>", {0xFC0C}},
        BodyCase{"ShiftKeywordsNeverSpanLines", "<Alt>\n<Ctrl>", {0xFC08, 0xFC04}},
        BodyCase{"ShiftKeywordThenKey", "<Left Shift>x<Shift Clear>", {0xFC02, 0x2D78, 0xFC00}},
        BodyCase{"ShiftNumberSuffix", "<Alt:255>", {0xFCFF}},
        BodyCase{"ApplicationNamesAreLetters", "Filer", {0x2146, 0x1769, 0x266C, 0x1265, 0x1372}},
        BodyCase{"DoubledOpenBracketIsTheKey", "<<", {0x333C}},
        BodyCase{"ColonFormConsumesOneBracket", "<Delay:5>>", {0xFF05, 0x343E}},
        BodyCase{"KeywordBracketIsNotConsumedTwice", "<Pause>><Alt>>", {0xFE00, 0x343E, 0xFC08, 0x343E}},
        // kvn2txt lists a pause and the keys ":" and "3" this way.
        BodyCase{"ColonAfterTheBracketIsAKey", "<Pause>:3<Alt>:1", {0xFE00, 0x273A, 0x0433, 0xFC08, 0x273A, 0x0231}},
        BodyCase{"ColonAfterTheBracketTakesNoBracket", "<Delay>:5>", {0xFF00, 0x273A, 0x0635, 0x343E}},
        BodyCase{"MatchScreenNumbersWithBlanksAndZeros", "<Match Screen: 025,+1 ,x>", {0xFA01, 0x0018, 0x0078}},
        BodyCase{"SpecialsNeverJoinRuns", "<Delay:1><Delay:1><Delay:1>", {0xFF01, 0xFF01, 0xFF01}},
        BodyCase{"NoKeyIsAKey", "<No Key><No Key><No Key>", {0xFB03, 0x00FF}},
        BodyCase{"HighCharacter", "\xE9", {0x00E9}},
        // "<Key:hhhh>" stores its word as it stands: no runs, no keywords.
        BodyCase{"RawWordsNeverPack", "<Key:1e61><Key:1E61><KEY:1E61>", {0x1E61, 0x1E61, 0x1E61}},
        BodyCase{"RawWordEndsARun", "aaa<Key:1E61>a", {0xFB03, 0x1E61, 0x1E61, 0x1E61}},
        BodyCase{"RawWordsOfEveryKind", "<Key:FB00><Key:FA05><Key:F100><Key:0000><Key:000A>",
                 {0xFB00, 0xFA05, 0xF100, 0x0000, 0x000A}},
        BodyCase{"RawShiftWordStandsAlone", "<Alt><Key:FC04><Ctrl>", {0xFC08, 0xFC04, 0xFC04}}),
    [](const testing::TestParamInfo<BodyCase>& info) { return std::string(info.param.name); });

struct HeaderCase {
    const char* line;
    std::string header;  // scanCode, character, shiftMask
};

TEST(CompileMacroLine, BindsTheLastKeyAndOrsTheShifts) {
    // The strings are given their length because they hold zero bytes, at which a plain literal
    // would end. The shift bits of several keywords are combined, so Alt and Ctrl give 8 + 4 =
    // 0x0C. A key name that includes its shift, such as <Alt x>, adds nothing to the mask.
    const HeaderCase cases[] = {
        {"Macro: <F1>", std::string("\x3B\x00\x00", 3)},
        {"Macro:<F1> ", std::string("\x39\x20\x00", 3)},       // the last token wins: the space key
        {"macro:<Alt x>", std::string("\x2D\x00\x00", 3)},     // kvn2txt's form of Alt+X keeps mask 0
        {"Macro:<Alt><Key:3b00>", std::string("\x3B\x00\x08", 3)},
        {"Macro:<Key:FC08>", std::string("\xFC\x08\x00", 3)},  // a raw word is a key, never a shift
        {"MACRO:<Alt><Ctrl><F1>", std::string("\x3B\x00\x0C", 3)},
        {"Macro:<Delay:7>", std::string("\xFF\x07\x00", 3)},
    };
    for (const HeaderCase& c : cases) {
        ScratchFolder folder;
        folder.write("m.txt", std::string(c.line) + "\nEndmacro\n");
        // The name is given with its ending here, and the macro file must still be called m.kvn,
        // not m.txt.kvn.
        ProgramRun run = folder.txt2kvn({"m.txt"});
        // ASSERT ends the test here, since a failed run leaves no macro file whose header could be
        // read.
        ASSERT_EQ(run.exitCode, 0) << c.line << run.output;
        EXPECT_EQ(firstMacroHeader(folder.read("m.kvn")).substr(0, 3), c.header) << c.line;
    }
}

// Keys that never form runs, in lines of 1,000.
std::string distinctKeys(size_t count) {
    std::string text;
    for (size_t i = 0; i < count; ++i) {
        text += i % 2 ? 'a' : 'b';
        // Lines of 1,000 stay below the limit of 1,023 characters, so a test about the number of
        // events can't fail on line length first.
        if (i % 1000 == 999) text += '\n';
    }
    return text + "\n";
}

// The output is the program's complete answer. For a bad token that is the message, the line
// itself and a caret below the token's first character.
struct ErrorCase {
    std::string text;
    std::string output;
};

TEST(CompileErrors, PointAtTheFailingTokenAndWriteNoFile) {
    // Several cases stand just past a limit: row 0, column 81, 256 characters to match when the
    // count has one byte, a line of 1,024 characters and a macro of 16,384 events. 4294967297 is
    // 2^32 + 1, which would pass as row 1 if the number were cut to 32 bits. A Macro line without
    // a key gets its caret right behind the colon, even when shift keywords follow.
    const ErrorCase cases[] = {
        {"Macro:\n", "No key definition for Macro on line 1.\nMacro:\n      ^\n"},
        {"Macro:<Alt>\n", "No key definition for Macro on line 1.\nMacro:<Alt>\n      ^\n"},
        {"x\nMacro:<Bogus>\n", "Key definition incorrect on line 2.\nMacro:<Bogus>\n      ^\n"},
        {"Macro:<F1>\nab<Bogus>c\n", "Key definition incorrect on line 2.\nab<Bogus>c\n  ^\n"},
        {"Macro:<F1>\nab<\n", "Key definition incorrect on line 2.\nab<\n  ^\n"},
        {"Macro:<F1>\n<Match Screen:0,1,x>\n", "Key definition incorrect on line 2.\n<Match Screen:0,1,x>\n^\n"},
        {"Macro:<F1>\na<Match Screen:1,81,x>\n", "Key definition incorrect on line 2.\na<Match Screen:1,81,x>\n ^\n"},
        {"Macro:<F1>\n<Match Screen:1,1,>\n", "Key definition incorrect on line 2.\n<Match Screen:1,1,>\n^\n"},
        {"Macro:<F1>\n<Match Screen:1,1,abc\n", "Key definition incorrect on line 2.\n<Match Screen:1,1,abc\n^\n"},
        {"Macro:<F1>\n<Match Screen>\n", "Key definition incorrect on line 2.\n<Match Screen>\n^\n"},
        {"Macro:<F1>\nab<Key:12>\n", "Key definition incorrect on line 2.\nab<Key:12>\n  ^\n"},
        {"Macro:<F1>\nab<Key:12345>\n", "Key definition incorrect on line 2.\nab<Key:12345>\n  ^\n"},
        {"Macro:<F1>\nab<Key:1234\n", "Key definition incorrect on line 2.\nab<Key:1234\n  ^\n"},
        {"Macro:<F1>\nab<Key:12G4>\n", "Key definition incorrect on line 2.\nab<Key:12G4>\n  ^\n"},
        {"Macro:<F1>\nab<Key>\n", "Key definition incorrect on line 2.\nab<Key>\n  ^\n"},
        {"Macro:<Key:00>\n", "Key definition incorrect on line 1.\nMacro:<Key:00>\n      ^\n"},
        {"Macro:<F1>\n<Match Screen:1>x\n", "Key definition incorrect on line 2.\n<Match Screen:1>x\n^\n"},
        {"Macro:<F1>\n<Match Screen>:1,1,x>\n", "Key definition incorrect on line 2.\n<Match Screen>:1,1,x>\n^\n"},
        {"Macro:<F1>\n<Match Screen:4294967297,1,x>\n",
         "Key definition incorrect on line 2.\n<Match Screen:4294967297,1,x>\n^\n"},
        {"Macro:<F1>\nzz<abcdefghijklmnopqrstuvwxyz>\n",
         "Key definition incorrect on line 2.\nzz<abcdefghijklmnopqrstuvwxyz>\n  ^\n"},
        {"Macro:<F1>\n<Match Screen:1,1," + std::string(256, 'm') + ">\n",
         "Key definition incorrect on line 2.\n<Match Screen:1,1," + std::string(256, 'm') + ">\n^\n"},
        {"Macro:<F1>\r\n" + std::string(1024, 'a') + "\n", "Line 2 is longer than 1023 characters.\n"},
        {"Macro:<F1>\n" + distinctKeys(16384), "Macro on line 1 has more than 16383 events.\n"},
    };
    for (const ErrorCase& c : cases) {
        ScratchFolder folder;
        folder.write("m.txt", c.text);
        ProgramRun run = folder.txt2kvn({"m"});
        EXPECT_EQ(run.output, c.output);
        EXPECT_EQ(run.exitCode, 1) << c.output;
        EXPECT_FALSE(folder.exists("m.kvn")) << c.output;
        // A failed run may leave no m.$$$ behind either, not just no macro file.
        EXPECT_FALSE(folder.exists("m.$$$")) << c.output;
    }
}

TEST(CompileErrors, LeaveAnEarlierMacroFileAsItWas) {
    ScratchFolder folder;
    folder.write("m.txt", "Macro:<F1>\nab\n");
    ASSERT_EQ(folder.txt2kvn({"m"}).exitCode, 0);
    std::string before = folder.read("m.kvn");
    // The first macro is correct and the error comes in the second, so the run fails after it has
    // already compiled something. The old file must survive that too.
    folder.write("m.txt", "Macro:<F1>\nab\nMacro:<F2>\n<Bogus>\n");
    EXPECT_EQ(folder.txt2kvn({"m"}).exitCode, 1);
    EXPECT_EQ(folder.read("m.kvn"), before);
}

TEST(CompileErrors, RefuseAStoreTheEngineCannotLoad) {
    // Four macros of 16,383 events each.
    std::string text;
    // Each macro has the most events allowed, so none is refused on its own and only the total is
    // too large: 4 * (5 + 2 * 16,383) + 5 = 131,089 bytes.
    for (const char* key : {"<F1>", "<F2>", "<F3>", "<F4>"}) text += "Macro:" + std::string(key) + "\n" + distinctKeys(16383);
    ScratchFolder folder;
    folder.write("big.txt", text);
    ProgramRun run = folder.txt2kvn({"big"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.output, "\nThe macro file would require 131089 bytes of memory, more than the 65519 the engine can hold.\n");
    EXPECT_FALSE(folder.exists("big.kvn"));
}

TEST(CompileFile, TextWithoutMacrosGivesTheTerminatorAlone) {
    ScratchFolder folder;
    folder.write("notes.txt", "just a comment\nEndmacro\n");
    // The second name sets the macro file and gets the ending .kvn. The Endmacro line outside a
    // macro counts as a comment and brings neither an error nor a warning.
    ProgramRun run = folder.txt2kvn({"notes.txt", "empty"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output,
              "\nThe macro file will require 5 bytes of memory.\n"
              "Warning: the text holds no macro line, so the macro file holds no macro.\n");
    std::string file = folder.read("empty.kvn");
    ASSERT_EQ(file.size(), 56u);
    // The byte after "KVN1.0" is the number of 16-byte paragraphs in the store, here 1 for the 5
    // bytes of the terminator.
    EXPECT_EQ(file.substr(0, 8), std::string("KVN1.0\x01\x00", 8));
    // The terminator is all zeros, and so are its fill bytes and the rest of the 40 bytes before
    // the store.
    EXPECT_EQ(file.substr(8), std::string(48, '\0'));
}

TEST(CompileFile, StoresMacrosWithoutEndLinesAndIgnoresCommentsAndCtrlZ) {
    ScratchFolder folder;
    // F1 has no end line before the next macro; F2's body ends with the text.
    folder.write("m.txt", "comment <Bogus>\r\nMacro:<F1>\r\nab\r\nMacro:<F2>\r\nc\x1A" "Macro:<F3>\n");
    ProgramRun run = folder.txt2kvn({"m"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // The store starts at byte 40 of the file.
    std::string store = folder.read("m.kvn").substr(40);
    std::string expected = macroRecord(0x3B, 0, 0, {0x1E61, 0x3062}) +
                           macroRecord(0x3C, 0, 0, {0x2E63}) + terminatorRecord();
    // Just the start is compared, because fill bytes follow the terminator.
    EXPECT_EQ(store.substr(0, expected.size()), expected);
    // Two events, one event and the terminator make (5 + 4) + (5 + 2) + 5 = 21 bytes, so the macro
    // behind the Ctrl-Z isn't counted. F1 brings no warning, as the next Macro line ends it.
    EXPECT_EQ(run.output, "\nThe macro file will require 21 bytes of memory.\n"
                          "Warning on line 4: the text ends inside this macro, which has no Endmacro line.\n");
}

TEST(CompileFile, StoreOfThirtyTwoBytesGetsSixteenFillBytes) {
    // 5 + 2 * 11 events + 5 = 32 bytes.
    ScratchFolder folder;
    folder.write("m.txt", "Macro:<F1>\nabcdefghijk\n");
    ASSERT_EQ(folder.txt2kvn({"m"}).exitCode, 0);
    std::string file = folder.read("m.kvn");
    EXPECT_EQ(file.size(), 40u + 48u);
    // 32 bytes fill two paragraphs exactly, yet a third is added and counted.
    EXPECT_EQ(static_cast<uint8_t>(file[6]), 3);
}

TEST(CompileCommandLine, ReportsUsageMissingFilesAndTheSameFile) {
    ScratchFolder folder;
    // This one file serves as the text in two cases. Given alone, its name already ends in .kvn,
    // so the macro file would get the same name and overwrite it.
    folder.write("macros.kvn", "precious");
    struct Case {
        std::vector<std::string> arguments;
        std::string output;
    };
    const Case cases[] = {
        {{}, "Usage:  txt2kvn <textfile>[.txt] <macrofile>[.kvn]\n"},
        {{"absent"}, "Text file [absent.txt] not found.\n"},
        {{"macros.kvn"}, "Macro file [macros.kvn] is the text file itself.\n"},
        {{"macros.kvn", "no/such/out.kvn"}, "Macro file [no/such/out.kvn] could not be created.\n"},
    };
    for (const Case& c : cases) {
        ProgramRun run = folder.txt2kvn(c.arguments);
        EXPECT_EQ(run.output, c.output);
        EXPECT_EQ(run.exitCode, 1);
    }
    // None of the refused runs may have changed the text.
    EXPECT_EQ(folder.read("macros.kvn"), "precious");
}

}  // namespace
