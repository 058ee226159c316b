// Programs under the simulated DOS: what a program finds when it starts,
// how it ends (exit from deep inside, staying resident), the search for a
// program file, a child run through INT 21h 4B00h, and the InDOS byte.
#include <memory>

#include "platform/console.h"
#include "platform/host/tests/dos_test_fixture.h"

namespace dostest {
namespace {

class ExecTest : public DosTest {
protected:
    // The chain as (owner, paragraphs) pairs, for what a run left behind.
    std::vector<std::pair<uint16_t, uint16_t>> chain() const {
        std::vector<std::pair<uint16_t, uint16_t>> blocks;
        for (const MemoryBlock& block : dos->memoryChain()) blocks.emplace_back(block.owner, block.paragraphs);
        return blocks;
    }
};

TEST_F(ExecTest, AProgramStartsWithItsPspEnvironmentAndBlock) {
    dos->setEnvironmentVariable("PATH", "C:\\BIN");
    const auto before = chain();
    ProgramContext seen;
    std::string psp, environment;
    uint16_t reportedPsp = 0;
    Registers dta{};
    uint8_t inDosInside = 0xFF;
    std::vector<MemoryBlock> blocksInside;
    dos->installProgram("C:\\HELLO.COM", [&](const ProgramContext& context) {
        seen = context;
        for (uint16_t at = 0; at < 0x100; ++at) psp += static_cast<char>(pc.readByte(context.psp, at));
        const uint16_t environmentSegment = pc.readWord(context.psp, 0x2C);
        for (uint16_t at = 0; at < 64; ++at) environment += static_cast<char>(pc.readByte(environmentSegment, at));
        reportedPsp = dosCall(0x6200).bx;
        dta = dosCall(0x2F00);
        inDosInside = dos->inDos();
        blocksInside = dos->memoryChain();
        return 7;
    }, 0x0100);
    const ProgramResult result = dos->runProgram("hello", "-F macros.kvn");
    ASSERT_TRUE(result.started);
    EXPECT_EQ(result.run.exitCode, 7);
    EXPECT_EQ(result.run.end, ProgramEnd::Exited);
    EXPECT_EQ(seen.path, "C:\\HELLO.COM");
    EXPECT_EQ(seen.commandTail, " -F macros.kvn");
    EXPECT_EQ(seen.environment, (std::vector<std::string>{"COMSPEC=C:\\COMMAND.COM", "PATH=C:\\BIN"}));
    EXPECT_EQ(reportedPsp, seen.psp);
    EXPECT_EQ(dta.es, seen.psp);
    EXPECT_EQ(dta.bx, 0x80);
    EXPECT_EQ(inDosInside, 0);

    // The PSP as DOS lays it out.
    EXPECT_EQ(psp.substr(0, 2), "\xCD\x20");
    EXPECT_EQ(pc.readWord(seen.psp, 0x16), dos->shellPsp());  // parent
    EXPECT_EQ(psp.substr(0x18, 6), std::string("\x00\x00\x00\x01\x02\xFF", 6));  // inherited handles
    EXPECT_EQ(psp.substr(0x50, 3), "\xCD\x21\xCB");
    EXPECT_EQ(psp.substr(0x80, 16), std::string("\x0E -F macros.kvn\r", 16));
    // The environment copy, then the word 1 and the program's path.
    EXPECT_EQ(environment.substr(0, 45), std::string("COMSPEC=C:\\COMMAND.COM\0PATH=C:\\BIN\0\0\x01\x00" "C:\\HELL", 45));

    // Its environment block and its own block, cut by the start-up to the
    // image size, both owned by it; after the exit the chain is as before.
    ASSERT_EQ(blocksInside.size(), 5u);
    EXPECT_EQ(blocksInside[2].mcb + 1u, pc.readWord(seen.psp, 0x2C));
    EXPECT_EQ(blocksInside[2].owner, seen.psp);
    EXPECT_EQ(blocksInside[3].mcb + 1u, seen.psp);
    EXPECT_EQ(blocksInside[3].owner, seen.psp);
    EXPECT_EQ(blocksInside[3].paragraphs, 0x0100);
    EXPECT_EQ(blocksInside[3].name, "HELLO");
    EXPECT_EQ(blocksInside[4].owner, 0);
    EXPECT_EQ(chain(), before);
    EXPECT_EQ(dos->currentPsp(), dos->shellPsp());
}

// A program ending itself from deep inside: here from a handler of an
// interrupt that it calls, three C++ frames and one INT below its entry.
TEST_F(ExecTest, ExitFromDeepInsideEndsTheProgramAndFreesWhatItHad) {
    dos->writeFile("DATA.TXT", "data");
    const auto before = chain();
    bool afterExit = false;
    hookVector(0x60, [&](Registers&) {
        Registers end{};
        dosCall(0x4C03, end);
        afterExit = true;
    });
    dos->installProgram("C:\\DEEP.EXE", [&](const ProgramContext&) {
        openHandle("DATA.TXT");
        Registers allocate{};
        allocate.bx = 0x40;
        dosCall(0x4800, allocate);
        Registers nothing{};
        platform::callInterrupt(0x60, nothing);
        afterExit = true;
        return 0;
    });
    const ProgramResult result = dos->runProgram("DEEP");
    ASSERT_TRUE(result.started);
    EXPECT_FALSE(afterExit);
    EXPECT_EQ(result.run.exitCode, 3);
    EXPECT_EQ(chain(), before);
    EXPECT_EQ(dos->openFileCount(), 0);
    EXPECT_EQ(dos->inDos(), 0);
    EXPECT_TRUE(dos->activeCalls() == 0);
    EXPECT_TRUE(pc.interruptsEnabled());
}

// A program's main as the DOS start-up calls it, with the console and exit
// of the simulated DOS's seam.
int mainArguments = 0;
std::vector<std::string> mainSeen;
int recordingMain(int argc, char** argv) {
    mainArguments = argc;
    mainSeen.assign(argv, argv + argc);
    platform::writeConsoleText("Usage:  two\nlines\n");
    if (argc > 2) platform::exitProgram(5);
    return 1;
}

TEST_F(ExecTest, AProgramMainGetsItsArgumentsAndWritesThroughDos) {
    dos->installProgram("C:\\TOOLS\\KVNRUN.EXE", host::programMainEntry(recordingMain));
    const ProgramResult result = dos->runProgram("C:\\TOOLS\\KVNRUN.EXE", "-a  \"two words\"\tlast");
    ASSERT_TRUE(result.started);
    EXPECT_EQ(result.run.exitCode, 5);
    EXPECT_EQ(mainSeen, (std::vector<std::string>{"C:\\TOOLS\\KVNRUN.EXE", "-a", "two words", "last"}));
    EXPECT_EQ(result.output, "Usage:  two\r\nlines\r\n");
    EXPECT_EQ(pc.screenRow(1).substr(0, 5), "lines");

    EXPECT_EQ(dos->runProgram("c:\\tools\\kvnrun").run.exitCode, 1);
    EXPECT_EQ(mainArguments, 1);
    // exitProgram outside any program has nowhere to go.
    EXPECT_THROW(platform::exitProgram(0), host::MachineFault);
}

// The resident start-up's keep call: DX reaches from the PSP past the end
// of the store block it allocated behind its own.
TEST_F(ExecTest, StayingResidentKeepsEveryBlockTheHooksAndTheFiles) {
    dos->writeFile("MACROS.KVN", "KVN1.0");
    uint16_t store = 0;
    uint16_t psp = 0;
    const platform::FarPointer hook{0x1234, 0xE900};
    dos->installProgram("C:\\KVNRES.EXE", [&](const ProgramContext& context) {
        psp = context.psp;
        openHandle("MACROS.KVN");
        Registers allocate{};
        allocate.bx = 0x21;  // a 528-byte store
        store = dosCall(0x4800, allocate).ax;
        Registers setVector{};
        setVector.ds = hook.segment;
        setVector.dx = hook.offset;
        dosCall(0x2560, setVector);
        Registers keep{};
        keep.dx = static_cast<uint16_t>(528 / 16 + store + 2 - psp);
        dosCall(0x3100, keep);
        ADD_FAILURE() << "the keep call came back";
        return 1;
    }, 0x0080);
    const ProgramResult result = dos->runProgram("kvnres");
    ASSERT_TRUE(result.started);
    EXPECT_EQ(result.run.end, ProgramEnd::StayedResident);
    EXPECT_EQ(result.run.residentParagraphs, 0x21 + (store - psp) + 2);
    EXPECT_EQ(store, psp + 0x80 + 1);  // right behind the program's block

    const std::vector<MemoryBlock> blocks = dos->memoryChain();
    ASSERT_EQ(blocks.size(), 6u);
    EXPECT_EQ(blocks[2].owner, psp);  // environment
    EXPECT_EQ(blocks[3].owner, psp);
    EXPECT_EQ(blocks[3].paragraphs, 0x80);  // the store behind refused the growth
    EXPECT_EQ(blocks[4].mcb + 1u, store);
    EXPECT_EQ(blocks[4].owner, psp);
    EXPECT_EQ(blocks[5].owner, 0);
    EXPECT_EQ(pc.vector(0x60).segment, hook.segment);
    EXPECT_EQ(dos->openFileCount(), 1);

    // The next program gets the memory behind the resident one, and a
    // keep call within a program's own block cuts the block to it.
    uint16_t nextPsp = 0;
    dos->installProgram("C:\\SMALL.COM", [&](const ProgramContext& context) {
        nextPsp = context.psp;
        Registers keep{};
        keep.dx = 0x20;
        dosCall(0x3100, keep);
        return 0;
    });
    ASSERT_EQ(dos->runProgram("small").run.end, ProgramEnd::StayedResident);
    EXPECT_GT(nextPsp, store);
    EXPECT_EQ(dos->memoryChain()[6].paragraphs, 0x20);
}

// Which file the search runs: each case a fresh sandbox with these files.
TEST_F(ExecTest, TheSearchOrderOfProgramFiles) {
    struct Case {
        std::vector<std::string> files;
        std::string path;  // PATH
        std::string name;
        std::string runs;  // empty: not found
    };
    const Case cases[] = {
        {{"EDIT.COM", "EDIT.EXE"}, "", "edit", "C:\\EDIT.COM"},
        {{"EDIT.EXE", "BIN\\EDIT.COM"}, "C:\\BIN", "edit", "C:\\EDIT.EXE"},  // current folder first
        {{"EDIT", "EDIT.COM"}, "", "edit", "C:\\EDIT"},                      // as given first
        {{"EDIT.COM", "BIN\\EDIT.EXE"}, "C:\\BIN", "edit.exe", "C:\\BIN\\EDIT.EXE"},
        {{"BIN\\EDIT.EXE", "TOOLS\\EDIT.COM"}, "C:\\NONE;;C:\\BIN;C:\\TOOLS", "edit", "C:\\BIN\\EDIT.EXE"},
        {{"BIN\\EDIT.COM"}, "\\bin\\", "EDIT", "C:\\BIN\\EDIT.COM"},
        {{"BIN\\EDIT.COM", "TOOLS\\EDIT.COM"}, "C:\\BIN", "tools\\edit", "C:\\TOOLS\\EDIT.COM"},
        {{"BIN\\EDIT.COM"}, "C:\\BIN", "c:edit", ""},  // a drive: that place only
        {{"BIN\\EDIT.COM"}, "C:\\BIN", ".\\edit", ""},
        {{"EDIT.COM"}, "", "ed*", ""},
        {{"EDIT.COM"}, "", "ed?t", ""},
        {{"EDIT.TXT"}, "", "edit", ""},
        {{}, "C:\\BIN", "edit", ""},
    };
    for (const Case& c : cases) {
        dos.reset();
        dos = std::make_unique<host::SimulatedDos>(pc);
        std::string ran;
        auto entry = [&ran](const ProgramContext& context) {
            ran = context.path;
            return 0;
        };
        for (const char* name : {"EDIT", "EDIT.COM", "EDIT.EXE"}) dos->registerProgram(name, entry);
        for (const std::string& file : c.files) {
            const size_t folder = file.find('\\');
            if (folder != std::string::npos) dos->makeDirectory(file.substr(0, folder));
            dos->writeFile(file, "program");
        }
        dos->setEnvironmentVariable("PATH", c.path);
        const ProgramResult result = dos->runProgram(c.name);
        EXPECT_EQ(result.started, !c.runs.empty()) << c.name << " with PATH " << c.path;
        EXPECT_EQ(ran, c.runs) << c.name << " with PATH " << c.path;
        EXPECT_EQ(dos->findProgram(c.name), c.runs) << c.name;
    }
}

// The launcher's way: a parameter block with environment 0 (a copy of its
// own), the tail, its own FCBs; the child inherits the open files.
TEST_F(ExecTest, AChildRunThroughExecInheritsFilesAndEnvironment) {
    dos->writeFile("SHARED.TXT", "0123456789");
    dos->setEnvironmentVariable("PATH", "C:\\");
    std::string childRead, childTail;
    std::vector<std::string> childEnvironment;
    uint16_t childParent = 0, parentPsp = 0, childHandle = 0;
    dos->installProgram("C:\\CHILD.COM", [&](const ProgramContext& context) {
        childTail = context.commandTail;
        childEnvironment = context.environment;
        childParent = pc.readWord(context.psp, 0x16);
        childRead = readHandle(childHandle, 4);
        writeHandle(1, "child says hi");
        openHandle("SHARED.TXT");  // closed by DOS at its end
        return 9;
    });
    auto exec = [&](const std::string& name) {
        putText(0x100, name);
        const uint16_t block[] = {0, 0x180, testSegment, 0x5C, parentPsp, 0x6C, parentPsp};
        for (int index = 0; index < 7; ++index) pc.writeWord(testSegment, static_cast<uint16_t>(0x140 + 2 * index), block[index]);
        pc.writeByte(testSegment, 0x180, 4);
        putText(0x181, " x y\r");
        Registers r{};
        r.ds = r.es = testSegment;
        r.dx = 0x100;
        r.bx = 0x140;
        return dosCall(0x4B00, r);
    };
    Registers missing, notAProgram, ran;
    uint16_t code = 0, codeAgain = 0xFFFF;
    std::string parentRead;
    dos->installProgram("C:\\PARENT.EXE", [&](const ProgramContext& context) {
        parentPsp = context.psp;
        childHandle = openHandle("SHARED.TXT");
        missing = exec("NOSUCH.COM");
        notAProgram = exec("SHARED.TXT");
        ran = exec("C:\\CHILD.COM");
        code = dosCall(0x4D00).ax;
        codeAgain = dosCall(0x4D00).ax;  // handed out once
        parentRead = readHandle(childHandle, 4);  // one file pointer for both
        return 0;
    });
    dos->setEnvironmentVariable("EXTRA", "1");
    ASSERT_TRUE(dos->runProgram("parent").started);
    EXPECT_EQ(missing.ax, static_cast<uint16_t>(DosError::FileNotFound));
    EXPECT_TRUE(carry(missing));
    EXPECT_EQ(notAProgram.ax, static_cast<uint16_t>(DosError::BadFormat));
    EXPECT_FALSE(carry(ran));
    EXPECT_EQ(code, 9);
    EXPECT_EQ(codeAgain, 0);
    EXPECT_EQ(childTail, " x y");
    EXPECT_EQ(childParent, parentPsp);
    EXPECT_EQ(childEnvironment, (std::vector<std::string>{"COMSPEC=C:\\COMMAND.COM", "PATH=C:\\", "EXTRA=1"}));
    EXPECT_EQ(childRead, "0123");
    EXPECT_EQ(parentRead, "4567");
    EXPECT_EQ(dos->output(), "child says hi");
    EXPECT_EQ(dos->openFileCount(), 0);
    ASSERT_EQ(dos->runs().size(), 2u);
    EXPECT_EQ(dos->runs()[1].path, "C:\\CHILD.COM");
}

TEST_F(ExecTest, AProgramThatKeepsItsMemoryLeavesNoneForAChild) {
    Registers refused;
    dos->installProgram("C:\\CHILD.COM", [](const ProgramContext&) { return 0; });
    dos->installProgram("C:\\BIG.EXE", [&](const ProgramContext&) {
        putText(0x100, "CHILD.COM");
        Registers r{};
        r.ds = r.es = testSegment;
        r.dx = 0x100;
        r.bx = 0x140;  // all zero: environment copy, no tail
        refused = dosCall(0x4B00, r);
        return 0;
    }, 0x9E00);
    ASSERT_TRUE(dos->runProgram("big").started);
    EXPECT_TRUE(carry(refused));
    EXPECT_EQ(refused.ax, static_cast<uint16_t>(DosError::NotEnoughMemory));
    EXPECT_EQ(dos->memoryChain().size(), 3u);  // the child's environment copy was given back
}

// InDOS is 1 inside every DOS call (here seen from the disk calls DOS makes
// for a file read) and DOS may not be called again from there.
TEST_F(ExecTest, InDosIsRaisedWhileDosWorksAndDosIsNotReentrant) {
    dos->writeFile("DATA.TXT", "data");
    std::vector<uint8_t> inDosAtDisk;
    std::function<void()> fromDiskCall;
    hookVector(0x13, [&](Registers&) {
        inDosAtDisk.push_back(pc.readByte(dos->inDosAddress().segment, dos->inDosAddress().offset));
        if (fromDiskCall) fromDiskCall();
    });
    const Registers address = dosCall(0x3400);
    EXPECT_EQ(address.es, dos->inDosAddress().segment);
    EXPECT_EQ(address.bx, dos->inDosAddress().offset);

    const uint16_t handle = openHandle("DATA.TXT");
    readHandle(handle, 4);
    EXPECT_EQ(inDosAtDisk, (std::vector<uint8_t>{1, 1}));
    EXPECT_EQ(dos->inDos(), 0);

    // Asking for the PSP is safe anywhere; a file call is not.
    uint16_t pspFromInside = 0;
    fromDiskCall = [&] { pspFromInside = dosCall(0x6200).bx; };
    readHandle(handle, 1);
    EXPECT_EQ(pspFromInside, dos->shellPsp());
    fromDiskCall = [&] { dosCall(0x3000); };
    EXPECT_THROW(readHandle(handle, 1), host::MachineFault);
    EXPECT_EQ(dos->inDos(), 0);
    EXPECT_EQ(dos->activeCalls(), 0);

    // A slow disk: time passes inside the DOS call, with InDOS still 1.
    fromDiskCall = nullptr;
    std::vector<uint8_t> inDosAtTicks;
    hookVector(0x1C, [&](Registers&) { inDosAtTicks.push_back(dos->inDos()); });
    pc.setDiskCallTicks(2);
    readHandle(handle, 1);
    EXPECT_EQ(inDosAtTicks, (std::vector<uint8_t>{1, 1}));
}

}  // namespace
}  // namespace dostest

