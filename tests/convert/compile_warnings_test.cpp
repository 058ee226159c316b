// txt2kvn's warnings: macros that can never play, numbers cut to 8 bits and
// texts that end inside a macro. They follow the memory line and change
// neither the macro file nor the exit status.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "convert/key_sections.h"
#include "converter_run.h"

namespace {

// Each test writes a text into a scratch folder, runs txt2kvn on it and compares what the program
// printed, cut down by warningsOf to the part behind the memory line. The parameterised cases hold
// a text and its exact warnings, and a second run with -C must print the same. Later tests cover
// the editor format, sizes near the engine's limit, a long list of warnings and an error that
// silences them. One test calls keySectionsOf directly, without running the program. The last
// reads the sample and golden listings from the source tree and expects no warning on them.
const std::string memoryLine = "\nThe macro file will require ";

// What txt2kvn printed after its memory line.
std::string warningsOf(const ProgramRun& run) {
    // The search text begins with a line feed, so start is the position of that line feed, not of
    // the first letter.
    size_t start = run.output.find(memoryLine);
    // Returning the whole output, not an empty string, makes the cases that expect no warnings
    // fail too, and the failure shows what was printed instead.
    if (start == std::string::npos) return "no memory line in: " + run.output;
    // Starting one past the leading line feed finds the one that ends the memory line. What
    // follows it is the warnings, or nothing.
    size_t end = run.output.find('\n', start + 1);
    return run.output.substr(end + 1);
}

// One text and the exact warnings it must give. The name becomes part of the test's name, so it
// must be unique and hold only letters and digits. The warnings are compared as a whole: each line
// needs its final line feed, the order counts, and an empty string means that nothing may follow
// the memory line.
struct WarningCase {
    const char* name;
    std::string text;
    std::string warnings;
};

// GoogleTest finds this overload through the argument's type and then shows a failing case by its
// name, not as a dump of the struct's bytes.
void PrintTo(const WarningCase& c, std::ostream* out) { *out << c.name; }

class CompileWarnings : public testing::TestWithParam<WarningCase> {};

TEST_P(CompileWarnings, FollowTheMemoryLineAndChangeNothingElse) {
    const WarningCase& c = GetParam();
    ScratchFolder folder;
    folder.write("m.txt", c.text);
    ProgramRun run = folder.txt2kvn({"m"});
    // A text with warnings still compiles, so the status stays 0. The output is added because an
    // error message would explain any other status.
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(warningsOf(run), c.warnings);
    // The same text without its warnings' causes would differ in bytes, so
    // compare with what -C reports: the same lines, and no file.
    ScratchFolder check;
    // The check runs in a folder of its own. In the first one, the m.kvn of the normal run would
    // already exist, and the test for its absence below would say nothing about -C.
    check.write("m.txt", c.text);
    ProgramRun checked = check.txt2kvn({"-C", "m"});
    // The whole output is compared, memory line included, so -C has to work out the same size as a
    // run that writes the file.
    EXPECT_EQ(checked.output, run.output);
    EXPECT_EQ(checked.exitCode, 0);
    EXPECT_FALSE(check.exists("m.kvn"));
}

const char* const endMacro = "\nEndmacro\n";

// Numbers are cut to their remainder by 256: 999 leaves 231, 300 leaves 44 and 256 leaves 0. The
// twenty nines leave 255, but their warning doesn't repeat the number. In NumberOnTheMacroLine 264
// leaves 8, the bit that <Alt> itself sets, so <Alt F1> still fits the held key and the number
// alone is reported. CtrlZEndsInsideAMacro does have an Endmacro line, but behind the mark, where
// it isn't read. A warning that belongs to no line carries no line number and comes last.
INSTANTIATE_TEST_SUITE_P(
    Cases, CompileWarnings,
    testing::Values(
        // Keys the BIOS types differently with the shift keys held.
        WarningCase{"CtrlWithPlainFunctionKey", std::string("Macro:<Ctrl><F1>\nx") + endMacro,
                    "Warning on line 1: the macro key <F1> cannot be typed with Ctrl held; use <Ctrl F1>.\n"},
        WarningCase{"AltWithPlainFunctionKey", std::string("c\nMacro:<Alt><F2>\nx") + endMacro,
                    "Warning on line 2: the macro key <F2> cannot be typed with Alt held; use <Alt F2>.\n"},
        WarningCase{"AltOutranksCtrl", std::string("Macro:<Ctrl><Alt><F2>\nx") + endMacro,
                    "Warning on line 1: the macro key <F2> cannot be typed with Alt+Ctrl held; use <Alt F2>.\n"},
        WarningCase{"ShiftWithLetter", std::string("Macro:<Left Shift>a\nx") + endMacro,
                    "Warning on line 1: the macro key \"a\" cannot be typed with Left Shift held; use \"A\".\n"},
        WarningCase{"ShiftWithDigit", std::string("Macro:<Right Shift>1\nx") + endMacro,
                    "Warning on line 1: the macro key \"1\" cannot be typed with Right Shift held; use \"!\".\n"},
        WarningCase{"CtrlWithShiftedLetter", std::string("Macro:<Ctrl>A\nx") + endMacro,
                    "Warning on line 1: the macro key \"A\" cannot be typed with Ctrl held; use <Ctrl a>.\n"},
        WarningCase{"ShiftWithF11", std::string("Macro:<Left Shift><F11>\nx") + endMacro,
                    "Warning on line 1: the macro key <F11> cannot be typed with Left Shift held; use <Shift F11>.\n"},
        WarningCase{"ShiftWithKeypadHome", std::string("Macro:<Right Shift><Home>\nx") + endMacro,
                    "Warning on line 1: the macro key <Home> cannot be typed with Right Shift held.\n"},
        WarningCase{"CtrlKeyWithAltHeld", std::string("Macro:<Alt><Ctrl F5>\nx") + endMacro,
                    "Warning on line 1: the macro key <Ctrl F5> cannot be typed with Alt held; use <Alt F5>.\n"},
        WarningCase{"NoNameToSuggest", std::string("Macro:<Alt><Esc>\nx") + endMacro,
                    "Warning on line 1: the macro key <Esc> cannot be typed with Alt held.\n"},
        WarningCase{"RawKeyOnTheMacroLine", std::string("Macro:<Ctrl><Key:3B00>\nx") + endMacro,
                    "Warning on line 1: the macro key <F1> cannot be typed with Ctrl held; use <Ctrl F1>.\n"},
        WarningCase{"LockBitsAreNeverHeld", std::string("Macro:<Shift Clear:64><F4>\nx") + endMacro,
                    "Warning on line 1: the shift mask 64 holds lock or insert bits, which are never held, "
                    "so the macro never plays.\n"},
        // Macros that an earlier one on the same key takes first.
        WarningCase{"SameKeyAndShifts", std::string("Macro:<F5>\na") + endMacro + "Macro:<F6>\nb" + endMacro +
                                            "Macro:<F5>\nc" + endMacro,
                    "Warning on line 7: the macro on line 1 has the same key and shift keys, so this one never plays.\n"},
        WarningCase{"EarlierNeedsFewerShifts", std::string("Macro:<Ctrl u>\na") + endMacro +
                                                   "Macro:<Left Shift><Ctrl u>\nb" + endMacro,
                    "Warning on line 4: the macro on line 1 has the same key and fewer shift keys, so this one never "
                    "plays.\n"},
        // Numbers after a colon keep their low 8 bits.
        WarningCase{"DelayAboveByte", std::string("Macro:<F1>\nab<Delay:999>") + endMacro,
                    "Warning on line 2: 999 after the colon is above 255; 231 is used.\n"},
        WarningCase{"EveryNumberedKeyword",
                    std::string("Macro:<F1>\n<Delay All:256><Pause Until:300>abc\n<Alt:511>") + endMacro,
                    "Warning on line 2: 256 after the colon is above 255; 0 is used.\n"
                    "Warning on line 2: 300 after the colon is above 255; 44 is used.\n"
                    "Warning on line 3: 511 after the colon is above 255; 255 is used.\n"},
        WarningCase{"NumberBeyondThirtyTwoBits", std::string("Macro:<F1>\n<Delay:99999999999999999999>") + endMacro,
                    "Warning on line 2: the number after the colon is above 255; 255 is used.\n"},
        WarningCase{"NumberOnTheMacroLine", std::string("Macro:<Alt:264><Alt F1>\nx") + endMacro,
                    "Warning on line 1: 264 after the colon is above 255; 8 is used.\n"},
        // The end of the text inside a body.
        WarningCase{"TextEndsInsideAMacro", "comment\nMacro:<F1>\nabc\n",
                    "Warning on line 2: the text ends inside this macro, which has no Endmacro line.\n"},
        WarningCase{"CtrlZEndsInsideAMacro", std::string("Macro:<F1>\nab\x1A") + endMacro,
                    "Warning on line 1: the text ends inside this macro, which has no Endmacro line.\n"},
        WarningCase{"SeveralInTextOrder", "Macro:<Ctrl><F1>\n<Delay:300>\nMacro:<Ctrl><F1>\n",
                    "Warning on line 1: the macro key <F1> cannot be typed with Ctrl held; use <Ctrl F1>.\n"
                    "Warning on line 2: 300 after the colon is above 255; 44 is used.\n"
                    "Warning on line 3: the macro key <F1> cannot be typed with Ctrl held; use <Ctrl F1>.\n"
                    "Warning on line 3: the text ends inside this macro, which has no Endmacro line.\n"},
        // Lines meant as macro or end lines that compile as comments or keys.
        WarningCase{"PastedWithItsIndentation", "    A comment.\n    Macro:<Shift F1>\n    dir /w<Enter>\n    Endmacro\n",
                    "Warning on line 2: blanks before \"Macro:\": this line starts no macro.\n"
                    "Warning on line 4: blanks before \"Endmacro\": this line ends no macro.\n"
                    "Warning: the text holds no macro line, so the macro file holds no macro.\n"},
        WarningCase{"IndentedEndLineIsTyped", "Macro:<F1>\nabc\n\tEndmacro\nMacro:<F2>\nx\nEndmacro\n",
                    "Warning on line 3: blanks before \"Endmacro\": this line ends no macro.\n"},
        WarningCase{"MacroWithoutItsColon",
                    std::string("Macro <F5>\nMacro<F6>\nMacro;<F7>\nmacro x\nMacro\nMacro:<F8>\nMacro <F9>") + endMacro,
                    "Warning on line 1: \"Macro\" without its colon: this line starts no macro.\n"
                    "Warning on line 2: \"Macro\" without its colon: this line starts no macro.\n"
                    "Warning on line 3: \"Macro\" without its colon: this line starts no macro.\n"
                    "Warning on line 4: \"Macro\" without its colon: this line starts no macro.\n"
                    "Warning on line 5: \"Macro\" without its colon: this line starts no macro.\n"
                    "Warning on line 7: \"Macro\" without its colon: this line starts no macro.\n"},
        WarningCase{"MisspeltKeywords",
                    std::string("Marco:<F5>\nMakro:<F5>\nMacros: <F5>\nMcro:a\nMacro:<F6>\nab\nEndmarco\nEnd macro\n"
                                "endmacr\nEndmacro\nEnd-Macro\n"),
                    "Warning on line 1: the keyword is spelt \"Macro:\": this line starts no macro.\n"
                    "Warning on line 2: the keyword is spelt \"Macro:\": this line starts no macro.\n"
                    "Warning on line 3: the keyword is spelt \"Macro:\": this line starts no macro.\n"
                    "Warning on line 4: the keyword is spelt \"Macro:\": this line starts no macro.\n"
                    "Warning on line 7: the keyword is spelt \"Endmacro\": this line ends no macro.\n"
                    "Warning on line 8: the keyword is spelt \"Endmacro\": this line ends no macro.\n"
                    "Warning on line 9: the keyword is spelt \"Endmacro\": this line ends no macro.\n"
                    "Warning on line 11: the keyword is spelt \"Endmacro\": this line ends no macro.\n"},
        WarningCase{"EmptyText", "", "Warning: the text holds no macro line, so the macro file holds no macro.\n"},
        WarningCase{"OnlyComments", "Macros for work.\nMicro: a small thing\n",
                    "Warning: the text holds no macro line, so the macro file holds no macro.\n"},
        // Comments and keys that merely start like a keyword stay quiet.
        WarningCase{"WordsThatStartLikeKeywords",
                    std::string("Macros for work.\nMacro keys are these:\n   see below\n"
                                "Macro:<F1>\n  Macro keys\nMacro is typed\nEndmacro\nEnd of the macros.\n"),
                    ""},
        // What is fine stays quiet.
        WarningCase{"KeysThatFire",
                    std::string("Macro:<Ctrl F1>\na") + endMacro + "Macro:<Alt><Alt F5>\na" + endMacro +
                        "Macro:<Left Shift><Shift F3>\na" + endMacro + "Macro:<Left Shift><Ctrl u>\na" + endMacro +
                        "Macro:<Ctrl><Alt m>\na" + endMacro + "Macro:<Alt><Space>\na" + endMacro +
                        "Macro:<Ctrl><Esc>\na" + endMacro + "Macro:<Right Shift>A\na" + endMacro +
                        "Macro:<Alt>\t\na" + endMacro + "Macro:<F5>\n<Delay:255><Pause Until:1><Enter>" + endMacro +
                        "Macro:<Left Shift><Shift F5>\na" + endMacro + "Macro:<Left Shift><Gray Home>\na" + endMacro,
                    ""},
        WarningCase{"EarlierWithMoreShiftsHidesNothing", std::string("Macro:<Left Shift><Ctrl u>\na") + endMacro +
                                                             "Macro:<Ctrl u>\nb" + endMacro,
                    ""}),
    [](const testing::TestParamInfo<WarningCase>& info) { return std::string(info.param.name); });

// With -E each warning is printed twice, first as file, line and column without the full stop,
// then in the usual form. The column counts from 1. For a key that can't be typed it is 7, just
// behind "Macro:", where the key definition starts, although <F1> itself stands at column 13. The
// missing end line is reported at the start of the macro's own line, not where the text stops.
TEST(CompileWarnings, ComeWithTheFileLineAndColumnForEditors) {
    ScratchFolder folder;
    folder.write("m.txt", "Macro:<Ctrl><F1>\nab<Delay:300>\n");
    // The option stands behind the text name here and before it in the next test, so both orders
    // are covered.
    ProgramRun run = folder.txt2kvn({"m", "-E"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(warningsOf(run),
              "m.txt:1:7: warning: the macro key <F1> cannot be typed with Ctrl held; use <Ctrl F1>\n"
              "Warning on line 1: the macro key <F1> cannot be typed with Ctrl held; use <Ctrl F1>.\n"
              "m.txt:2:3: warning: 300 after the colon is above 255; 44 is used\n"
              "Warning on line 2: 300 after the colon is above 255; 44 is used.\n"
              "m.txt:1:1: warning: the text ends inside this macro, which has no Endmacro line\n"
              "Warning on line 1: the text ends inside this macro, which has no Endmacro line.\n");
}

// An editor line needs a position even where the warning has none: the one about a text without
// macros points at 1:1, while its plain form names no line. The indented line gives column 3, the
// first character after its two blanks.
TEST(CompileWarnings, NameTheFirstLineForATextWithoutMacros) {
    ScratchFolder folder;
    folder.write("m.txt", "  Macro:<F1>\n");
    ProgramRun run = folder.txt2kvn({"-E", "m"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(warningsOf(run),
              "m.txt:1:3: warning: blanks before \"Macro:\": this line starts no macro\n"
              "Warning on line 1: blanks before \"Macro:\": this line starts no macro.\n"
              "m.txt:1:1: warning: the text holds no macro line, so the macro file holds no macro\n"
              "Warning: the text holds no macro line, so the macro file holds no macro.\n");
    // A macro file is still written: 40 bytes in front of the store, then the 5-byte terminator
    // filled up to 16, which makes 56.
    EXPECT_EQ(folder.read("m.kvn").size(), 56u);
}

// A text whose macro file needs exactly storeBytes bytes in the engine:
// three or four macros of alternating keys (no runs), as the parity asks.
std::string textOfStoreBytes(uint32_t storeBytes) {
    // The store takes 5 bytes for each macro, 2 for each event and 5 for the terminator. Four
    // macros leave an even rest for an odd size, and three do so for an even one, so the division
    // on the next line loses nothing.
    uint32_t macros = storeBytes % 2 ? 4 : 3;
    // For 65,007 bytes this gives (65,007 - 5 - 20) / 2 = 32,491 events.
    uint32_t events = (storeBytes - 5 - 5 * macros) / 2;
    std::string text;
    const char* keys[] = {"<F1>", "<F2>", "<F3>", "<F4>"};
    for (uint32_t m = 0; m < macros; ++m) {
        // The last macro takes the remainder: 32,491 events become three times 8,122 and once
        // 8,125. Spreading them this way also keeps each macro below the limit of 16,383 events.
        uint32_t count = m + 1 < macros ? events / macros : events - (macros - 1) * (events / macros);
        text += std::string("Macro:") + keys[m] + "\n";
        // A line ends after 1,000 keys, below the limit of 1,023 characters. Runs continue across
        // line ends, so the keys must alternate there too: key 999 is "a" and key 1,000 is "b".
        // Two equal neighbours are no problem, but three would be packed and make the store
        // smaller than asked.
        for (uint32_t i = 0; i < count; ++i) text += (i % 1000 == 999) ? "a\n" : (i % 2 ? "a" : "b");
        text += "\nEndmacro\n";
    }
    return text;
}

// KVNRES and KVNRUN keep 512 bytes for recording beside the file, within
// 65,535: from 65,008 bytes on (4,064 paragraphs) they keep less, and say so.
TEST(CompileWarnings, SayWhenTheEngineKeepsLessRecordingRoom) {
    struct Case {
        uint32_t storeBytes;
        const char* warnings;
    };
    // The store is rounded up to the next 16-byte paragraph, with a full one added when it already
    // fits exactly. So 65,007 bytes take 65,008 and leave 527 of 65,535, which is enough for 512.
    // One byte more takes 65,024 and leaves 511. The largest store, 65,519, takes 65,520 and
    // leaves 15.
    const Case cases[] = {
        {65007, ""},
        {65008, "Warning: the engine keeps only 511 bytes for recording beside these macros, not 512.\n"},
        {65519, "Warning: the engine keeps only 15 bytes for recording beside these macros, not 512.\n"},
    };
    for (const Case& c : cases) {
        // The size is the only thing that tells the rounds of this loop apart in a failure
        // message.
        SCOPED_TRACE(c.storeBytes);
        ScratchFolder folder;
        folder.write("m.txt", textOfStoreBytes(c.storeBytes));
        ProgramRun run = folder.txt2kvn({"m"});
        EXPECT_EQ(run.exitCode, 0);
        // The search starts at 1 to skip the line feed that opens the output. Checking the size
        // first proves that textOfStoreBytes hit the intended number, without which the warning
        // below would be tested at the wrong bound.
        EXPECT_EQ(run.output.substr(0, run.output.find('\n', 1) + 1),
                  "\nThe macro file will require " + std::to_string(c.storeBytes) + " bytes of memory.\n");
        EXPECT_EQ(warningsOf(run), c.warnings);
    }
}

TEST(CompileWarnings, AreAllListedAndOnlyThoseThatHold) {
    // Forty numbers too large, then many macros on distinct keys (whose
    // hashes collide, so the text is read a second time) and one repeat.
    std::string text = "Macro:<F1>\n";
    for (int i = 0; i < 40; ++i) text += "<Delay:300>\n";
    text += "Endmacro\n";
    const char* letters = "qwertyuiopasdfghjklzxcvbnm";
    for (const char* prefix : {"<Alt ", "<Ctrl "})
        for (const char* letter = letters; *letter; ++letter)
            text += std::string("Macro:") + prefix + *letter + ">\nx\nEndmacro\n";
    // With these twelve there are 26 + 26 + 12 = 64 macros of three lines each.
    for (int f = 1; f <= 12; ++f) text += "Macro:<Shift F" + std::to_string(f) + ">\nx\nEndmacro\n";
    text += "Macro:<Alt q>\ny\nEndmacro\n";
    ScratchFolder folder;
    folder.write("m.txt", text);
    ProgramRun run = folder.txt2kvn({"m"});
    std::string warnings = warningsOf(run);
    // Forty numbers and one repeat. A higher count would mean that distinct keys were taken for
    // equal ones, or that the second reading reported the numbers again.
    EXPECT_EQ(std::count(warnings.begin(), warnings.end(), '\n'), 41);
    EXPECT_NE(warnings.find("Warning on line 41: 300 after the colon"), std::string::npos);
    size_t last = warnings.rfind("Warning on line ");
    EXPECT_EQ(warnings.substr(last), "Warning on line " + std::to_string(43 + 3 * 64) +
                                         ": the macro on line 43 has the same key and shift keys, so this one never "
                                         "plays.\n");
}

// Both a key that can't be typed and a number above 255 come before the bad token, yet the output
// has to be the error alone, with no memory line and no warnings.
TEST(CompileWarnings, NeverFollowAnError) {
    ScratchFolder folder;
    folder.write("m.txt", "Macro:<Ctrl><F1>\n<Delay:300><Bogus>\n");
    ProgramRun run = folder.txt2kvn({"m"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.output, "Key definition incorrect on line 2.\n<Delay:300><Bogus>\n           ^\n");
}

// The section bounds are row counts: the first and last rows of each
// section, and codes that several sections share, catch a bound that is off.
TEST(KeySections, FollowTheRowsOfTheKeyNameTable) {
    // A word can belong to several sections, so the expected value is a set of bits, and 0 stands
    // for none.
    struct Case {
        uint16_t word;
        uint8_t sections;
    };
    const Case cases[] = {
        {0x011B, KeyAloneSection | ShiftSection | CtrlSection},  // <Esc>, <Shift Esc>, <Ctrl Esc>
        {0x53E0, KeyAloneSection | ShiftSection},                // last row alone, last row with Shift
        {0x0221, ShiftSection},                                  // first one-character row with Shift
        {0x0300, CtrlSection},                                   // <Ctrl 2>
        {0x93E0, CtrlSection},                                   // last row with Ctrl
        {0x7800, AltSection},                                    // first row with Alt
        {0xA300, AltSection},                                    // last row with Alt
        {0x3920, KeyAloneSection | ShiftSection | CtrlSection | AltSection},
        {0xA400, AltSection},                                    // also "Setup", an application key
        {0x0001, 0},                                             // Alt and the keypad
        {0xA800, 0},                                             // Filer
        {0xFF00, 0},                                             // a keyword
        {0x0100, 0},                                             // in no row
    };
    // The sets must be equal, so a section too many fails as well as one too few. The word is
    // printed in hexadecimal, as it is written in the table.
    for (const Case& c : cases) EXPECT_EQ(keySectionsOf(c.word), c.sections) << std::hex << c.word;
}

// Reads a file below the source folder, whose path the build has to define. Binary mode keeps
// carriage returns and Ctrl-Z marks as they are. A file that can't be opened gives an empty text,
// which the test below doesn't pass over: txt2kvn warns about a text without macros.
std::string readSource(const std::string& relative) {
    std::ifstream file(std::string(KEYVANE_SOURCE_DIR) + "/" + relative, std::ios::binary);
    std::stringstream content;
    content << file.rdbuf();
    return content.str();
}

// Lists the .txt files of one folder as paths that readSource takes. They are sorted because
// readdir promises no order.
std::vector<std::string> listingsIn(const std::string& relative) {
    std::vector<std::string> names;
    DIR* folder = opendir((std::string(KEYVANE_SOURCE_DIR) + "/" + relative).c_str());
    // If the folder couldn't be opened the loop ends at once and the list stays empty, which the
    // caller's minimum counts catch.
    while (dirent* entry = folder ? readdir(folder) : nullptr) {
        std::string name = entry->d_name;
        // The length is tested first, because subtracting 4 from a shorter name would wrap around
        // and make compare throw.
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".txt") == 0) names.push_back(relative + "/" + name);
    }
    // closedir must not be given a null pointer.
    if (folder) closedir(folder);
    std::sort(names.begin(), names.end());
    return names;
}

TEST(CompileWarnings, NoneOnTheSamplesAndGoldenListings) {
    std::vector<std::string> files = listingsIn("samples");
    std::vector<std::string> golden = listingsIn("tests/golden");
    // Without these minimum counts, a moved or empty folder would let the loop below pass without
    // testing anything.
    ASSERT_GE(files.size(), 4u);
    ASSERT_GE(golden.size(), 4u);
    files.insert(files.end(), golden.begin(), golden.end());
    for (const std::string& file : files) {
        ScratchFolder folder;
        folder.write("m.txt", readSource(file));
        ProgramRun run = folder.txt2kvn({"m"});
        // The file name goes with both checks, since each listing is copied to the same m.txt and
        // the output alone wouldn't tell which one failed.
        EXPECT_EQ(run.exitCode, 0) << file;
        EXPECT_EQ(warningsOf(run), "") << file;
    }
}

}  // namespace
