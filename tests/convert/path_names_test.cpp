// Names with folders in them, as people type them: the input as typed
// first, then with its extension; the derived output with its extension
// whatever "." the folders hold; on Linux the other letter case of an
// extension too.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "converter_run.h"

namespace {

// As kvn2txt lists it, so that both directions compare with it.
const std::string listing = "Macro:<F1>\nabc\nEndmacro\n\n\n";

struct PathCase {
    const char* name;
    std::vector<std::string> files;  // each holds listing (.txt, .TXT) or its macro file
    std::vector<std::string> arguments;
    const char* written;  // the file the run writes, or nullptr
    int exitCode;
    const char* message;  // the first line printed, for a failure
};

void PrintTo(const PathCase& c, std::ostream* out) { *out << c.name; }

class PathNames : public testing::TestWithParam<PathCase> {};

TEST_P(PathNames, FindTheInputAndWriteTheOutputWithItsExtension) {
    const PathCase& c = GetParam();
    ScratchFolder folder;
    mkdir((folder.path() + "/sub").c_str(), 0755);
    mkdir((folder.path() + "/dir.v2").c_str(), 0755);
    ScratchFolder source;
    source.write("m.txt", listing);
    ASSERT_EQ(source.txt2kvn({"m.txt"}).exitCode, 0);
    const std::string macros = source.read("m.kvn");
    for (const std::string& file : c.files) {
        std::string extension = file.size() > 4 ? file.substr(file.size() - 4) : "";
        folder.write(file, extension == ".kvn" || extension == ".KVN" ? macros : listing);
    }
    bool listingRun = c.arguments[0] == "kvn2txt";
    std::vector<std::string> arguments(c.arguments.begin() + 1, c.arguments.end());
    ProgramRun run = listingRun ? folder.kvn2txt(arguments) : folder.txt2kvn(arguments);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
    if (c.message != nullptr) {
        EXPECT_EQ(run.output.substr(0, run.output.find('\n')), c.message);
    }
    if (c.written != nullptr) {
        ASSERT_TRUE(folder.exists(c.written)) << run.output;
        EXPECT_EQ(folder.read(c.written), listingRun ? listing : macros);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PathNames,
    testing::Values(
        PathCase{"ParentFolderWithExtension", {"first.txt"}, {"txt2kvn", "sub/../first.txt"}, "first.kvn", 0, nullptr},
        PathCase{"ParentFolderWithoutExtension", {"first.txt"}, {"txt2kvn", "sub/../first"}, "first.kvn", 0, nullptr},
        PathCase{"CurrentFolder", {"prompt.txt"}, {"txt2kvn", "./prompt.txt"}, "prompt.kvn", 0, nullptr},
        PathCase{"FolderWithADot", {"dir.v2/work.txt"}, {"txt2kvn", "dir.v2/work"}, "dir.v2/work.kvn", 0, nullptr},
        PathCase{"GivenOutputInAFolder", {"work.txt"}, {"txt2kvn", "work", "./sub/out"}, "sub/out.kvn", 0, nullptr},
        PathCase{"ListingOfAMacroFileInTheCurrentFolder", {"f.kvn"}, {"kvn2txt", "./f.kvn"}, "f.txt", 0, nullptr},
        PathCase{"ListingFoundWithItsExtension", {"sub/f.kvn"}, {"kvn2txt", "./sub/f"}, "sub/f.txt", 0, nullptr},
        PathCase{"TheNameAsTypedComesFirst", {"sub/work", "sub/work.txt"}, {"txt2kvn", "./sub/work", "typed.kvn"},
                 nullptr, 0, nullptr},
        PathCase{"NeitherNameExists", {}, {"txt2kvn", "./nosuch"}, nullptr, 1, "Text file [./nosuch] not found."},
        PathCase{"ADotInTheLastPartAddsNothing", {"a.b.txt"}, {"txt2kvn", "./a.b"}, nullptr, 1,
                 "Text file [./a.b] not found."},
        PathCase{"NoMacroFileEither", {}, {"kvn2txt", "../nosuch"}, nullptr, 1, "Macro file [../nosuch] not found."},
        // Linux: the extension in the case of the name, then in the other.
        PathCase{"CapitalsGetCapitals", {"PROMPT.TXT"}, {"txt2kvn", "PROMPT"}, "PROMPT.KVN", 0, nullptr},
        PathCase{"CapitalsFindSmallExtension", {"PROMPT.txt"}, {"txt2kvn", "PROMPT"}, "PROMPT.KVN", 0, nullptr},
        PathCase{"ExtensionTypedInTheOtherCase", {"notes.txt"}, {"txt2kvn", "notes.TXT"}, "notes.kvn", 0, nullptr},
        PathCase{"CapitalMacroFile", {"MINE.KVN"}, {"kvn2txt", "MINE"}, "MINE.TXT", 0, nullptr},
        PathCase{"SmallNameFindsCapitalExtension", {"sub/MINE.KVN"}, {"kvn2txt", "sub/MINE.kvn"}, "sub/MINE.TXT", 0,
                 nullptr},
        PathCase{"NoCaseFits", {}, {"txt2kvn", "PROMPT"}, nullptr, 1, "Text file [PROMPT.TXT] not found."}),
    [](const testing::TestParamInfo<PathCase>& info) { return std::string(info.param.name); });

// The file as typed wins over the one with the extension.
TEST(PathNames, OpenTheNameAsTypedBeforeAddingTheExtension) {
    ScratchFolder folder;
    mkdir((folder.path() + "/sub").c_str(), 0755);
    folder.write("sub/work", "Macro:<F2>\nx\nEndmacro\n");
    folder.write("sub/work.txt", "Macro:<F3>\nyz\nEndmacro\n");
    ASSERT_EQ(folder.txt2kvn({"./sub/work"}).exitCode, 0);
    EXPECT_EQ(folder.kvn2txt({"sub/work.kvn", "back.txt"}).exitCode, 0);
    EXPECT_EQ(folder.read("back.txt").substr(0, 11), "Macro:<F2>\n");
}

}  // namespace
