// Macros for one program under kvnres: one key that plays one macro at the
// prompt and another inside a program, on each kind of DOS the engine reads
// the running program's name from; completion that offers a program's
// macros only inside it; Record and Clear in the menu over a program.
#include <gtest/gtest.h>

#include "engine/engine_state.h"
#include "resident/tests/launcher_fixture.h"

namespace launchertest {
namespace {

using enginetest::concat;
using enginetest::keyWords;

constexpr uint16_t f5Key = 0x3F00, f6Key = 0x4000;
const char unknownMessage[] =
    "This DOS does not tell which program is running: macros for one program will not play.\r\n";

// A program event as txt2kvn stores it: F1h with the length, the name two
// characters to a word, a zero behind an odd one.
std::vector<uint16_t> program(const std::string& name) {
    std::vector<uint16_t> words = {static_cast<uint16_t>(0xF100 | name.size())};
    for (size_t i = 0; i < name.size(); i += 2)
        words.push_back(static_cast<uint16_t>(static_cast<uint8_t>(name[i]) |
                                              (i + 1 < name.size() ? static_cast<uint8_t>(name[i + 1]) << 8 : 0)));
    return words;
}

struct SessionCase {
    const char* name;
    host::DosKernel kernel;
    std::vector<std::string> programs;  // of the first macro on F5
    std::string inEditor;               // what F5 typed in EDIT
    bool unknownAtStartUp;
};

void PrintTo(const SessionCase& c, std::ostream* out) { *out << c.name; }

class ProgramSession : public LauncherTest, public testing::WithParamInterface<SessionCase> {};

// At the prompt F5 types EDIT, which starts the editor; there F5 again
// plays the editor's macro, where the programs name it.
TEST_P(ProgramSession, OneKeyPlaysTheMacroOfTheRunningProgram) {
    const SessionCase& c = GetParam();
    dos->setKernel(c.kernel);
    std::vector<uint16_t> forEditor;
    for (const std::string& name : c.programs) forEditor = concat({forEditor, program(name)});
    dos->writeFile("MACROS.KVN", macroFileBytes({{f5Key, 0, concat({forEditor, keyWords("in edit\r")})},
                                                 {f5Key, 0, keyWords("EDIT\r")}}));
    host::ProgramResult resident = runResident("macros");
    ASSERT_EQ(resident.run.end, host::ProgramEnd::StayedResident);
    EXPECT_EQ(resident.output, c.unknownAtStartUp ? unknownMessage : "");
    installEditor();
    pc.tapKey(Key::F5);
    pc.wait(20);
    pc.tapKey(Key::F5);
    EXPECT_EQ(dos->runPrompt(), host::PromptEnd::ScriptExhausted);
    EXPECT_EQ(editorLines, std::vector<std::string>{c.inEditor});
    EXPECT_NE(dos->output().find(">EDIT\r\n"), std::string::npos) << dos->output();
}

INSTANTIATE_TEST_SUITE_P(
    Kernels, ProgramSession,
    testing::Values(
        SessionCase{"NamedInTheMemoryBlock", host::DosKernel::Dos5, {"EDIT"}, "in edit", false},
        SessionCase{"SecondOfTwoPrograms", host::DosKernel::Dos5, {"VI", "EDIT"}, "in edit", false},
        SessionCase{"FirstOfTwoPrograms", host::DosKernel::Dos5, {"EDIT", "Q"}, "in edit", false},
        // A name must match whole: neither a longer nor a shorter one does.
        SessionCase{"LongerNameIsAnother", host::DosKernel::Dos5, {"EDITOR"}, "EDIT", false},
        SessionCase{"ShorterNameIsAnother", host::DosKernel::Dos5, {"EDI"}, "EDIT", false},
        SessionCase{"NamedByTheEnvironmentPath", host::DosKernel::Dos3, {"EDIT"}, "in edit", false},
        SessionCase{"EnvironmentPathOfAnother", host::DosKernel::Dos3, {"VI"}, "EDIT", false},
        // No way to know: the program macro plays nowhere, and start-up says so.
        SessionCase{"NoSwappableArea", host::DosKernel::NoSwappableArea, {"EDIT"}, "EDIT", true}),
    [](const testing::TestParamInfo<SessionCase>& info) { return std::string(info.param.name); });

TEST_F(LauncherTest, GeneralMacrosStartWithoutAWordWhereDosKeepsNoNames) {
    dos->setKernel(host::DosKernel::NoSwappableArea);
    dos->writeFile("MACROS.KVN", macroFileBytes({{f5Key, 0, keyWords("EDIT\r")}}));
    host::ProgramResult resident = runResident("macros");
    ASSERT_EQ(resident.run.end, host::ProgramEnd::StayedResident);
    EXPECT_EQ(resident.output, "");
}

TEST_F(LauncherTest, AProgramMacroFirstOnItsKeyLeavesTheGeneralOneToOtherPrograms) {
    // The prompt's own macro in front: inside EDIT the general one plays.
    dos->writeFile("MACROS.KVN", macroFileBytes({{f5Key, 0, concat({program("COMMAND"), keyWords("EDIT\r")})},
                                                 {f5Key, 0, keyWords("general\r")}}));
    ASSERT_EQ(runResident("macros").run.end, host::ProgramEnd::StayedResident);
    installEditor();
    pc.tapKey(Key::F5);
    pc.wait(20);
    pc.tapKey(Key::F5);
    EXPECT_EQ(dos->runPrompt(), host::PromptEnd::ScriptExhausted);
    EXPECT_EQ(editorLines, std::vector<std::string>{"general"});
}

// Completion compares the keys behind the program events, and only of the
// macros that may play in the program in front.
TEST_F(LauncherTest, CompletionOffersAProgramsMacrosOnlyInsideIt) {
    dos->writeFile("MACROS.KVN", macroFileBytes({{f5Key, 0, concat({program("EDIT"), keyWords("hello\r")})},
                                                 {f6Key, 0, keyWords("help\r")}}));
    ASSERT_EQ(runResident("macros").run.end, host::ProgramEnd::StayedResident);
    installEditor();
    std::vector<std::string> otherLines;
    dos->installProgram("C:\\OTHER.COM", [&](const host::ProgramContext&) {
        host::SimulatedApp app(host::ReadStyle::StatusThenRead);
        std::string line;
        app.readLine(line);
        otherLines.push_back(line);
        return 0;
    });
    for (const char* name : {"EDIT", "OTHER"}) {
        setCursor(5, 0);
        pc.type("hel");
        pc.wait(2);
        pc.tapKey(Key::Backquote);
        pc.wait(40);
        ASSERT_TRUE(dos->runProgram(name).started) << name;
    }
    EXPECT_EQ(editorLines, std::vector<std::string>{"hello"});
    EXPECT_EQ(otherLines, std::vector<std::string>{"help"});
}

// The menu over a program looks at that program's macros: Record refuses a
// key that plays a macro there and takes it once Clear has removed that
// macro, which leaves another program's macro on the key alone; what it
// records plays in every program, behind the macros before it.
TEST_F(LauncherTest, RecordAndClearInTheMenuLookAtTheRunningProgramsMacros) {
    const Macro forEditor = {f5Key, 0, concat({program("EDIT"), keyWords("e1\r")})};
    const Macro forOther = {f5Key, 0, concat({program("OTHER"), keyWords("o1\r")})};
    dos->writeFile("MACROS.KVN", macroFileBytes({forEditor, forOther}));
    ASSERT_EQ(runResident("macros").run.end, host::ProgramEnd::StayedResident);
    installEditor(3);
    setCursor(10, 0);
    pc.tapKey(Key::F5);  // EDIT's macro
    pc.wait(3);
    pc.tapKey(Key::Equals, {Key::LeftAlt});  // record
    pc.wait(1);
    pc.tapKey(Key::F5);  // refused: EDIT's macro plays on it
    pc.wait(1);
    pc.tapKey(Key::Esc);  // ends the message
    pc.wait(1);
    pc.tapKey(Key::Esc);  // closes the menu
    pc.wait(1);
    pressMenuHotKey();
    pc.wait(1);
    pc.type("c");
    pc.tapKey(Key::F5);  // clears EDIT's macro, not OTHER's
    pc.wait(1);
    pc.tapKey(Key::Equals, {Key::LeftAlt});  // record again
    pc.wait(1);
    pc.tapKey(Key::F5);
    pc.type("ed\r");  // recorded, and the editor reads it
    pc.tapKey(Key::Minus, {Key::LeftAlt});  // stop
    pc.wait(1);
    pc.tapKey(Key::F5);  // plays what was just recorded
    pc.wait(3);
    ASSERT_TRUE(dos->runProgram("EDIT").started);
    EXPECT_EQ(editorLines, (std::vector<std::string>{"e1", "ed", "ed"}));
    EXPECT_EQ(storedMacros(), (std::vector<Macro>{forOther, {f5Key, 0, keyWords("ed\r")}}));
}

}  // namespace
}  // namespace launchertest
