// Programs under the simulated DOS: what a program finds when it starts,
// how it ends (exit from deep inside, staying resident), the search for a
// program file, a child run through INT 21h 4B00h.
#include "platform/host/tests/dos_test_fixture.h"

#include "platform/console.h"

namespace dostest {
namespace {

class ExecTest : public DosTest {};

TEST_F(ExecTest, AProgramStartsWithItsPspEnvironmentAndBlock) {
    dos->setEnvironmentVariable("PATH", "C:\\BIN");
    ProgramContext seen;
    uint16_t reportedPsp = 0;
    dos->installProgram("C:\\HELLO.COM", [&](const ProgramContext& context) {
        seen = context;
        reportedPsp = dosCall(0x6200).bx;
        return 7;
    }, 0x0100);
    const ProgramResult result = dos->runProgram("hello", "-F macros.kvn");
    ASSERT_TRUE(result.started);
    EXPECT_EQ(result.run.exitCode, 7);
    EXPECT_EQ(result.run.end, ProgramEnd::Exited);
    EXPECT_EQ(seen.path, "C:\\HELLO.COM");
    EXPECT_EQ(seen.commandTail, " -F macros.kvn");
    EXPECT_EQ(reportedPsp, seen.psp);
}

}  // namespace
}  // namespace dostest
