// The Linux converters as command-line tools: "-" for the standard input
// and output, problems on standard error and the report on standard
// output, --version, options only with "-" (a "/" starts a path), and a
// message for an option they do not know.
#include <gtest/gtest.h>

#include "converter_run.h"

namespace {

const std::string text = "Macro:<F1>\nabc\nEndmacro\nMacro:<Ctrl><F2>\nx\nEndmacro\n";
const std::string memoryLine = "\nThe macro file will require 23 bytes of memory.\n";
const std::string warning = "Warning on line 4: the macro key <F2> cannot be typed with Ctrl held; use <Ctrl F2>.\n";

// The macro file and the listing of text, as the programs write them to files.
struct Files {
    std::string macros;
    std::string listing;
};

Files filesOf(const std::string& listingText) {
    ScratchFolder folder;
    folder.write("m.txt", listingText);
    EXPECT_EQ(folder.txt2kvn({"m.txt", "m.kvn"}).exitCode, 0);
    EXPECT_EQ(folder.kvn2txt({"m.kvn", "l.txt"}).exitCode, 0);
    return {folder.read("m.kvn"), folder.read("l.txt")};
}

TEST(UnixTools, ReadAndWriteTheStandardStreams) {
    const Files expected = filesOf(text);
    struct Case {
        const char* name;
        bool compile;  // txt2kvn, else kvn2txt
        std::vector<std::string> arguments;
        bool fedMacros;  // the standard input gets the macro file, else the text
        std::string standardOutput;
        std::string standardError;
        std::vector<std::string> written;  // files the run leaves, besides its input
    };
    const Case cases[] = {
        {"text in, macro file out", true, {"-", "-"}, false, expected.macros, memoryLine + warning, {}},
        {"no output name: the standard output", true, {"-"}, false, expected.macros, memoryLine + warning, {}},
        {"text in, file out: the report stays on standard output", true, {"-", "out.kvn"}, false, memoryLine,
         warning, {"out.kvn"}},
        {"a check of the standard input", true, {"-C", "-"}, false, memoryLine, warning, {}},
        {"macro file in, listing out", false, {"-", "-"}, true, expected.listing, "", {}},
        {"macro file in, listing to a file", false, {"-", "out.txt"}, true, "", "", {"out.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder folder;
        StreamRun run = folder.runWithInput(c.compile ? TXT2KVN_PATH : KVN2TXT_PATH, c.arguments,
                                            c.fedMacros ? expected.macros : text);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.standardOutput, c.standardOutput);
        EXPECT_EQ(run.standardError, c.standardError);
        for (const std::string& name : c.written)
            EXPECT_EQ(folder.read(name), c.compile ? expected.macros : expected.listing);
        EXPECT_FALSE(folder.exists("-")) << "a file named -";
        EXPECT_FALSE(folder.exists("-.kvn"));
        EXPECT_FALSE(folder.exists("-.txt"));
    }
}

TEST(UnixTools, PutProblemsOnStandardErrorAndNothingElseOnAFailedOutput) {
    struct Case {
        const char* name;
        bool compile;
        std::vector<std::string> arguments;
        std::string input;
        std::string standardError;
    };
    const Case cases[] = {
        {"a compile error writes no macro file out", true, {"-", "-"}, "Macro:<F1>\nab<Bogus>\n",
         "Key definition incorrect on line 2.\nab<Bogus>\n  ^\n"},
        {"a missing text", true, {"nosuch"}, "", "Text file [nosuch.txt] not found.\n"},
        {"not a macro file", false, {"-", "-"}, "not one", "File [-] is not a MACRO file.\n"},
        {"a missing macro file", false, {"nosuch", "-"}, "", "Macro file [nosuch.kvn] not found.\n"},
        {"no name at all", false, {}, "", "Usage:  kvn2txt <macrofile>[.kvn] <textfile>[.txt]\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder folder;
        StreamRun run = folder.runWithInput(c.compile ? TXT2KVN_PATH : KVN2TXT_PATH, c.arguments, c.input);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.standardError, c.standardError);
        // A failed listing still ends its text, as a listing file would.
        EXPECT_TRUE(run.standardOutput.empty() || run.standardOutput == "\n") << run.standardOutput;
    }
}

TEST(UnixTools, OptionsStartWithADashAndASlashStartsAPath) {
    ScratchFolder folder;
    folder.write("m.txt", text);
    const std::string here = folder.path();
    struct Case {
        bool compile;
        std::vector<std::string> arguments;
        int exitCode;
        std::string output;   // both streams
        const char* written;  // a file the run writes, or nullptr
    };
    const Case cases[] = {
        {true, {"--version"}, 0, "txt2kvn (Keyvane) 1.1\n", nullptr},
        {false, {"m.kvn", "--version"}, 0, "kvn2txt (Keyvane) 1.1\n", nullptr},
        {true, {here + "/m.txt", here + "/abs"}, 0, memoryLine + warning, "abs.kvn"},
        {false, {here + "/abs.kvn", here + "/abs.lst"}, 0, "", "abs.lst"},
        {false, {"-f", "-L30", "-r", "abs.kvn", "opts.txt"}, 0, "", "opts.txt"},
        {true, {"-x", "m"}, 1, "Option [-x] is not known; txt2kvn -h lists the options.\n", nullptr},
        {false, {"abs", "-Lx"}, 1, "Option [-Lx] is not known; kvn2txt -h lists the options.\n", nullptr},
        {false, {"abs", "-Fr"}, 1, "Option [-Fr] is not known; kvn2txt -h lists the options.\n", nullptr},
        {true, {"/C", "m"}, 1, "Text file [/C.TXT] not found.\n", nullptr},  // a path, not the option
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments[0]);
        ProgramRun run = c.compile ? folder.txt2kvn(c.arguments) : folder.kvn2txt(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(run.output, c.output);
        if (c.written != nullptr) {
            EXPECT_TRUE(folder.exists(c.written));
        }
    }
}

}  // namespace
