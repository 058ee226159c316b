// kvncfg from start to exit on the simulated PC with real files: what is
// written back, the screens in their order with the Esc paths between
// them, the answers showing on the next screen, the command line, and
// every error end.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "config/configurator_help.h"
#include "config/tests/config_fixture.h"

namespace configtest {
namespace {

const std::string notFound = "KVN(RES) could not be found.  Press any key to continue.";
const std::string readError = "Error reading KVN(RES).  Press any key to continue.";
const std::string openError = "Error writing KVN(RES).  Press any key to continue.";
const std::string writeError = "Error writing KVN.  Press any key to continue.";
const std::string memoryError = "Not enough memory to run KVNCFG.  Press any key to continue.";

const std::string versionScreen = "What version of Keyvane do you want to configure?";
const std::string videoScreen = "What VIDEO option best suits your hardware?";
const std::string normalForeground = "Choose a FOREGROUND color for NORMAL text.";
const std::string normalBackground = "Choose a BACKGROUND color for NORMAL text.";
const std::string inverseForeground = "Choose a FOREGROUND color for INVERSE text.";
const std::string inverseBackground = "Choose a BACKGROUND color for INVERSE text.";
const std::string checkScreen = "How many characters do you want checked for Macro Completion?";
const std::string keyboardScreen = "Do you have and want to support an extended keyboard?";

// The block lies in the second part of the buffer (behind 30000 bytes).
constexpr size_t fileSize = 41234;
constexpr size_t blockAt = 35001;
constexpr size_t videoByte = blockAt + 11;

// Column of a centred item name on a list screen.
int itemColumn(const std::string& name) { return static_cast<int>((80 - name.size()) / 2); }

class ConfiguratorTest : public ConfigTest {
protected:
    void writeShipped(const std::string& name, size_t size = fileSize, size_t offset = blockAt) {
        writeFile(name, executableWithBlock(size, offset, shippedBlockBytes()));
    }
    std::vector<uint8_t> blockIn(const std::string& name, size_t offset = blockAt) const {
        const std::vector<uint8_t> bytes = readFile(name);
        if (bytes.size() < offset + 16) return {};
        return std::vector<uint8_t>(bytes.begin() + static_cast<long>(offset),
                                    bytes.begin() + static_cast<long>(offset + 16));
    }
    // Offsets where two files of the same length differ.
    static std::vector<size_t> differences(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
        std::vector<size_t> found;
        EXPECT_EQ(a.size(), b.size());
        for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
            if (a[i] != b[i]) found.push_back(i);
        }
        return found;
    }
    // Every way out: "cls" through COMSPEC twice, the first before the
    // screen was touched, the second after the user's mode came back.
    void expectClearedAtStartAndEnd() {
        ASSERT_EQ(programsRun.size(), 2u);
        for (const ProgramRun& program : programsRun) {
            EXPECT_EQ(program.program, "C:\\COMMAND.COM");
            EXPECT_EQ(program.commandTail, " /C cls");
        }
        EXPECT_EQ(programsRun[0].videoCallsBefore, 0);
        EXPECT_EQ(programsRun[1].videoMode, 3);
        EXPECT_EQ(pc.videoMode(), 3);
        EXPECT_EQ(pc.readWord(0x40, 0x60), 0x0607) << "the cursor shape back";
    }
    // The message on row 0 in inverseAttribute, the cursor below it, a key
    // taken, and the way out of every exit.
    void expectErrorEnd(int code, const std::string& message, uint8_t inverse = shippedInverse) {
        EXPECT_EQ(code, 1);
        ASSERT_FALSE(screens.empty());
        const Screen& last = screens.back();
        EXPECT_EQ(last.text(0, 0, static_cast<int>(message.size())), message);
        for (size_t i = 0; i < message.size(); ++i) EXPECT_EQ(last.attribute(0, static_cast<int>(i)), inverse) << i;
        EXPECT_EQ(cursorAtLastKey, 0x0100) << "row 2, column 1 counted from 1";
        expectClearedAtStartAndEnd();
    }
    void recordCursorAtKey(size_t index) {
        beforeKey(index, [this] { cursorAtLastKey = pc.cursorPosition(0); });
    }
    void startAgain() {
        screens.clear();
        programsRun.clear();
        allocations = 0;
    }
    uint16_t cursorAtLastKey = 0xFFFF;
};

// ---- What goes back into the file.

TEST_F(ConfiguratorTest, ShippedAnswersLeaveTheFileByteForByte) {
    writeShipped("kvnres.exe");
    const std::vector<uint8_t> before = readFile("kvnres.exe");
    enters(8);  // KvnRes, then the seven answers as found

    EXPECT_EQ(run(), 0);
    EXPECT_EQ(readFile("kvnres.exe"), before);
    EXPECT_EQ(screens.size(), 8u);
    EXPECT_EQ(allocations, 1);
    expectClearedAtStartAndEnd();
}

TEST_F(ConfiguratorTest, SnowcheckedChangesOneByteAndIsFoundAgainNextTime) {
    writeShipped("kvnres.exe");
    const std::vector<uint8_t> before = readFile("kvnres.exe");
    enter();  // KvnRes
    down();
    enters(7);

    EXPECT_EQ(run(), 0);
    const std::vector<uint8_t> after = readFile("kvnres.exe");
    EXPECT_EQ(differences(before, after), std::vector<size_t>{videoByte});
    EXPECT_EQ(after[videoByte], 1);

    startAgain();
    enters(7);
    EXPECT_EQ(run({"kvnres"}), 0);
    EXPECT_EQ(readFile("kvnres.exe"), after);
    EXPECT_EQ(screenAtKey(0).question(), videoScreen);
    EXPECT_EQ(screenAtKey(0).attribute(6, itemColumn("Snowchecked")), shippedInverse);
}

TEST_F(ConfiguratorTest, QuestionsStartFromTheFileAndTheAnswersGoBackIntoIt) {
    // Found: Snowchecked, Yellow on Blue, White on Red, 33, Yes.
    writeFile("kvnrun.exe", executableWithBlock(fileSize, blockAt, blockBytes(1, 0x1E, 0x4F, 33, 1)));
    const std::vector<uint8_t> before = readFile("kvnrun.exe");
    down();
    enter();  // KvnRun
    up();
    enter();  // Fast
    down();
    enter();  // NORMAL foreground White
    down();
    enter();  // NORMAL background Green
    up();
    enter();  // INVERSE foreground Yellow
    up();
    enter();  // INVERSE background Cyan
    escape();
    type("45\r");
    up();
    enter();  // No

    EXPECT_EQ(run(), 0);
    EXPECT_EQ(blockIn("kvnrun.exe"), blockBytes(0, 0x2F, 0x3E, 45, 0));
    for (size_t at : differences(before, readFile("kvnrun.exe"))) EXPECT_TRUE(at > blockAt + 10 && at < blockAt + 16) << at;

    // From key 2 on the screens use the file's colours: 0x1E normal, 0x4F inverse.
    EXPECT_EQ(screenAtKey(2).attribute(6, itemColumn("Snowchecked")), 0x4F);
    EXPECT_EQ(screenAtKey(2).attribute(5, itemColumn("Fast")), 0x1E);
    EXPECT_EQ(screenAtKey(4).attribute(5 + 14, itemColumn("Yellow")), 0x4F);
    EXPECT_EQ(screenAtKey(6).attribute(5 + 1, itemColumn("Blue")), 0x4F);
    EXPECT_EQ(screenAtKey(8).attribute(5, itemColumn("Black")), 0x2F) << "the new NORMAL colours";
    EXPECT_EQ(screenAtKey(8).attribute(5 + 15, itemColumn("White")), 0x4F);
    EXPECT_EQ(screenAtKey(10).attribute(5 + 4, itemColumn("Red")), 0x4E);
    EXPECT_EQ(screenAtKey(12).text(fieldRow, 51, 2), "33");
    EXPECT_EQ(screenAtKey(16).attribute(6, itemColumn("Yes")), 0x3E);
}

TEST_F(ConfiguratorTest, BothConfiguresKvnrunThenKvnresWithOneSetOfQuestions) {
    writeShipped("kvnrun.exe");
    const std::vector<uint8_t> otherBlock = blockBytes(0, 0x07, 0x70, 5, 0);
    writeFile("kvnres.exe", executableWithBlock(20000, 777, otherBlock));
    const std::vector<uint8_t> residentBefore = readFile("kvnres.exe");
    down(2);
    enter();  // Both
    down();
    enter();  // Snowchecked
    enters(4);
    escape();
    type("25\r");
    down();
    enter();  // Yes

    EXPECT_EQ(run(), 0);
    const std::vector<uint8_t> answers = blockBytes(1, 0x70, 0x1E, 25, 1);
    EXPECT_EQ(blockIn("kvnrun.exe"), answers);
    EXPECT_EQ(blockIn("kvnres.exe", 777), answers) << "kvnres gets the answers given for kvnrun";
    for (size_t at : differences(residentBefore, readFile("kvnres.exe"))) EXPECT_TRUE(at > 777 + 10 && at < 777 + 16) << at;
    EXPECT_EQ(screens.size(), 15u) << "no question for the second file";
    EXPECT_EQ(allocations, 1);
    expectClearedAtStartAndEnd();
}

TEST_F(ConfiguratorTest, BothWithoutKvnresReportsItAfterKvnrunIsWritten) {
    writeShipped("kvnrun.exe");
    down(2);
    enter();  // Both
    down();
    enters(7);
    enter();  // the key the message asks for
    recordCursorAtKey(11);

    const int code = run();
    EXPECT_EQ(blockIn("kvnrun.exe")[11], 1);
    expectErrorEnd(code, notFound);
    EXPECT_FALSE(fileExists("kvnres.exe"));
}

TEST_F(ConfiguratorTest, AFileLongerThanTheBufferKeepsEverythingBehindIt) {
    // 70000 bytes: the block lies in the first 60000, the rest is never read.
    writeShipped("kvnres.exe", 70000, 1234);
    const std::vector<uint8_t> before = readFile("kvnres.exe");
    down();
    enters(7);

    EXPECT_EQ(run({"kvnres"}), 0);
    EXPECT_EQ(differences(before, readFile("kvnres.exe")), std::vector<size_t>{1234 + 11});
}

TEST_F(ConfiguratorTest, TheFirstWholeMarkerIsTheBlock) {
    std::vector<uint8_t> bytes = executableWithBlock(5000, 3000, shippedBlockBytes());
    const std::string cut = "$$$PARMS$$";  // one '$' short
    std::copy(cut.begin(), cut.end(), bytes.begin() + 100);
    const std::vector<uint8_t> later = shippedBlockBytes();
    std::copy(later.begin(), later.end(), bytes.begin() + 4000);
    writeFile("kvnres.exe", bytes);
    down();
    enters(7);

    EXPECT_EQ(run({"kvnres"}), 0);
    EXPECT_EQ(differences(bytes, readFile("kvnres.exe")), std::vector<size_t>{3000 + 11});
}

TEST_F(ConfiguratorTest, AVideoMethodOfTwoIsKeptByEnterAndSwitchesTheLibraryToTheBios) {
    writeFile("kvnres.exe", executableWithBlock(fileSize, blockAt, blockBytes(2, 0x70, 0x1E, 10, 0)));
    const std::vector<uint8_t> before = readFile("kvnres.exe");
    enters(7);

    EXPECT_EQ(run({"kvnres"}), 0);
    EXPECT_EQ(readFile("kvnres.exe"), before);
    const Screen& video = screenAtKey(0);
    EXPECT_EQ(video.marks(5, 0, 80, 0x70, 0x1E), std::string(80, 'n')) << "nothing highlighted";
    EXPECT_EQ(video.marks(6, 0, 80, 0x70, 0x1E), std::string(80, 'n'));
    // Until the answer the library writes video memory itself; after it,
    // every cell goes through the BIOS.
    const Screen& next = screenAtKey(1);
    EXPECT_EQ(next.question(), normalForeground);
    EXPECT_GT(next.videoInterrupts - video.videoInterrupts, 2000);
    EXPECT_EQ(next.statusPortReads, video.statusPortReads);
}

TEST_F(ConfiguratorTest, ABlinkingNormalColourLosesItsBlinkBit) {
    writeFile("kvnres.exe", executableWithBlock(fileSize, blockAt, blockBytes(0, 0xF0, 0x1E, 10, 0)));
    enters(7);

    EXPECT_EQ(run({"kvnres"}), 0);
    EXPECT_EQ(blockIn("kvnres.exe"), shippedBlockBytes());
}

// ---- The screens and the ways between them.

TEST_F(ConfiguratorTest, EscAndAnswersWalkTheScreensInTheirOrder) {
    writeShipped("kvnres.exe");
    enum Press { Enter, Esc };
    struct Step {
        const std::string& screen;  // where the key is pressed
        Press key;
    };
    const Step steps[] = {
        {versionScreen, Enter},
        {videoScreen, Enter},
        {normalForeground, Esc},    // back to the video question
        {videoScreen, Enter},
        {normalForeground, Enter},
        {normalBackground, Esc},    // back to the NORMAL foreground
        {normalForeground, Enter},
        {normalBackground, Enter},
        {inverseForeground, Esc},   // back to the NORMAL foreground, not the background
        {normalForeground, Enter},
        {normalBackground, Enter},
        {inverseForeground, Enter},
        {inverseBackground, Esc},   // back to the INVERSE foreground
        {inverseForeground, Enter},
        {inverseBackground, Enter},
        {checkScreen, Esc},         // empties the field
        {checkScreen, Esc},         // empty: back to the INVERSE foreground
        {inverseForeground, Enter},
        {inverseBackground, Enter},
        {checkScreen, Enter},
        {keyboardScreen, Esc},      // back to the check characters
        {checkScreen, Enter},
        {keyboardScreen, Enter},
    };
    for (const Step& step : steps) {
        if (step.key == Enter) enter();
        else escape();
    }
    const std::vector<uint8_t> before = readFile("kvnres.exe");

    EXPECT_EQ(run(), 0);
    ASSERT_EQ(screens.size(), std::size(steps));
    for (size_t i = 0; i < std::size(steps); ++i) EXPECT_EQ(screens[i].question(), steps[i].screen) << "key " << i;
    EXPECT_EQ(readFile("kvnres.exe"), before);
}

TEST_F(ConfiguratorTest, ColourAnswersShowOnTheVeryNextScreen) {
    writeShipped("kvnres.exe");
    enter();  // Fast
    down();
    enter();  // NORMAL foreground Blue: 0x71
    up(6);
    enter();  // NORMAL background Blue, the same as the foreground: asked again
    up(5);
    enter();  // NORMAL background Green: 0x21
    up(5);
    enter();  // INVERSE foreground Light Blue: 0x19
    up();
    enter();  // INVERSE background Black: 0x09
    enters(2);

    EXPECT_EQ(run({"kvnres"}), 0);
    EXPECT_EQ(blockIn("kvnres.exe"), blockBytes(0, 0x21, 0x09, 10, 0));
    const struct {
        size_t key;
        const std::string& screen;
        uint8_t normal;
        uint8_t inverse;
    } expected[] = {
        {3, normalBackground, 0x71, 0x1E},
        {10, normalBackground, 0x71, 0x1E},  // asked again, as before
        {16, inverseForeground, 0x21, 0x1E},
        {22, inverseBackground, 0x21, 0x19},
        {24, checkScreen, 0x21, 0x09},
    };
    for (const auto& e : expected) {
        const Screen& screen = screenAtKey(e.key);
        EXPECT_EQ(screen.question(), e.screen) << e.key;
        EXPECT_EQ(screen.attribute(1, 0), e.normal) << e.key;
        EXPECT_EQ(screen.attribute(24, 0), e.normal) << e.key;
        EXPECT_EQ(screen.attribute(0, 0), e.inverse) << "title bar, key " << e.key;
    }
    EXPECT_EQ(screenAtKey(10).attribute(5 + 7, itemColumn("Light Gray")), 0x1E) << "the selection as before";
}

TEST_F(ConfiguratorTest, SnowcheckedDrawsTheNextScreenInTheRetrace) {
    writeShipped("kvnres.exe");
    down();
    enter();  // Snowchecked
    escape();
    up();
    enter();  // Fast again
    escape();
    escape();

    EXPECT_EQ(run({"kvnres"}), 0);
    EXPECT_EQ(screenAtKey(0).statusPortReads, 0) << "Fast: no waiting";
    EXPECT_GT(screenAtKey(2).statusPortReads, screenAtKey(1).statusPortReads) << "Snowchecked";
    EXPECT_EQ(screenAtKey(5).statusPortReads, screenAtKey(4).statusPortReads) << "Fast again";
}

// ---- The check characters.

TEST_F(ConfiguratorTest, CheckCharacterAnswersOutsideTwoToEightyAreRefused) {
    const struct {
        const char* typed;
        bool accepted;
        const char* shownOrStored;  // the field shown again, or the value stored
    } cases[] = {
        {"1", false, "01"},  {"81", false, "81"}, {"0", false, "00"}, {"99", false, "99"},
        {"x5", false, "10"}, {"5x", false, "10"}, {" 7", false, "10"},
        {"2", true, "2"},    {"02", true, "2"},   {"80", true, "80"}, {"8", true, "8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        startAgain();
        writeShipped("kvnres.exe");
        enters(5);  // video to the INVERSE background
        escape();   // empties the field
        type(c.typed);
        enter();
        if (!c.accepted) {
            escape();
            type("10");
            enter();
        }
        enter();  // extended keyboard

        EXPECT_EQ(run({"kvnres"}), 0);
        const size_t next = 5 + 1 + strlen(c.typed) + 1;
        if (c.accepted) {
            EXPECT_EQ(screenAtKey(next).question(), keyboardScreen);
            EXPECT_EQ(blockIn("kvnres.exe")[14], std::stoi(c.shownOrStored));
        } else {
            EXPECT_EQ(screenAtKey(next).question(), checkScreen);
            EXPECT_EQ(screenAtKey(next).text(fieldRow, 51, 2), c.shownOrStored);
            EXPECT_EQ(blockIn("kvnres.exe")[14], 10);
        }
    }
}

// ---- The command line.

TEST_F(ConfiguratorTest, ANamedFileIsConfiguredWithoutTheVersionQuestion) {
    ASSERT_EQ(mkdir(path("tools.v2").c_str(), 0755), 0);
    const std::string longBase(75, 'k');  // with ".exe" and the zero exactly 80 bytes
    const struct {
        std::vector<std::string> arguments;
        std::string file;
    } cases[] = {
        {{"kvnres"}, "kvnres.exe"},
        {{"kvnres.com"}, "kvnres.exe"},
        {{"kvnrun."}, "kvnrun.exe"},
        {{"kvnrun", "kvnres"}, "kvnrun.exe"},  // only the first argument counts
        {{"tools.v2/kvnres.bak"}, "tools.v2/kvnres.exe"},
        {{longBase}, longBase + ".exe"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        startAgain();
        writeShipped(c.file);
        down();
        enters(7);
        EXPECT_EQ(run(c.arguments), 0);
        EXPECT_EQ(screenAtKey(0).question(), videoScreen);
        EXPECT_EQ(blockIn(c.file)[11], 1);
    }
}

TEST_F(ConfiguratorTest, ANameTooLongForTheBufferIsNotFound) {
    const std::string base(76, 'k');  // 81 bytes with ".exe" and the zero
    writeShipped(base + ".exe");
    const std::vector<uint8_t> before = readFile(base + ".exe");
    enter();
    recordCursorAtKey(0);

    expectErrorEnd(run({base}), notFound);
    EXPECT_EQ(readFile(base + ".exe"), before);
}

// ---- Backing out and failing.

TEST_F(ConfiguratorTest, EscOnTheFirstQuestionEndsWithoutTouchingAnything) {
    // The version question: nothing allocated or read (the files need not exist).
    escape();
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(screens.size(), 1u);
    expectClearedAtStartAndEnd();

    // The video question: the file is read but neither opened for writing nor changed.
    startAgain();
    writeShipped("kvnres.exe");
    const struct timeval old[2] = {{1000000, 0}, {1000000, 0}};
    ASSERT_EQ(utimes(path("kvnres.exe").c_str(), old), 0);
    const std::vector<uint8_t> before = readFile("kvnres.exe");
    down();
    escape();
    EXPECT_EQ(run({"kvnres"}), 0);
    EXPECT_EQ(readFile("kvnres.exe"), before);
    struct stat status;
    ASSERT_EQ(stat(path("kvnres.exe").c_str(), &status), 0);
    EXPECT_EQ(status.st_mtime, 1000000);
    expectClearedAtStartAndEnd();
}

TEST_F(ConfiguratorTest, FilesWithoutAWholeBlockInTheBytesReadAreReportedAndLeftAlone) {
    std::vector<uint8_t> cutShort = executableWithBlock(3000, 2000, shippedBlockBytes());
    cutShort[2010] = 'x';  // "$$$PARMS$$x"
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"no marker", executableWithBlock(3000, 3000, {})},
        {"a marker one '$' short", cutShort},
        {"a block cut off by the end of the file", executableWithBlock(2011 + 4, 2000, shippedBlockBytes())},
        {"a block behind the first 60000 bytes", executableWithBlock(70000, 65000, shippedBlockBytes())},
        {"a block across the 60000th byte", executableWithBlock(70000, 59990, shippedBlockBytes())},
        {"an empty file", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startAgain();
        writeFile("kvnres.exe", c.bytes);
        enter();  // the key the message asks for
        recordCursorAtKey(0);
        expectErrorEnd(run({"kvnres"}), readError);
        EXPECT_EQ(screens.size(), 1u);
        EXPECT_EQ(readFile("kvnres.exe"), c.bytes);
    }
}

TEST_F(ConfiguratorTest, AMissingFileIsNotFound) {
    enter();  // KvnRes
    enter();  // the key the message asks for
    recordCursorAtKey(1);
    expectErrorEnd(run(), notFound);
    EXPECT_FALSE(fileExists("kvnres.exe"));
}

TEST_F(ConfiguratorTest, NoMemoryForTheBufferIsReportedAfterTheVersionQuestion) {
    writeShipped("kvnrun.exe");
    const std::vector<uint8_t> before = readFile("kvnrun.exe");
    refuseAllocation = true;
    down();
    enter();  // KvnRun
    enter();  // the key the message asks for
    recordCursorAtKey(2);
    expectErrorEnd(run(), memoryError);
    EXPECT_EQ(allocations, 1);
    EXPECT_EQ(readFile("kvnrun.exe"), before);
}

TEST_F(ConfiguratorTest, AFileThatVanishesBeforeTheWriteIsNotCreatedAgain) {
    writeShipped("kvnres.exe");
    enters(7);
    enter();  // the key the message asks for
    beforeKey(6, [this] { ASSERT_EQ(unlink(path("kvnres.exe").c_str()), 0); });
    recordCursorAtKey(7);
    expectErrorEnd(run({"kvnres"}), openError);
    EXPECT_FALSE(fileExists("kvnres.exe"));
}

TEST_F(ConfiguratorTest, AWriteThatFailsIsReported) {
    writeShipped("kvnres.exe");
    enters(7);
    enter();  // the key the message asks for
    // A full disk under the same name by the time of the write.
    beforeKey(6, [this] {
        ASSERT_EQ(unlink(path("kvnres.exe").c_str()), 0);
        ASSERT_EQ(symlink("/dev/full", path("kvnres.exe").c_str()), 0);
    });
    recordCursorAtKey(7);
    expectErrorEnd(run({"kvnres"}), writeError);
}

TEST_F(ConfiguratorTest, ErrorsAreShownInTheInverseColourOfTheMoment) {
    // The file's own colours are taken before the write fails.
    writeFile("kvnres.exe", executableWithBlock(fileSize, blockAt, blockBytes(0, 0x07, 0x4F, 10, 0)));
    enters(7);
    enter();
    beforeKey(6, [this] { ASSERT_EQ(unlink(path("kvnres.exe").c_str()), 0); });
    recordCursorAtKey(7);
    expectErrorEnd(run({"kvnres"}), openError, 0x4F);
}

TEST_F(ConfiguratorTest, WithoutComspecNothingIsRun) {
    setEnvironment({"PATH=C:\\"});
    escape();
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(programsRun.empty());
    EXPECT_EQ(pc.videoMode(), 3);
}

TEST_F(ConfiguratorTest, HelpShowsTheUsageAndTouchesNeitherScreenNorFile) {
    writeShipped("kvnres.exe");
    const std::vector<uint8_t> before = readFile("kvnres.exe");
    for (const std::vector<std::string>& arguments :
         std::vector<std::vector<std::string>>{{"/?"}, {"-?"}, {"/?", "kvnres"}}) {
        SCOPED_TRACE(arguments.size());
        const int videoCalls = pc.interruptCount(0x10);
        testing::internal::CaptureStdout();
        EXPECT_EQ(run(arguments), 0);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), configuratorHelp);
        EXPECT_TRUE(programsRun.empty());  // not even "cls"
        EXPECT_EQ(allocations, 0);
        EXPECT_TRUE(screens.empty());
        EXPECT_EQ(pc.interruptCount(0x10), videoCalls);
        EXPECT_EQ(readFile("kvnres.exe"), before);
    }
}

}  // namespace
}  // namespace configtest
