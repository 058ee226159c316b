// kvn2txt -R: a listing that txt2kvn compiles back to the very same macro
// file, for every event word, however it was written.
#include <gtest/gtest.h>

#include <random>

#include "converter_run.h"

namespace {

// Named cases pair a store of macro records with the exact listing expected from it, and one
// parameterized body lists each store, compares the text and compiles it back. A separate test
// pins the listing made without -R, which is checked as text only. The last test builds stores
// from randomWords under fixed seeds and has no expected text, so it checks only that the bytes
// come back. Each run works in its own ScratchFolder, where m.kvn leads to m.txt and then to
// back.kvn.
struct LosslessCase {
    // Becomes the last part of the test's name, so it must be unique in the suite and hold only
    // letters, digits and underscores.
    const char* name;
    // Whole macro records without the terminator, which the test body appends once.
    std::string store;
    std::string listing;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// LosslessCase. Without it a failure would show the parameter as raw object bytes.
void PrintTo(const LosslessCase& c, std::ostream* out) { *out << c.name; }

class LosslessListing : public testing::TestWithParam<LosslessCase> {};

// The listing as expected, and it compiles back to the same bytes.
TEST_P(LosslessListing, ListsAndCompilesBack) {
    const LosslessCase& c = GetParam();
    ScratchFolder folder;
    std::string file = macroFileWith(c.store + terminatorRecord());
    folder.write("m.kvn", file);
    ProgramRun run = folder.kvn2txt({"-R", "m"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    // A listing run must also stay silent: a message fails the case even when the exit code is 0.
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(folder.read("m.txt"), c.listing);
    ProgramRun compiled = folder.txt2kvn({"m.txt", "back.kvn"});
    EXPECT_EQ(compiled.exitCode, 0) << compiled.output;
    // Compared inside EXPECT_TRUE so that a mismatch prints the compiler's messages and not two
    // binary files.
    EXPECT_TRUE(folder.read("back.kvn") == file) << compiled.output;
}

// A key word holds the scan code in its high byte and the character in its low byte: 0x1E61 is
// scan code 1E with 'a'. f1 is a bare scan code because macroRecord takes the two halves of the
// macro's key separately.
const uint16_t keyA = 0x1E61, keyM = 0x326D, keyE = 0x1265, less = 0x333C, greater = 0x343E, f1 = 0x3B;

// In a match screen the low byte of the FA word is the text length, and the next word holds the
// row below and the column above, both from 0. The text follows low byte first. So FA03 0018 3E41
// 0042 is three characters at row 24, column 0, listed as 25,1,A>>B with its '>' doubled. The high
// byte of the last word only fills up the odd length.
INSTANTIATE_TEST_SUITE_P(
    Forms, LosslessListing,
    testing::Values(
        LosslessCase{"LessKeyIsDoubled", macroRecord(f1, 0, 0, {less, keyA, less}), "Macro:<F1>\n<<a<<\nEndmacro\n\n\n"},
        LosslessCase{"GreaterInMatchTextIsDoubled", macroRecord(f1, 0, 0, {0xFA03, 0x0018, 0x3E41, 0x0042}),
                     "Macro:<F1>\n<Match Screen:25,1,A>>B>\nEndmacro\n\n\n"},
        LosslessCase{"GreaterKeyBehindAMatchGoesOnTheNextLine",
                     macroRecord(f1, 0, 0, {0xFA01, 0x0000, 0x0078, greater}),
                     "Macro:<F1>\n<Match Screen:1,1,x>\n>\nEndmacro\n\n\n"},
        LosslessCase{"WordsWithoutATokenStandRaw",
                     macroRecord(f1, 0, 0, {0xA800, 0x000A, 0x000D, 0x001A, 0xF100, 0x0000, 0x003C, 0xFD01}),
                     "Macro:<F1>\n<Key:A800><Key:000A><Key:000D><Key:001A><Key:F100><Key:0000>\n"
                     "<Key:003C><Key:FD01>\nEndmacro\n\n\n"},
        LosslessCase{"ThirdEqualKeyStandsRaw", macroRecord(f1, 0, 0, {keyA, keyA, keyA, keyA, keyA}),
                     "Macro:<F1>\naa<Key:1E61>aa\nEndmacro\n\n\n"},
        LosslessCase{"RepeatOfAKeyListsThatManyKeys", macroRecord(f1, 0, 0, {0xFB04, keyA, keyA}),
                     "Macro:<F1>\naaaa<Key:1E61>\nEndmacro\n\n\n"},
        LosslessCase{"RepeatsTxtToKvnWouldNotWriteStandRaw",
                     macroRecord(f1, 0, 0, {0xFB02, keyA, 0xFB09, 0xFF03, keyA, 0xFB03, keyA, 0xFB}),
                     "Macro:<F1>\n<Key:FB02>a<Key:FB09><Delay:3>a<Key:FB03>a\xFB\nEndmacro\n\n\n"},
        LosslessCase{"ShiftStatesWithLockBits", macroRecord(f1, 0, 0, {0xFC18, 0xFC00, 0xFC0F}),
                     "Macro:<F1>\n<Shift Clear:24>\n<Shift Clear>\n<Alt><Ctrl><Left Shift><Right Shift>\nEndmacro\n\n\n"},
        LosslessCase{"MacroLineNamesEveryShiftBit", macroRecord(0x2D, 0, 0x98, {}),
                     "Macro:<Alt><Shift Clear:144><Alt x>\n\nEndmacro\n\n\n"},
        LosslessCase{"MacroKeysWithoutATokenStandRaw", macroRecord(0xA8, 0, 0, {}) + macroRecord(0x00, 0x3C, 0, {}) +
                                                           macroRecord(0x33, 0x3C, 0, {}),
                     "Macro:<Key:A800>\n\nEndmacro\n\nMacro:<Key:003C>\n\nEndmacro\n\nMacro:<<\n\nEndmacro\n\n\n"},
        // A line must not begin like "Macro:" or "Endmacro".
        LosslessCase{"LinesNeverStartWithTheMOrEOfAnEndLine",
                     macroRecord(f1, 0, 0, {keyM, 0x1E61, 0x2E63, keyE, keyA, 0xFB05, keyE}),
                     "Macro:<F1>\n<Key:326D>acea<Key:FB05>e\nEndmacro\n\n\n"},
        LosslessCase{"NorAfterAWrap",
                     macroRecord(f1, 0, 0,
                                 [] {
                                     std::vector<uint16_t> words;
                                     // Alternating a and b keeps equal keys apart, so neither a
                                     // repeat nor a raw third key changes the width. The 65 keys
                                     // fill the first line, which puts the e that follows at the
                                     // start of the next one.
                                     for (int i = 0; i < 65; ++i) words.push_back(i % 2 ? 0x3062 : keyA);
                                     for (uint16_t word : {keyE, keyA, uint16_t{0x2E63}}) words.push_back(word);
                                     return words;
                                 }()),
                     "Macro:<F1>\n" + [] {
                         std::string line;
                         // Must use the same count and the same order as the loop that builds the
                         // words.
                         for (int i = 0; i < 65; ++i) line += i % 2 ? 'b' : 'a';
                         return line;
                     }() + "\n<Key:1265>ac\nEndmacro\n\n\n"},
        LosslessCase{"BrokenMatchScreensStandRaw",
                     macroRecord(f1, 0, 0, {0xFA02, 0x0064, 0x4241, 0xFA01, 0x0000, 0x010A, 0xFA00, 0x0000}),
                     "Macro:<F1>\n<Key:FA02><Key:0064><Key:4241><Key:FA01><Key:0000><Key:010A>\n"
                     "<Key:FA00><Key:0000>\nEndmacro\n\n\n"}),
    [](const testing::TestParamInfo<LosslessCase>& info) { return std::string(info.param.name); });

// Without -R the '<' stays single, FB03 with a becomes three plain keys and A800 becomes a bare
// name, where the cases above expect <<, <Key:FB03>a and <Key:A800>.
TEST(LosslessListing, PlainListingStaysAsItWas) {
    ScratchFolder folder;
    folder.write("m.kvn", macroFileWith(macroRecord(0x2D, 0, 8, {less, 0xFB03, keyA, 0xA800}) + terminatorRecord()));
    ASSERT_EQ(folder.kvn2txt({"m"}).exitCode, 0);
    EXPECT_EQ(folder.read("m.txt"), "Macro:<Alt x>\n<aaaFiler\nEndmacro\n\n\n");
}

// Words of every kind, and the shapes that trip a listing up: runs, repeats,
// match screens with awkward texts, lock bits, m and e at line starts.
std::vector<uint16_t> randomWords(std::mt19937& random, unsigned count) {
    // Gives 0 to n - 1, so n must not be 0. The modulo avoids the standard distributions, whose
    // results differ between libraries.
    auto pick = [&](unsigned n) { return static_cast<unsigned>(random() % n); };
    static const uint16_t awkward[] = {0x333C, 0x343E, 0x326D, 0x324D, 0x1265, 0x1245, 0x3920, 0x0009, 0x000A,
                                       0x000D, 0x001A, 0x00FF, 0x0000, 0x273A, 0x1C0D, 0xA800, 0x4700};
    std::vector<uint16_t> words;
    // The count is checked only between items, and one item can add up to eight words, so the list
    // may overshoot.
    while (words.size() < count) {
        // Cases 0 to 5 get one draw in ten each; the other four go to a single awkward key.
        switch (pick(10)) {
        case 0: words.push_back(static_cast<uint16_t>(random())); break;  // any word at all
        case 1: words.push_back(static_cast<uint16_t>(((0xF9 + pick(7)) << 8) | pick(256))); break;  // event kinds
        case 2: {
            uint16_t key = awkward[pick(sizeof(awkward) / sizeof(awkward[0]))];
            for (unsigned i = 0, n = 1 + pick(5); i < n; ++i) words.push_back(key);
            break;
        }
        // Only the repeat word is written. What it repeats is whatever the next item brings, or
        // nothing at the end of the list.
        case 3: words.push_back(static_cast<uint16_t>(0xFB00 | pick(256))); break;
        case 4: {
            uint8_t length = static_cast<uint8_t>(pick(12));
            words.push_back(static_cast<uint16_t>(0xFA00 | length));
            // Both ranges reach two past what a listing can name: row 0x64 is 100, one beyond the
            // last row, and such a screen must stand raw.
            words.push_back(static_cast<uint16_t>((pick(82) << 8) | pick(102)));
            // The space also ends the escape, since \x00d would read as the single character 0x0D.
            // sizeof counts the closing zero, so that can be drawn too.
            static const char text[] = "ab>>c<\n\r\x1A\x00 d";
            for (unsigned i = 0; i < (length + 1u) / 2; ++i)
                words.push_back(static_cast<uint16_t>(text[pick(sizeof(text))] | (text[pick(sizeof(text))] << 8)));
            break;
        }
        case 5: words.push_back(static_cast<uint16_t>(0xFC00 | pick(256))); break;
        default: words.push_back(awkward[pick(sizeof(awkward) / sizeof(awkward[0]))]); break;
        }
    }
    // Cuts the overshoot, which can leave a match screen without part of its text or a run
    // shortened.
    words.resize(count);
    return words;
}

TEST(LosslessListing, RandomMacroFilesCompileBackToTheSameBytes) {
    const std::vector<std::vector<std::string>> layouts = {{"-R"}, {"-R", "-F"}, {"-r", "-L0"}, {"-R", "-L3000"}};
    for (unsigned seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        std::string store;
        for (unsigned macro = 0, macros = 1 + random() % 5; macro < macros; ++macro) {
            uint16_t key = static_cast<uint16_t>(random());
            if (key == 0) key = 0x3B00;
            store += macroRecord(static_cast<uint8_t>(key >> 8), static_cast<uint8_t>(key), static_cast<uint8_t>(random()),
                                 randomWords(random, random() % 400));
        }
        std::string file = macroFileWith(store + terminatorRecord());
        ScratchFolder folder;
        folder.write("m.kvn", file);
        const std::vector<std::string>& options = layouts[seed % layouts.size()];
        std::vector<std::string> arguments = options;
        arguments.push_back("m");
        ProgramRun listed = folder.kvn2txt(arguments);
        ASSERT_EQ(listed.exitCode, 0) << listed.output;
        ProgramRun compiled = folder.txt2kvn({"m.txt", "back.kvn"});
        ASSERT_EQ(compiled.exitCode, 0) << compiled.output;
        EXPECT_TRUE(folder.read("back.kvn") == file) << "options " << options.back() << "\n" << folder.read("m.txt");
    }
}

}  // namespace
