// The popup calls DOS on behalf of whatever program it interrupted: with
// kvnres resident and a program running, Load and Save on drive A: with no
// disk or a write-protected one report their error line and the menu goes
// on, a Ctrl+Break typed at a prompt reaches neither DOS nor the program,
// and the program finds its PSP, DTA, handlers and extended error as it
// left them.
#include <gtest/gtest.h>

#include "engine/engine_state.h"
#include "platform/machine.h"
#include "resident/tests/launcher_fixture.h"

namespace launchertest {
namespace {

using enginetest::keyWords;
using enginetest::normalRow;

const Macro typeDir = {enginetest::f1Key, 0, keyWords("dir\r")};

std::string messageLine(int before, const std::string& text, int after) {
    return std::string(before, ' ') + text + std::string(after, ' ');
}
const std::string fileNotFound = messageLine(29, "ERROR: File not found.", 29);
const std::string cannotCreate = messageLine(20, "ERROR: Could not open file for writing.", 21);

class PopupDosStateTest : public LauncherTest {
protected:
    void SetUp() override {
        LauncherTest::SetUp();
        dos->writeFile("MACROS.KVN", macroFileBytes({typeDir}));
        host::ProgramResult resident = runResident("macros");
        ASSERT_EQ(resident.run.end, host::ProgramEnd::StayedResident);
        residentPsp = resident.run.psp;
        dos->takeOutput();
    }
    // INT 21h as the program calls it, with DS = ES = segment.
    platform::Registers dosCall(uint16_t ax, platform::Registers r = {}) {
        r.ax = ax;
        pc.callInterrupt(0x21, r);
        return r;
    }
    // Keys queued before the program runs: the popup opens, saves SAVED.KVN
    // and closes between two of the program's calls, then the program reads
    // the line.
    void saveThenType(const std::string& line) {
        pressMenuHotKey();
        pc.wait(2);
        pc.type("s\x1b" "saved.kvn\r");
        pc.wait(2);
        pc.type(line);
    }
    bool rowShown(const std::string& text) const {
        for (const enginetest::Row& row : popupRows())
            if (row == normalRow(text)) return true;
        return false;
    }
    // BREAK ON, as FreeDOS ships.
    void setBreakOn() {
        platform::Registers on{};
        on.dx = 1;
        dosCall(0x3301, on);
    }
    // ASK.COM reads a line through DOS's console (INT 21h 0Ah) into line.
    void installAsk(std::string& line) {
        dos->installProgram("C:\\ASK.COM", [this, &line](const host::ProgramContext& context) {
            pc.writeByte(context.psp, 0x80, 40);
            platform::Registers read{};
            read.ds = context.psp;
            read.dx = 0x80;
            dosCall(0x0A00, read);
            for (uint8_t i = 0; i < pc.readByte(context.psp, 0x81); ++i)
                line += static_cast<char>(pc.readByte(context.psp, static_cast<uint16_t>(0x82 + i)));
            return 0;
        });
    }
    uint16_t residentPsp = 0;
};

TEST_F(PopupDosStateTest, LoadAndSaveOnDriveAWithoutADiskOrWriteProtectedFailAndTheProgramGoesOn) {
    const struct {
        const char* name;
        host::FloppyDrive drive;
        std::string keys;  // the command and its name
        std::string line;
        int criticalErrors;
        uint8_t answersAllowed = host::defaultCriticalErrorAnswers;
    } cases[] = {
        {"save, no disk", host::FloppyDrive::Empty, "s\x1b" "a:x.kvn\r", cannotCreate, 2},
        {"save, write-protected", host::FloppyDrive::WriteProtected, "s\x1b" "a:x.kvn\r", cannotCreate, 1},
        {"load, no disk", host::FloppyDrive::Empty, "l\x1b" "a:x.kvn\r", fileNotFound, 1},
        // A Fail not allowed would be an Abort, ending the engine's own
        // process: Ignore, and the call fails as a drive with nothing read.
        {"save, no disk, only Retry and Ignore allowed", host::FloppyDrive::Empty, "s\x1b" "a:x.kvn\r",
         cannotCreate, 2, 0x30},
        {"load, no disk, only Ignore allowed", host::FloppyDrive::Empty, "l\x1b" "a:x.kvn\r", fileNotFound, 1,
         0x20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        dos->setFloppyDrive(c.drive);
        dos->setCriticalErrorAnswers(c.answersAllowed);
        installEditor();
        pressMenuHotKey();
        pc.wait(2);
        pc.type(c.keys);
        pc.wait(2);
        pc.type(" ");     // ends the error line: the menu again
        pc.wait(2);
        pc.type("\x1b");  // closes it
        pc.type("hello\r");
        host::ProgramResult edit = dos->runProgram("EDIT");
        ASSERT_TRUE(edit.started);
        EXPECT_EQ(editorLines, std::vector<std::string>{"hello"}) << "the program was ended from inside the popup";
        EXPECT_EQ(edit.run.exitCode, 0);
        EXPECT_EQ(popupActive, 0);
        EXPECT_EQ(dos->criticalErrorCount(), c.criticalErrors);
        EXPECT_TRUE(rowShown(c.line));
        EXPECT_EQ(edit.output, "") << "the program's critical-error handler ran";
        EXPECT_EQ(storedMacros(), std::vector<Macro>{typeDir});
        EXPECT_EQ(dos->openFileCount(), 0);
    }
}

// What DOS sees while the popup saves, and what the program finds after.
TEST_F(PopupDosStateTest, ThePopupsFileCallsUseTheEnginesPspAndHandlersAndGiveTheProgramItsStateBack) {
    const platform::FarPointer shellControlC = pc.vector(0x23);
    const platform::FarPointer shellCriticalError = pc.vector(0x24);
    uint16_t pspAtCreate = 0;
    platform::FarPointer controlCAtCreate{}, criticalErrorAtCreate{};
    const platform::FarPointer dosEntry = pc.vector(0x21);
    pc.setVector(0x21, pc.addNativeHandler([&](platform::Registers& r) {
        if (platform::highByte(r.ax) == 0x3C) {
            pspAtCreate = dos->currentPsp();
            controlCAtCreate = pc.vector(0x23);
            criticalErrorAtCreate = pc.vector(0x24);
        }
        pc.callVector(dosEntry, r);
    }));

    uint16_t programPsp = 0, pspAfter = 0;
    platform::Registers dtaBefore{}, dtaAfter{}, errorAfter{};
    platform::FarPointer controlCAfter{}, criticalErrorAfter{};
    int handlesLeft = 0;
    dos->installProgram("C:\\FILES.COM", [&](const host::ProgramContext& context) {
        programPsp = context.psp;
        // Every handle of its own in use, and a failed open just before
        // the popup: the code 59h will report to it afterwards.
        dos->writeFile("DATA.TXT", "data");
        static const char name[] = "DATA.TXT";
        platform::Registers open{};
        open.ds = platform::dataSegment();
        open.dx = platform::nearOffset(name);
        while (!(dosCall(0x3D00, open).flags & platform::carryFlag)) ++handlesLeft;
        dtaBefore = dosCall(0x2F00);
        host::SimulatedApp app(host::ReadStyle::StatusThenRead);
        std::string line;
        app.readLine(line);
        editorLines.push_back(line);
        pspAfter = dosCall(0x5100).bx;
        dtaAfter = dosCall(0x2F00);
        controlCAfter = pc.vector(0x23);
        criticalErrorAfter = pc.vector(0x24);
        errorAfter = dosCall(0x5900);
        return 0;
    });
    saveThenType("done\r");
    ASSERT_TRUE(dos->runProgram("FILES").started);
    EXPECT_EQ(editorLines, std::vector<std::string>{"done"});
    EXPECT_EQ(dos->readFile("SAVED.KVN"), macroFileBytes({typeDir})) << "the program's full handle table was used";
    EXPECT_EQ(pspAtCreate, residentPsp);
    EXPECT_FALSE(sameVector(controlCAtCreate, shellControlC));
    EXPECT_FALSE(sameVector(criticalErrorAtCreate, shellCriticalError));
    EXPECT_EQ(pspAfter, programPsp);
    EXPECT_EQ(dtaAfter.es, dtaBefore.es);
    EXPECT_EQ(dtaAfter.bx, dtaBefore.bx);
    EXPECT_TRUE(sameVector(controlCAfter, shellControlC));
    EXPECT_TRUE(sameVector(criticalErrorAfter, shellCriticalError));
    EXPECT_EQ(errorAfter.ax, 0x04) << "the program's last error was too many open files";
    EXPECT_GT(handlesLeft, 0);
}

// kvnrun's own DOS calls go on while its child runs and the popup may come
// between their filling of the engine's register block and the call (as
// when kvnrun unhooks): a Save in between leaves the block as it was.
TEST_F(PopupDosStateTest, ASaveInTheMiddleOfAnEngineDosCallLeavesItsRegistersAlone) {
    const platform::DosCallRegisters halfWay = {0x3E00, 0x0005, 0x1234, 0x5678, 0x9ABC, 0xDEF0, 0x4321};
    platform::DosCallRegisters found{};
    dos->installProgram("C:\\WAIT.COM", [&](const host::ProgramContext&) {
        platform::dosCallRegisters = halfWay;
        host::SimulatedApp app(host::ReadStyle::StatusThenRead);
        std::string line;
        app.readLine(line);
        found = platform::dosCallRegisters;
        return 0;
    });
    saveThenType("done\r");
    ASSERT_TRUE(dos->runProgram("WAIT").started);
    EXPECT_EQ(dos->readFile("SAVED.KVN"), macroFileBytes({typeDir}));
    const uint16_t* want = &halfWay.ax;
    const uint16_t* got = &found.ax;
    for (size_t i = 0; i < sizeof halfWay / sizeof *want; ++i) EXPECT_EQ(got[i], want[i]) << "word " << i;
}

// Ctrl+Break at the Record, Clear and Save prompts: the BIOS sets its
// Ctrl+Break flag and calls INT 1Bh, whose DOS handler would leave a break
// for DOS's next console call; FreeDOS with BREAK ON takes the flag at the
// next call of anyone's. Either would echo "^C" into the program's screen
// and run its INT 23h, which ends it.
TEST_F(PopupDosStateTest, CtrlBreakAtAPromptLeavesNoBreakForTheProgram) {
    const struct {
        const char* name;
        const char* command;
        const char* after;  // the prompt's Ctrl+Break, then what closes the menu
    } cases[] = {
        {"record: Ctrl+Break cancels, the menu again", "r", "\x1b"},
        {"clear: Ctrl+Break cancels, the menu again", "c", "\x1b"},
        {"save: clears the field, then cancels", "s", "\x1b\x1b"},
    };
    for (const auto& c : cases) {
        for (bool breakOn : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (breakOn ? ", BREAK ON" : ", BREAK OFF"));
            SetUp();
            if (breakOn) setBreakOn();
            std::string line;
            installAsk(line);
            pressMenuHotKey();
            pc.wait(2);
            pc.type(c.command);
            pc.wait(1);
            pc.tapKey(Key::Break, {Key::LeftCtrl});
            pc.wait(1);
            pc.type(c.after);
            pc.wait(2);
            pc.type("yes\r");
            host::ProgramResult ask = dos->runProgram("ASK");
            ASSERT_TRUE(ask.started);
            EXPECT_EQ(line, "yes") << "the program was ended by its Ctrl+Break handler";
            EXPECT_EQ(ask.output, "yes\r") << "DOS took a break";
            EXPECT_FALSE(dos->breakPending());
            EXPECT_EQ(popupsOpened(), 1);
            EXPECT_EQ(popupActive, 0);
        }
    }
}

// A break that no DOS call has taken yet when the popup opens, while the
// program computes: the popup's own calls must not take it with the
// program's INT 23h in place (which ends the program from inside the
// popup, leaving the engine dead), nor at all (DOS echoes "^C" onto the
// program's screen).
TEST_F(PopupDosStateTest, ABreakPendingWhenThePopupOpensEndsNothingAndTheEngineWorksOn) {
    const std::string recordPrompt = std::string(10, ' ') + "Record: Press the key that you want to assign this MACRO to.";
    const struct {
        const char* name;
        bool ctrlC;            // else Ctrl+Break
        bool dosBreakHandler;  // INT 1Bh: DOS's (MS-DOS), else the BIOS's (FreeDOS)
        bool recordAtMenu;     // R at the menu, Esc at its prompt; then Esc
        std::string output;    // what DOS wrote by the program's end
        std::string line;      // what the program read
    } cases[] = {
        {"FreeDOS: the BIOS's Ctrl+Break flag", false, false, true, "", "dir"},
        // The Ctrl+C typed ahead stays the program's, read before the
        // macro's keys; the menu reads the Esc typed into it.
        {"MS-DOS: a Ctrl+C in the buffer", true, true, false, "", "\x03" "dir"},
        // MS-DOS's console driver keeps its break for the program, whose
        // next call (its exit) takes it: as without the popup.
        {"MS-DOS: the console driver's pending break", false, true, true, "^C\r\n", "dir"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        setBreakOn();
        if (!c.dosBreakHandler) pc.setVector(0x1B, pc.addNativeHandler([](platform::Registers&) {}));
        dos->installProgram("C:\\BUSY.COM", [this](const host::ProgramContext&) {
            pc.setInterruptFlag(true);
            pc.run();  // computes, with no DOS call, while the keys come
            host::SimulatedApp app(host::ReadStyle::StatusThenRead);
            std::string line;
            app.readLine(line);
            editorLines.push_back(line);
            return 0;
        });
        if (c.ctrlC)
            pc.tapKey(Key::C, {Key::LeftCtrl});
        else
            pc.tapKey(Key::Break, {Key::LeftCtrl});
        pressMenuHotKey();
        pc.wait(2);
        if (c.recordAtMenu) {
            pc.type("r");
            pc.wait(2);
            pc.type("\x1b");  // at the Record prompt: the menu again
            pc.wait(2);
        }
        pc.type("\x1b");
        pc.wait(2);
        pc.tapKey(Key::F1);
        host::ProgramResult busy = dos->runProgram("BUSY");
        ASSERT_TRUE(busy.started);
        EXPECT_EQ(popupsOpened(), 1);
        EXPECT_EQ(popupActive, 0) << "the popup never came back";
        EXPECT_EQ(editorLines, std::vector<std::string>{c.line}) << "the macro did not play";
        EXPECT_EQ(busy.output, c.output);
        EXPECT_EQ(rowShown(recordPrompt), c.recordAtMenu) << "the menu took no command";
        // And the menu opens again.
        installEditor();
        pressMenuHotKey();
        pc.wait(2);
        pc.type("\x1b");
        pc.type("x\r");
        ASSERT_TRUE(dos->runProgram("EDIT").started);
        EXPECT_EQ(popupsOpened(), 2);
        EXPECT_EQ(editorLines.back(), "x");
    }
}

}  // namespace
}  // namespace launchertest