namespace dostest {
namespace {

// What a program that looks for the running program's name finds: 5D06h's
// area with the current PSP at 10h while a child runs and back at the
// prompt, version and memory block names by the kind of DOS.
TEST_F(ExecTest, TheSwappableAreaAndTheNamesFollowTheKindOfDos) {
    struct Case {
        host::DosKernel kernel;
        bool area;            // 5D06h answers, and the area holds the current PSP
        uint8_t major;        // INT 21h 30h
        std::string name;     // bytes 8-15 of the child's memory control block
    };
    const Case cases[] = {
        {host::DosKernel::Dos5, true, 5, "HELLO"},
        {host::DosKernel::Dos3, true, 3, ""},
        {host::DosKernel::NoSwappableArea, false, 5, "HELLO"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kernel));
        dos->reset();
        dos->setKernel(c.kernel);
        Registers area{}, version{};
        uint16_t childPsp = 0, pspInArea = 0;
        std::string blockName;
        dos->installProgram("C:\\HELLO.COM", [&](const ProgramContext& context) {
            childPsp = context.psp;
            area = dosCall(0x5D06);
            version = dosCall(0x3000);
            pspInArea = pc.readWord(area.ds, static_cast<uint16_t>(area.si + 0x10));
            for (uint16_t at = 8; at < 16 && pc.readByte(static_cast<uint16_t>(context.psp - 1), at) != 0; ++at)
                blockName += static_cast<char>(pc.readByte(static_cast<uint16_t>(context.psp - 1), at));
            return 0;
        });
        ASSERT_TRUE(dos->runProgram("HELLO").started);
        EXPECT_EQ((area.flags & 1) == 0, c.area);
        EXPECT_EQ(version.ax & 0xFF, c.major);
        EXPECT_EQ(blockName, c.name);
        if (!c.area) continue;
        EXPECT_EQ(pspInArea, childPsp);
        EXPECT_EQ(pc.readWord(area.ds, static_cast<uint16_t>(area.si + 0x10)), dos->shellPsp());
        // The area starts at the critical-error byte, in front of InDOS.
        EXPECT_EQ(area.ds, dos->inDosAddress().segment);
        EXPECT_EQ(area.si + 1, dos->inDosAddress().offset);
    }
}

}  // namespace
}  // namespace dostest
