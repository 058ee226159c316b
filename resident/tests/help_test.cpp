// kvnres /?: the usage text and nothing else; no store, no vector, nothing
// resident, wherever the request stands among the other arguments.
#include <gtest/gtest.h>

#include "resident/launcher_help.h"
#include "resident/tests/launcher_fixture.h"

namespace launchertest {
namespace {

using HelpTest = LauncherTest;

TEST_F(HelpTest, KvnresShowsItsUsageAndInstallsNothing) {
    for (const char* arguments : {"/?", "-?", "macros /?", "/? macros -a", "-b4000 /?"}) {
        SCOPED_TRACE(arguments);
        SetUp();
        dos->writeFile("MACROS.KVN", macroFileBytes({{enginetest::f1Key, 0, enginetest::keyWords("dir\r")}}));
        VectorSet before = vectors();
        std::string memoryBefore = memoryLayout();
        host::ProgramResult result = runResident(arguments);
        ASSERT_TRUE(result.started);
        EXPECT_EQ(result.output, asDosText(residentHelp));
        EXPECT_EQ(result.run.end, host::ProgramEnd::Exited);
        EXPECT_EQ(result.run.exitCode, 0);
        for (size_t i = 0; i < before.size(); ++i) EXPECT_TRUE(sameVector(vectors()[i], before[i]));
        EXPECT_EQ(memoryLayout(), memoryBefore);
        EXPECT_EQ(dos->openFileCount(), 0);
    }
}

}  // namespace
}  // namespace launchertest
