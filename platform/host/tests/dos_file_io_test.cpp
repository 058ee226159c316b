// The file seam over the simulated DOS: a program's platform::openFile and
// friends reach the sandbox through INT 21h, also for buffers larger than
// one window of the program's data.
#include "platform/file_io.h"
#include "platform/host/tests/dos_test_fixture.h"

namespace dostest {
namespace {

// One simulated program makes its file calls through the platform seam and leaves each outcome in
// variables of the test, captured by reference. The checks follow once the run is over, partly on
// those variables and partly on the sandbox itself. The steps inside the program build on each
// other: the file is written, read back, then renamed.
class FileSeamTest : public DosTest {};

TEST_F(FileSeamTest, AProgramsFileCallsReachTheSandbox) {
    std::vector<char> written(9000);
    // The letters repeat every 26 bytes, so a piece lost or doubled between two windows shifts
    // what follows, unless its length is a multiple of 26.
    for (size_t index = 0; index < written.size(); ++index) written[index] = static_cast<char>('a' + index % 26);
    std::vector<char> readBack(9000, 0);
    int32_t wrote = 0, read = 0, shortRead = 0;
    bool seeked = false, renamed = false, renamedOver = false, same = false, different = true, removed = false;
    platform::FileHandle missing = 0;
    int diskCalls = 0;
    dos->writeFile("OTHER.TXT", "other");
    dos->installProgram("C:\\TOOL.EXE", [&](const ProgramContext&) {
        const platform::FileHandle out = platform::createFile("new.bin");
        wrote = platform::writeFile(out, written.data(), static_cast<uint32_t>(written.size()));
        platform::closeFile(out);
        const platform::FileHandle in = platform::openFile("NEW.BIN");
        read = platform::readFile(in, readBack.data(), static_cast<uint32_t>(readBack.size()));
        // 8990 of 9000 leaves ten bytes, so the request for 100 returns 10. They land at the start
        // of readBack, which is why only its last byte is compared afterwards.
        seeked = platform::seekFile(in, 8990);
        shortRead = platform::readFile(in, readBack.data(), 100);
        platform::closeFile(in);
        missing = platform::openFile("NOSUCH.BIN");
        // This refusal must leave new.bin in place, because the next rename moves it.
        renamedOver = platform::renameFile("new.bin", "other.txt");
        renamed = platform::renameFile("new.bin", "moved.bin");
        same = platform::sameFile("moved.bin", "C:\\MOVED.BIN");
        different = platform::sameFile("moved.bin", "other.txt");
        removed = platform::removeFile("other.txt");
        diskCalls = pc.diskCallCount();
        return 0;
    });
    ASSERT_TRUE(dos->runProgram("tool").started);
    EXPECT_EQ(wrote, 9000);
    EXPECT_EQ(read, 9000);
    EXPECT_EQ(readBack[8999], written[8999]);
    EXPECT_TRUE(seeked);
    EXPECT_EQ(shortRead, 10);
    EXPECT_EQ(missing, platform::invalidFile);
    EXPECT_FALSE(renamedOver);
    EXPECT_TRUE(renamed);
    EXPECT_TRUE(same);
    EXPECT_FALSE(different);
    EXPECT_TRUE(removed);
    EXPECT_EQ(dos->readFile("MOVED.BIN"), std::string(written.begin(), written.end()));
    EXPECT_FALSE(dos->fileExists("OTHER.TXT"));
    EXPECT_GT(diskCalls, 10);
}

}  // namespace
}  // namespace dostest
