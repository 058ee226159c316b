#include <gtest/gtest.h>

#include "convert/file_names.h"

namespace {

struct NameCase {
    const char* input;
    const char* output;  // nullptr: not given
    const char* expectedInput;
    const char* expectedOutput;
};

TEST(DeriveConverterNames, AddsExtensionsAndCutsAtTheLastDot) {
    const NameCase cases[] = {
        {"work", nullptr, "work.txt", "work.kvn"},
        {"work.lst", nullptr, "work.lst", "work.kvn"},
        {"a.b.c", nullptr, "a.b.c", "a.b"},  // the cut keeps an earlier ".", so no extension
        {"work", "out", "work.txt", "out.kvn"},
        {"work", "out.bin", "work.txt", "out.bin"},
        {"macros.kvn", nullptr, "macros.kvn", "macros.kvn"},  // the same file: the compiler refuses it
        // A "." in a folder's part: the output still gets its extension.
        {"..\\FIRST.TXT", nullptr, "..\\FIRST.TXT", "..\\FIRST.kvn"},
        {"..\\FIRST", nullptr, "..\\FIRST", "..\\FIRST.kvn"},  // the input's own try comes when opening
        {"./prompt.txt", nullptr, "./prompt.txt", "./prompt.kvn"},
        {"dir.v2/work", nullptr, "dir.v2/work", "dir.v2/work.kvn"},
        {"C:.\\W", nullptr, "C:.\\W", "C:.\\W.kvn"},
        {"work", "../out", "work.txt", "../out.kvn"},
        {"work", "../out.bin", "work.txt", "../out.bin"},
    };
    for (const NameCase& c : cases) {
        ConverterNames names;
        ASSERT_TRUE(deriveConverterNames(c.input, c.output, ".txt", ".kvn", names));
        EXPECT_STREQ(names.input, c.expectedInput) << c.input;
        EXPECT_STREQ(names.output, c.expectedOutput) << c.input;
    }
}

// On Linux the extensions that the converters add follow the name's case.
TEST(DeriveConverterNames, FollowTheLetterCaseOfTheNameWhereNamesKeepIt) {
    const NameCase cases[] = {
        {"PROMPT", nullptr, "PROMPT.TXT", "PROMPT.KVN"},
        {"prompt", nullptr, "prompt.txt", "prompt.kvn"},
        {"Prompt", nullptr, "Prompt.txt", "Prompt.kvn"},  // small letters: small extension
        {"PROMPT.TXT", nullptr, "PROMPT.TXT", "PROMPT.KVN"},
        {"docs/PROMPT.TXT", nullptr, "docs/PROMPT.TXT", "docs/PROMPT.KVN"},  // only the last part counts
        {"DOCS/prompt.txt", nullptr, "DOCS/prompt.txt", "DOCS/prompt.kvn"},
        {"X1", "OUT", "X1.TXT", "OUT.KVN"},
        {"123", nullptr, "123.txt", "123.kvn"},  // no letter at all
    };
    for (const NameCase& c : cases) {
        ConverterNames names;
        ASSERT_TRUE(deriveConverterNames(c.input, c.output, ".txt", ".kvn", names, true));
        EXPECT_STREQ(names.input, c.expectedInput) << c.input;
        EXPECT_STREQ(names.output, c.expectedOutput) << c.input;
    }
}

// A name of fileNameCapacity characters leaves no room for the closing zero, even before ".txt" is
// added.
TEST(DeriveConverterNames, RefusesANameThatDoesNotFit) {
    std::string longName(fileNameCapacity, 'x');
    ConverterNames names;
    EXPECT_FALSE(deriveConverterNames(longName.c_str(), nullptr, ".txt", ".kvn", names));
}

TEST(SideFileName, StaysInTheSameFolderWithAnotherExtension) {
    char side[fileNameCapacity];
    ASSERT_TRUE(sideFileName("C:\\MACROS\\WORK.KVN", side, sizeof(side)));
    EXPECT_STREQ(side, "C:\\MACROS\\WORK.$$$");
    // The dot in "dir.v2" belongs to the folder, so the new extension is appended to "work" and
    // the folder name is not cut.
    ASSERT_TRUE(sideFileName("dir.v2/work", side, sizeof(side)));
    EXPECT_STREQ(side, "dir.v2/work.$$$");
}

}  // namespace
