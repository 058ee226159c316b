// No silent loss: each converter keeps the file it replaces as a backup of
// its own, says so, and txt2kvn -C checks a text without writing anything.
#include <gtest/gtest.h>

#include <dirent.h>

#include <set>

#include "converter_run.h"

namespace {

// Collects the entries that do not start with a dot, which also drops "." and "..". A set makes
// the comparison independent of the order readdir gives. If the folder cannot be opened, the loop
// ends at once and the set is empty.
std::set<std::string> namesIn(const ScratchFolder& folder) {
    std::set<std::string> names;
    DIR* dir = opendir(folder.path().c_str());
    while (dirent* entry = dir ? readdir(dir) : nullptr)
        if (entry->d_name[0] != '.') names.insert(entry->d_name);
    if (dir) closedir(dir);
    return names;
}

const std::string goodText = "Macro:<F1>\nabc\nEndmacro\n";
const std::string otherText = "Macro:<F2>\nxyz\nEndmacro\n";
// The size for both texts above: 5 header bytes, three events of 2 bytes and the 5-byte end record
// make 16.
const std::string memory16 = "\nThe macro file will require 16 bytes of memory.\n";

TEST(Backups, TxtToKvnKeepsTheOldMacroFile) {
    ScratchFolder folder;
    folder.write("mine.txt", goodText);
    ASSERT_EQ(folder.txt2kvn({"mine"}).exitCode, 0);
    std::string saved = folder.read("mine.kvn");
    // Another key and another body, so the new macro file must differ from the saved one and a
    // mix-up of file and backup would show.
    folder.write("mine.txt", otherText);
    ProgramRun run = folder.txt2kvn({"mine"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, memory16 + "Old macro file [mine.kvn] kept as [mine.kbk].\n");
    EXPECT_EQ(folder.read("mine.kbk"), saved);
    EXPECT_NE(folder.read("mine.kvn"), saved);
    // A third compile replaces the backup with the newest old file.
    std::string second = folder.read("mine.kvn");
    // The text is unchanged, so m.kvn gets the same bytes again; what moves is the backup, from
    // the first file to the second.
    ASSERT_EQ(folder.txt2kvn({"mine"}).exitCode, 0);
    EXPECT_EQ(folder.read("mine.kbk"), second);
    // The whole folder is compared, so a side file left behind would fail the test too.
    EXPECT_EQ(namesIn(folder), (std::set<std::string>{"mine.txt", "mine.kvn", "mine.kbk"}));
}

// The macro file does not hold the comment line, so the new listing lacks it and the backup is the
// one place where it survives.
TEST(Backups, KvnToTxtKeepsTheOldListing) {
    ScratchFolder folder;
    folder.write("commands.txt", "hand-written comments\n" + goodText);
    ASSERT_EQ(folder.txt2kvn({"commands"}).exitCode, 0);
    ProgramRun run = folder.kvn2txt({"commands"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, "Old text file [commands.txt] kept as [commands.tbk].\n");
    EXPECT_EQ(folder.read("commands.tbk"), "hand-written comments\n" + goodText);
    EXPECT_EQ(folder.read("commands.txt"), "Macro:<F1>\nabc\nEndmacro\n\n\n");
    // Both converters back up under names of their own.
    ASSERT_EQ(folder.txt2kvn({"commands.tbk", "commands.kvn"}).exitCode, 0);
    EXPECT_EQ(namesIn(folder),
              (std::set<std::string>{"commands.txt", "commands.tbk", "commands.kvn", "commands.kbk"}));
    EXPECT_EQ(folder.read("commands.tbk"), "hand-written comments\n" + goodText);
}

TEST(Backups, TakeTheCaseOfTheExtension) {
    ScratchFolder folder;
    folder.write("IN.TXT", goodText);
    // Not a macro file at all: what is replaced is kept whatever it contains.
    folder.write("OUT.KVN", "old");
    ProgramRun run = folder.txt2kvn({"IN.TXT", "OUT.KVN"});
    EXPECT_EQ(run.output, memory16 + "Old macro file [OUT.KVN] kept as [OUT.KBK].\n");
    EXPECT_EQ(folder.read("OUT.KBK"), "old");
    folder.write("LIST.TXT", "old listing");
    // OUT.KVN is by now the real macro file from the compile above, so it can be listed.
    run = folder.kvn2txt({"OUT.KVN", "LIST.TXT"});
    EXPECT_EQ(run.output, "Old text file [LIST.TXT] kept as [LIST.TBK].\n");
    EXPECT_EQ(folder.read("LIST.TBK"), "old listing");
}

TEST(Backups, NoneWhenNothingIsReplaced) {
    ScratchFolder folder;
    folder.write("m.txt", goodText);
    EXPECT_EQ(folder.txt2kvn({"m"}).output, memory16);
    EXPECT_EQ(folder.kvn2txt({"m.kvn", "list.txt"}).output, "");
    // A failed compile replaces nothing, so it keeps no backup either.
    folder.write("m.txt", "Macro:<F1>\n<Bogus>\n");
    EXPECT_EQ(folder.txt2kvn({"m"}).exitCode, 1);
    EXPECT_EQ(namesIn(folder), (std::set<std::string>{"m.txt", "m.kvn", "list.txt"}));
}

// Keeping a backup must not destroy the input or the output. Compiling m.kbk to m.kvn would rename
// the old m.kvn over the text being read, and for the output m.kbk the backup would have the very
// name of the new file. Each program then refuses with exit code 1, although a compile has already
// reported its size.
TEST(Backups, RefuseWhenTheBackupWouldLoseAFile) {
    struct Case {
        const char* program;
        std::vector<std::string> arguments;
        std::string output;
    };
    const Case cases[] = {
        // The backup name is the input itself.
        {"txt2kvn", {"m.kbk", "m.kvn"}, memory16 + "Old macro file [m.kvn] could not be kept as a backup; nothing was written.\n"},
        {"kvn2txt", {"m.tbk", "m.txt"}, "Old text file [m.txt] could not be kept as a backup; nothing was written.\n"},
        // The backup name is the output itself.
        {"txt2kvn", {"m.txt", "m.kbk"}, memory16 + "Old macro file [m.kbk] could not be kept as a backup; nothing was written.\n"},
    };
    for (const Case& c : cases) {
        ScratchFolder folder;
        folder.write("m.txt", goodText);
        folder.write("m.kvn", "old macros");
        folder.write("m.kbk", goodText);
        // Makes m.tbk a valid macro file, so that kvn2txt gets as far as the backup step when it
        // reads it.
        ASSERT_EQ(folder.txt2kvn({"m.txt", "m.tbk"}).exitCode, 0);
        folder.write("m.kvn", "old macros");
        std::set<std::string> before = namesIn(folder);
        ProgramRun run = std::string(c.program) == "txt2kvn" ? folder.txt2kvn(c.arguments) : folder.kvn2txt(c.arguments);
        EXPECT_EQ(run.output, c.output);
        EXPECT_EQ(run.exitCode, 1);
        // The same names as before mean no new file and no side file; the contents of three of
        // them are checked next.
        EXPECT_EQ(namesIn(folder), before) << c.output;
        EXPECT_EQ(folder.read("m.kvn"), "old macros");
        EXPECT_EQ(folder.read("m.txt"), goodText);
        EXPECT_EQ(folder.read("m.kbk"), goodText);
    }
}

TEST(CheckOnly, ReportsLikeACompileAndWritesNothing) {
    struct Case {
        std::vector<std::string> arguments;
        std::string text;
        std::string output;
        int exitCode;
    };
    const Case cases[] = {
        {{"-C", "m"}, goodText, memory16, 0},
        {{"m", "-c"}, goodText, memory16, 0},
        {{"-c", "m.txt", "m.txt"}, goodText, memory16, 0},  // no output, so none to clash with the text
        {{"-C", "m"}, "Macro:<Ctrl><F1>\nabc\nEndmacro\n",
         memory16 + "Warning on line 1: the macro key <F1> cannot be typed with Ctrl held; use <Ctrl F1>.\n", 0},
        {{"-C", "m"}, "Macro:<F1>\na<Bogus>\n", "Key definition incorrect on line 2.\na<Bogus>\n ^\n", 1},
        {{"-C", "-E", "m"}, "Macro:<F1>\na<Bogus>\n",
         "m.txt:2:2: error: Key definition incorrect on line 2.\n"
         "Key definition incorrect on line 2.\na<Bogus>\n ^\n", 1},
        {{"-C", "absent"}, "", "Text file [absent.txt] not found.\n", 1},
        {{"-C"}, "", "Usage:  txt2kvn <textfile>[.txt] <macrofile>[.kvn]\n", 1},
    };
    for (const Case& c : cases) {
        ScratchFolder folder;
        folder.write("m.txt", c.text);
        folder.write("m.kvn", "old macros");
        ProgramRun run = folder.txt2kvn(c.arguments);
        EXPECT_EQ(run.output, c.output);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.output;
        EXPECT_EQ(namesIn(folder), (std::set<std::string>{"m.txt", "m.kvn"})) << c.output;
        EXPECT_EQ(folder.read("m.kvn"), "old macros");
    }
}

// The editor line comes first and the usual message follows unchanged. Columns count from 1:
// "ab<Bogus>c" has two blanks before the caret, so the column is 3. For a line that is too long it
// is 1024, the first character past the limit.
TEST(EditorMessages, GiveFileLineAndColumnBeforeEachError) {
    struct Case {
        std::string text;
        std::string output;
    };
    const Case cases[] = {
        {"Macro:<F1>\nab<Bogus>c\n",
         "m.txt:2:3: error: Key definition incorrect on line 2.\nKey definition incorrect on line 2.\nab<Bogus>c\n  ^\n"},
        {"x\nMacro:<Alt>\n",
         "m.txt:2:7: error: No key definition for Macro on line 2.\nNo key definition for Macro on line 2.\n"
         "Macro:<Alt>\n      ^\n"},
        {"Macro:<F1>\n" + std::string(1024, 'a') + "\n",
         "m.txt:2:1024: error: Line 2 is longer than 1023 characters.\nLine 2 is longer than 1023 characters.\n"},
    };
    for (const Case& c : cases) {
        ScratchFolder folder;
        folder.write("m.txt", c.text);
        ProgramRun run = folder.txt2kvn({"-e", "m"});
        EXPECT_EQ(run.output, c.output);
        EXPECT_EQ(run.exitCode, 1);
    }
}

TEST(TxtToKvnOptions, OnLinuxADashWithAKnownLetterIsAnOptionAndASlashStartsAPath) {
    ScratchFolder folder;
    folder.write("m.txt", goodText);
    ProgramRun run = folder.txt2kvn({folder.path() + "/m.txt", "out"});
    EXPECT_EQ(run.output, memory16);
    EXPECT_TRUE(folder.exists("out.kvn"));
    for (const char* unknown : {"-Q", "-Cx", "--check"}) {
        run = folder.txt2kvn({"m", unknown});
        EXPECT_EQ(run.output, std::string("Option [") + unknown + "] is not known; txt2kvn -h lists the options.\n");
        EXPECT_EQ(run.exitCode, 1);
    }
}

}  // namespace
