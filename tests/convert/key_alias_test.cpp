// Key names people guess: txt2kvn reads them as the table's keys, listings
// keep the table's names, and a name that is no key gets the nearest ones.
#include <gtest/gtest.h>

#include "converter_run.h"

namespace {

std::string compiled(const std::string& body) {
    ScratchFolder folder;
    folder.write("m.txt", "Macro:<F1>\n" + body + "\nEndmacro\n");
    ProgramRun run = folder.txt2kvn({"m"});
    EXPECT_EQ(run.exitCode, 0) << body << ": " << run.output;
    return run.exitCode == 0 ? folder.read("m.kvn") : "";
}

TEST(KeyAliases, CompileToTheKeysOfTheTablesNames) {
    struct Case {
        const char* guessed;
        const char* tableName;
    };
    const Case cases[] = {
        {"<PageUp>", "<PgUp>"},
        {"<Page Up>", "<PgUp>"},
        {"<page_up>", "<PgUp>"},
        {"<Pg Up>", "<PgUp>"},
        {"<PageDown>", "<PgDn>"},
        {"<Page Down>", "<PgDn>"},
        {"<PgDown>", "<PgDn>"},
        {"<Insert>", "<Ins>"},
        {"<Delete>", "<Del>"},
        {"<Up>", "<Up Arrow>"},
        {"<Down>", "<Down Arrow>"},
        {"<Left>", "<Left Arrow>"},
        {"<Right>", "<Right Arrow>"},
        {"<UpArrow>", "<Up Arrow>"},
        {"<Arrow Left>", "<Left Arrow>"},
        {"<Escape>", "<Esc>"},
        {"<ESCAPE>", "<Esc>"},
        {"<Return>", "<Enter>"},
        {"<CR>", "<Enter>"},
        {"<BS>", "<Backspace>"},
        {"<Back Space>", "<Backspace>"},
        {"<Spacebar>", "<Space>"},
        {"<Center>", "<Center Key>"},
        {"<Keypad Enter>", "<Enter NumPad>"},
        {"<PrtSc>", "<Print Screen>"},
        {"<Shift Tab>", "<BackTab>"},
        {"<Shift-Tab>", "<BackTab>"},
        {"<Control>", "<Ctrl>"},
        {"<DelayAll:5>", "<Delay All:5>"},
        // A shift word joined by "+" or "-", in any of its spellings.
        {"<Ctrl+F1>", "<Ctrl F1>"},
        {"<Shift-F1>", "<Shift F1>"},
        {"<alt+x>", "<Alt x>"},
        {"<Ctrl+A>", "<Ctrl a>"},
        {"<Control+Home>", "<Ctrl Home>"},
        {"<Ctl-End>", "<Ctrl End>"},
        {"<Ctrl+PageUp>", "<Ctrl PgUp>"},
        {"<Ctrl Page Down>", "<Ctrl PgDn>"},
        {"<Ctrl+Left>", "<Ctrl Left Arrow>"},
        {"<Alt-Enter>", "<Alt Enter>"},
        {"<Shift+Space>", "<Shift Space>"},
        {"<Ctrl+->", "<Ctrl ->"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.guessed);
        std::string expected = compiled(std::string("x") + c.tableName + "y");
        EXPECT_EQ(compiled(std::string("x") + c.guessed + "y"), expected);
        EXPECT_FALSE(expected.empty());
    }
}

TEST(KeyAliases, ServeTheMacroLineAndListBackAsTheTableNames) {
    ScratchFolder folder;
    folder.write("m.txt", "Macro:<Ctrl+PageUp>\n<Insert><Page Down>x<Escape:3>\nEndmacro\n");
    ASSERT_EQ(folder.txt2kvn({"m"}).exitCode, 0);
    ASSERT_EQ(folder.kvn2txt({"m.kvn", "back.txt"}).exitCode, 0);
    EXPECT_EQ(folder.read("back.txt"), "Macro:<Ctrl PgUp>\n<Ins><PgDn>x<Esc>:3>\nEndmacro\n\n\n");
}

TEST(KeyAliases, AnUnknownNameGetsTheNearestNamesAfterTheCaret) {
    struct Case {
        const char* body;
        const char* hint;  // the line after the caret, or nothing
    };
    const Case cases[] = {
        {"ab<PgUpp>", "Did you mean <PgUp>?\n"},
        {"<Entr>", "Did you mean <Enter>?\n"},
        {"<Hom>", "Did you mean <Home>?\n"},
        {"<Ctrl+PageUpp>", "Did you mean <Ctrl PgUp>?\n"},
        {"<Shift F4x>", "Did you mean <Shift F4>?\n"},  // a name the table holds twice, once
        {"<F13>", "Did you mean <F1>, <F3> or <F10>?\n"},
        {"<Bogus>", ""},                            // nothing near
        {"<Match Screen>", ""},                     // a known name used wrongly
        {"<abcdefghijklmnopqrstuvwxyz>", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        ScratchFolder folder;
        folder.write("m.txt", std::string("Macro:<F1>\n") + c.body + "\n");
        ProgramRun run = folder.txt2kvn({"m"});
        EXPECT_EQ(run.exitCode, 1);
        std::string line = c.body;
        size_t caret = line.find('<');
        EXPECT_EQ(run.output, "Key definition incorrect on line 2.\n" + line + "\n" + std::string(caret, ' ') + "^\n" +
                                  c.hint);
    }
    ScratchFolder folder;
    folder.write("m.txt", "Macro:<Ctrl+F13>\n");
    EXPECT_EQ(folder.txt2kvn({"m", "-E"}).output,
              "m.txt:1:7: error: Key definition incorrect on line 1.\n"
              "Key definition incorrect on line 1.\nMacro:<Ctrl+F13>\n      ^\n"
              "Did you mean <Ctrl F1>, <Ctrl F3> or <Ctrl F10>?\n");
}

}  // namespace
