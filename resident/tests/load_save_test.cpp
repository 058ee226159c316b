// The menu's Load and Save with kvnres resident on the simulated DOS: the
// file names, the overwrite question, every error line with its bell, and
// the store left well formed whatever the file holds.
#include <gtest/gtest.h>

#include "engine/engine_state.h"
#include "engine/file_commands.h"
#include "engine/parameter_block.h"
#include "engine/popup_schedule.h"
#include "resident/tests/launcher_fixture.h"

namespace launchertest {
namespace {

using enginetest::keyWords;
using enginetest::normalRow;
using enginetest::Row;
using LoadSaveTest = LauncherTest;

const Macro typeDir = {enginetest::f1Key, 0, keyWords("dir\r")};
const Macro typeCls = {0x3C00, 0, keyWords("cls\r")};  // F2
const Macro typeVer = {0x3D00, 0, keyWords("ver")};    // F3: 3 event words, 11 bytes

std::string messageLine(int before, const std::string& text, int after) {
    return std::string(before, ' ') + text + std::string(after, ' ');
}
const std::string fileNotFound = messageLine(29, "ERROR: File not found.", 29);
const std::string fileTooBig = messageLine(18, "ERROR: Not enough MACRO memory to load file.", 18);
const std::string overwriteQuestion = messageLine(17, "Warning: File exists!  Ok to overwrite? (y/n).", 17);
const std::string cannotCreate = messageLine(20, "ERROR: Could not open file for writing.", 21);
const std::string notMacroFile = messageLine(28, "ERROR: Not a MACRO file.", 28);
const std::string fileTooShort = messageLine(18, "ERROR: File is shorter than its header says.", 18);
const std::string writeFailed = messageLine(21, "ERROR: Could not write the whole file.", 21);

class LoadSave : public LoadSaveTest {
protected:
    // The popup's bells sound through the speaker: none may go through DOS
    // into the program's standard output.
    int bellsRung() {
        EXPECT_EQ(dos->output().find('\a'), std::string::npos) << "a bell went to standard output";
        return pc.speakerBeepCount();
    }
    // kvnres with MACROS.KVN ({typeDir}: storeSize 544) resident.
    void startResident(const std::string& arguments = "macros") {
        dos->writeFile("MACROS.KVN", macroFileBytes({typeDir}));
        host::ProgramResult result = runResident(arguments);
        ASSERT_EQ(result.run.end, host::ProgramEnd::StayedResident);
        dos->takeOutput();
    }
    // The menu pops up and the keys are typed into it; a tick passes
    // before the last key, so popupRows() ends with what it answered.
    void popup(const std::string& keys, const std::string& last = "") {
        pc.type(keys);
        if (!last.empty()) {
            pc.wait(1);
            pc.type(last);
        }
        runPopup();
        // As the IRET of the entry that opened it would: the program runs on
        // with interrupts enabled.
        platform::enableInterrupts();
        pc.run();
    }
};

TEST_F(LoadSave, LoadReplacesTheMacrosOrRefusesTheFileLeavingThemAlone) {
    const Macro cutShort = {0x3E00, 0, keyWords("ab")};  // F4
    std::string runsPast = macroFileBytes({typeCls, cutShort});
    runsPast[40 + 13 + 3] = '\x50';  // its eventCount: 80 words, past the body
    std::string exactFit = macroFileHeader(34) + macroFileBytes({typeCls}).substr(40);
    exactFit.resize(40 + 34 * 16, '\0');
    std::string oneParagraphMore = exactFit + std::string(16, '\0');
    oneParagraphMore[6] = 35;
    struct Case {
        const char* name;
        std::string file;  // written as the file named below
        std::string bytes;
        std::string keys;  // at the Load prompt, which offers macros.kvn
        std::vector<Macro> after;
        std::string line;  // the error line shown, or empty
        std::string nameAfter;
    };
    const std::vector<Macro> unchanged = {typeDir};
    const Case cases[] = {
        {"a name without a dot gets .kvn", "NEW.KVN", macroFileBytes({typeCls, typeVer}), "\x1bnew\r",
         {typeCls, typeVer}, "", "new.kvn"},
        {"a name with a dot is used as it stands", "A.B", macroFileBytes({typeCls}), "\x1b" "a.b\r", {typeCls}, "",
         "a.b"},
        {"Enter on the offered name loads it again", "", "", "\r", unchanged, "", "macros.kvn"},
        {"no such file", "", "", "\x1bnosuch\r", unchanged, fileNotFound, "nosuch.kvn"},
        {"not a macro file", "BAD.KVN", "kvn1.0" + macroFileBytes({typeCls}).substr(6), "\x1b" "bad\r", unchanged,
         notMacroFile, "bad.kvn"},
        {"shorter than a header", "TINY.KVN", "KVN1.0", "\x1btiny\r", unchanged, notMacroFile, "tiny.kvn"},
        {"a body of exactly the store's size", "FIT.KVN", exactFit, "\x1b" "fit\r", {typeCls}, "", "fit.kvn"},
        {"one paragraph more", "OVER.KVN", oneParagraphMore, "\x1bover\r", unchanged, fileTooBig, "over.kvn"},
        {"4096 paragraphs do not wrap to none", "WRAP.KVN", macroFileHeader(4096), "\x1bwrap\r", unchanged,
         fileTooBig, "wrap.kvn"},
        {"shorter than its header says", "SHORT.KVN", macroFileHeader(3) + std::string(20, '\0'), "\x1bshort\r",
         unchanged, fileTooShort, "short.kvn"},
        {"a record running past the body is cut off", "PAST.KVN", runsPast, "\x1bpast\r", {typeCls}, "",
         "past.kvn"},
        // A "." only in a folder's name: the name as typed, else with .kvn.
        {"a folder with a dot, the file without", "SUB.D\\WORK.KVN", macroFileBytes({typeCls}), "\x1bsub.d\\work\r",
         {typeCls}, "", "sub.d\\work.kvn"},
        {"the name as typed comes first", "SUB.D\\WORK", macroFileBytes({typeVer}), "\x1bsub.d\\work\r", {typeVer},
         "", "sub.d\\work"},
        {".\\ before the name", "NEW.KVN", macroFileBytes({typeCls}), "\x1b.\\new\r", {typeCls}, "", ".\\new.kvn"},
        {"neither there", "", "", "\x1b.\\nosuch\r", unchanged, fileNotFound, ".\\nosuch"},
        {"a dot in the last part gets nothing", "", "", "\x1b.\\a.b\r", unchanged,
         fileNotFound, ".\\a.b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        startResident();
        dos->makeDirectory("C:\\SUB.D");
        if (!c.file.empty()) dos->writeFile(c.file, c.bytes);
        // After an error any key goes on, and Esc then closes the menu.
        popup("l" + c.keys, c.line.empty() ? "" : " \x1b");
        EXPECT_EQ(storedMacros(), c.after);
        EXPECT_STREQ(macroFileName, c.nameAfter.c_str());
        EXPECT_EQ(bellsRung(), c.line.empty() ? 0 : 1);
        if (!c.line.empty()) {
            ASSERT_FALSE(popupRows().empty());
            EXPECT_EQ(popupRows().back(), normalRow(c.line));
        }
        EXPECT_TRUE(pc.bufferedKeys().empty());
        EXPECT_EQ(dos->openFileCount(), 0);
        EXPECT_EQ(storeSize, 544);
    }
}

TEST_F(LoadSave, BothPromptsOfferTheNameInTheFieldBehindTheirLabel) {
    struct Case {
        const char* command;
        const char* label;
    };
    for (const Case& c : {Case{"l", " Load:  File? "}, Case{"s", " Save:  File? "}}) {
        SCOPED_TRACE(c.command);
        SetUp();
        startResident();
        popup(c.command, "\x1b\x1b");
        Row expected = normalRow(c.label);
        enginetest::place(expected, 14, "macros.kvn" + std::string(1, '\xB2') + std::string(54, '\xB0'),
                          parameterBlock.inverseAttribute);
        ASSERT_FALSE(popupRows().empty());
        EXPECT_EQ(popupRows().back(), expected);  // the menu's last cell stays
    }
}

TEST_F(LoadSave, ASecondEscCancelsTheLoad) {
    startResident();
    popup("l\x1b\x1b");
    EXPECT_EQ(storedMacros(), std::vector<Macro>{typeDir});
    EXPECT_STREQ(macroFileName, "");
    EXPECT_EQ(dos->output(), "");
}

TEST_F(LoadSave, SaveWritesHeaderStoreAndFillAsTheNameIsTyped) {
    startResident();
    popup("s\x1bmacros\r");  // no extension added
    EXPECT_TRUE(dos->fileExists("MACROS"));
    EXPECT_EQ(dos->readFile("MACROS"), macroFileBytes({typeDir}));

    // One macro of 3 event words: 16 store bytes, 2 paragraphs, 72 bytes.
    SetUp();
    dos->writeFile("VER.KVN", macroFileBytes({typeVer}));
    runResident("ver");
    popup("s\x1bver.out\r");
    std::string saved = dos->readFile("VER.OUT");
    EXPECT_EQ(saved.size(), 72u);
    EXPECT_EQ(saved, macroFileBytes({typeVer}));
    EXPECT_EQ(saved.substr(0, 8), std::string("KVN1.0\x02\x00", 8));
}

TEST_F(LoadSave, AnEmptyStoreSavesAsFiftySixBytes) {
    ASSERT_EQ(runResident("").run.end, host::ProgramEnd::StayedResident);
    popup("sempty.kvn\r");
    std::string saved = dos->readFile("EMPTY.KVN");
    ASSERT_EQ(saved.size(), 56u);
    EXPECT_EQ(saved.substr(0, 40), macroFileHeader(1));
    EXPECT_EQ(saved.substr(40, 2), std::string(2, '\0'));
    EXPECT_EQ(saved.substr(45), std::string(11, '\0'));
}

TEST_F(LoadSave, OverwriteQuestion) {
    struct Case {
        const char* name;
        std::string answer;
        bool written;
    };
    const Case cases[] = {
        {"y", "y", true}, {"Y", "Y", true}, {"n", "n\x1b", false}, {"Esc", "\x1b\x1b", false},
        {"another key", "q\x1b", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        startResident();
        dos->writeFile("OLD.KVN", "old contents");
        popup("s\x1bold.kvn\r", c.answer);
        EXPECT_EQ(popupRows().back(), normalRow(overwriteQuestion));
        EXPECT_EQ(dos->readFile("OLD.KVN"), c.written ? macroFileBytes({typeDir}) : "old contents");
        EXPECT_EQ(bellsRung(), 1);
        EXPECT_TRUE(pc.bufferedKeys().empty());  // a refusal brings the menu back for the last key
        EXPECT_EQ(dos->openFileCount(), 0);
    }
}

TEST_F(LoadSave, SaveReportsAFileItCouldNotCreateOrWriteWhole) {
    struct Case {
        const char* name;
        std::string keys;
        int32_t diskRoom;
        std::string line;
    };
    const Case cases[] = {
        {"a folder that does not exist", "\x1bnodir\\x.kvn\r", -1, cannotCreate},
        {"the disk fills up in the store", "\x1b" "full.kvn\r", 50, writeFailed},
        {"the disk fills up in the fill bytes", "\x1b" "full.kvn\r", 40 + 18 + 3, writeFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        startResident();
        diskRoomLeft = c.diskRoom;
        popup("s" + c.keys, " \x1b");
        EXPECT_EQ(popupRows().back(), normalRow(c.line));
        EXPECT_EQ(bellsRung(), 1);
        EXPECT_TRUE(pc.bufferedKeys().empty());
        EXPECT_EQ(dos->openFileCount(), 0);
    }
}

}  // namespace
}  // namespace launchertest
