// "/?" on the converters: the usage text on standard output, exit code 0,
// and nothing read or written, wherever the request stands. The Linux
// spellings -h and --help do the same.
#include <gtest/gtest.h>

#include "convert/converter_help.h"
#include "converter_run.h"

namespace {

TEST(ConverterHelp, AnyHelpSpellingShowsTheTextAndTouchesNoFile) {
    const std::vector<std::vector<std::string>> commandLines = {
        {"/?"}, {"-?"}, {"-h"}, {"--help"}, {"/?x"}, {"in", "/?"}, {"-?", "in", "out"},
    };
    for (const auto& arguments : commandLines) {
        SCOPED_TRACE(arguments.front() + (arguments.size() > 1 ? " ..." : ""));
        ScratchFolder folder;
        folder.write("in.kvn", macroFileWith(macroRecord(0x3B, 0, 0, {0x1E61}) + terminatorRecord()));
        folder.write("in.txt", "Macro:<F1>\na\nEndmacro\n");
        ProgramRun listing = folder.kvn2txt(arguments);
        EXPECT_EQ(listing.output, kvn2txtHelp);
        EXPECT_EQ(listing.exitCode, 0);
        ProgramRun compile = folder.txt2kvn(arguments);
        EXPECT_EQ(compile.output, txt2kvnHelp);
        EXPECT_EQ(compile.exitCode, 0);
        EXPECT_EQ(folder.read("in.txt"), "Macro:<F1>\na\nEndmacro\n");
        EXPECT_EQ(folder.read("in.kvn"), macroFileWith(macroRecord(0x3B, 0, 0, {0x1E61}) + terminatorRecord()));
        EXPECT_FALSE(folder.exists("out.txt") || folder.exists("out.kvn") || folder.exists("in.$$$"));
    }
}

TEST(ConverterHelp, OtherDashWordsAreUnknownOptionsAndOthersFileNames) {
    // On Linux -x is an option kvn2txt does not know; "?" without a dash is a name.
    ScratchFolder folder;
    folder.write("in.kvn", macroFileWith(macroRecord(0x3B, 0, 0, {0x1E61}) + terminatorRecord()));
    ProgramRun listing = folder.kvn2txt({"-x", "in"});
    EXPECT_EQ(listing.exitCode, 1);
    EXPECT_EQ(listing.output, "Option [-x] is not known; kvn2txt -h lists the options.\n");
    EXPECT_FALSE(folder.exists("in.txt"));
    ProgramRun missing = folder.kvn2txt({"?"});
    EXPECT_EQ(missing.output, "Macro file [?.kvn] not found.\n");
}

}  // namespace
