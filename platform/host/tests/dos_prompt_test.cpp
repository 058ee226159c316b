// The console input of the simulated DOS and its command prompt: the
// INT 28h calls while DOS waits for keys, what a resident program may do
// inside them and what it may not do elsewhere, line editing, the console
// input functions, and COMMAND.COM as a program.
#include "platform/host/keys.h"
#include "platform/host/tests/dos_test_fixture.h"

namespace dostest {
namespace {

using host::Key;
using host::PromptEnd;

class PromptTest : public DosTest {
protected:
    void SetUp() override {
        DosTest::SetUp();
        installHello();
    }
    // HELLO.COM records its command tails.
    void installHello() {
        dos->installProgram("C:\\HELLO.COM", [this](const ProgramContext& context) {
            helloTails.push_back(context.commandTail);
            return 0;
        });
    }
    std::vector<std::string> helloTails;
};

TEST_F(PromptTest, ThePromptIssuesIdleCallsWithInDosRaisedWhileItWaits) {
    std::vector<uint8_t> inDosAtIdle;
    hookVector(0x28, [&](Registers&) { inDosAtIdle.push_back(dos->inDos()); });
    dos->installProgram("C:\\SAYHI.COM", [&](const ProgramContext&) {
        writeHandle(1, "hi\r\n");
        return 0;
    });
    pc.wait(3);
    pc.type("hello a b\r");
    pc.type("sayhi\r");
    pc.setIdleTickBudget(5);
    EXPECT_EQ(dos->runPrompt(), PromptEnd::ScriptExhausted);
    EXPECT_EQ(helloTails, (std::vector<std::string>{" a b"}));
    EXPECT_EQ(dos->output(), "C:\\>hello a b\r\nC:\\>sayhi\r\nhi\r\nC:\\>");
    EXPECT_EQ(pc.screenRow(2).substr(0, 4), "hi  ");
    EXPECT_EQ(pc.screenRow(3).substr(0, 5), "C:\\> ");
    // An idle call at least for each of the waits: before the first key,
    // between keys, and until the budget ran out at the end.
    EXPECT_GE(inDosAtIdle.size(), 3u + 5u);
    for (uint8_t inDos : inDosAtIdle) EXPECT_EQ(inDos, 1);
    EXPECT_EQ(dos->inDos(), 0);
    EXPECT_EQ(dos->activeCalls(), 0);
}

// What a resident popup does from INT 28h at the prompt is allowed; DOS
// called from a timer tick while it waits for a key, or a console call
// from INT 28h, would wreck its stacks.
TEST_F(PromptTest, OnlyTheIdleCallMayEnterDosWhileThePromptWaits) {
    dos->writeFile("MACROS.KVN", "KVN1.0");
    std::string readAtIdle;
    hookVector(0x28, [&](Registers&) {
        if (!readAtIdle.empty()) return;
        const uint16_t handle = openHandle("MACROS.KVN");
        readAtIdle = readHandle(handle, 6);
        closeHandle(handle);
        writeHandle(1, "\a");  // the bell, through a handle
    });
    pc.wait(1);
    pc.type("exit\r");
    EXPECT_EQ(dos->runPrompt(), PromptEnd::Exit);
    EXPECT_EQ(readAtIdle, "KVN1.0");
    EXPECT_EQ(dos->output(), "C:\\>\aexit\r\n");

    dos->reset();
    hookVector(0x1C, [&](Registers&) { dosCall(0x3000); });
    pc.wait(1);
    EXPECT_THROW(dos->runPrompt(), host::MachineFault);

    dos->reset();
    hookVector(0x28, [&](Registers&) {
        Registers character{};
        character.dx = 'x';
        dosCall(0x0200, character);
    });
    pc.wait(1);
    EXPECT_THROW(dos->runPrompt(), host::MachineFault);
    EXPECT_EQ(dos->inDos(), 0);
}

TEST_F(PromptTest, LineEditingAndCommands) {
    pc.type("nosuch\r");
    pc.type("hellx\bo  world\r");
    pc.type("junk\x1bhe");
    pc.tapKey(Key::F3);  // the template keys are not simulated: ignored
    pc.type("llo\r");
    pc.type(" EXIT\r");
    EXPECT_EQ(dos->runPrompt(), PromptEnd::Exit);
    EXPECT_EQ(helloTails, (std::vector<std::string>{"  world", ""}));
    EXPECT_EQ(dos->output(),
              "C:\\>nosuch\r\nBad command or file name\r\n"
              "C:\\>hellx\b \bo  world\r\n"
              "C:\\>junk\\\r\nhello\r\n"
              "C:\\> EXIT\r\n");

    // A full line rings the bell instead of taking more.
    dos->takeOutput();
    pc.type(std::string(130, 'x') + "\r");
    pc.setIdleTickBudget(2);
    EXPECT_EQ(dos->runPrompt(), PromptEnd::ScriptExhausted);
    EXPECT_EQ(dos->output().substr(4 + 127, 3), "\a\a\a");
}

TEST_F(PromptTest, ConsoleInputFunctions) {
    pc.type("ab");
    pc.tapKey(Key::F1);
    pc.type("c");
    EXPECT_EQ(dosCall(0x0100).ax & 0xFF, 'a');  // with echo
    EXPECT_EQ(dosCall(0x0800).ax & 0xFF, 'b');  // without
    EXPECT_EQ(dosCall(0x0700).ax & 0xFF, 0);    // an extended key: 0, then its scan code
    EXPECT_EQ(dosCall(0x0800).ax & 0xFF, 0x3B);
    pc.run();  // F1's release and the c
    EXPECT_EQ(dosCall(0x0B00).ax & 0xFF, 0xFF);
    Registers direct{};
    direct.dx = 0xFF;
    Registers got = dosCall(0x0600, direct);
    EXPECT_EQ(got.ax & 0xFF, 'c');
    EXPECT_EQ(got.flags & platform::zeroFlag, 0);
    got = dosCall(0x0600, direct);
    EXPECT_NE(got.flags & platform::zeroFlag, 0);  // nothing waits: no wait either
    EXPECT_EQ(dosCall(0x0B00).ax & 0xFF, 0x00);
    EXPECT_EQ(dos->output(), "a");

    // 0Ch drops what was typed ahead, then reads as the function in AL says.
    pc.type("xy");
    pc.run();
    pc.type("z");
    EXPECT_EQ(dosCall(0x0C08).ax & 0xFF, 'z');

    // Standard input through a handle: an edited line with CR LF, handed
    // out over several reads.
    pc.type("line\r");
    EXPECT_EQ(readHandle(0, 3), "lin");
    EXPECT_EQ(readHandle(0, 10), "e\r\n");
    EXPECT_EQ(dos->output(), "aline\r\n");
}

TEST_F(PromptTest, TheCommandInterpreterAsAProgram) {
    dos->installCommandInterpreter();
    const ProgramResult once = dos->runProgram(dos->environmentVariable("COMSPEC"), "/C hello x");
    ASSERT_TRUE(once.started);
    EXPECT_EQ(helloTails, (std::vector<std::string>{" x"}));

    pc.type("hello\r");
    pc.type("exit\r");
    const ProgramResult shell = dos->runProgram("command");
    ASSERT_TRUE(shell.started);
    EXPECT_EQ(shell.run.exitCode, 0);
    EXPECT_EQ(helloTails, (std::vector<std::string>{" x", ""}));
    EXPECT_EQ(shell.output, "C:\\>hello\r\nC:\\>exit\r\n");
    ASSERT_EQ(dos->runs().size(), 4u);
    EXPECT_EQ(pc.readWord(dos->runs()[3].psp, 0x16), dos->runs()[2].psp);  // HELLO's parent: the shell
}

}  // namespace
}  // namespace dostest
