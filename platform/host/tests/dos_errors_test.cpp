// Critical errors on drive A: through the current INT 24h, Ctrl+Break
// through INT 1Bh and 23h, and the extended error of 59h and 5D0Ah.
#include "platform/host/tests/dos_test_fixture.h"

namespace dostest {
namespace {

using host::FloppyDrive;
using ErrorsTest = DosTest;

// A handler for INT 24h gives its decision in AL, by DOS's numbering: 0 Ignore, 1 Retry, 2 Abort,
// 3 Fail.
constexpr uint8_t failAnswer = 3;
constexpr uint8_t retryAnswer = 1;

// Each row replays its answers through a handler on INT 24h and compares what that handler saw
// with what the caller got back. Rows with an empty answer list expect the call to fail with an
// ordinary DOS error (02h or 03h) without INT 24h being called.
TEST_F(ErrorsTest, AFileCallOnDriveAAsksTheCurrentCriticalErrorHandlerAndActsOnItsAnswer) {
    const struct {
        const char* name;
        FloppyDrive drive;
        uint16_t ax;  // 3Dh read, 3Ch create
        std::vector<uint8_t> answers;
        uint16_t error;   // AX with the carry flag, 0 for no critical error asked
        uint16_t code;    // DI of the last INT 24h
        bool writing;
    } cases[] = {
        {"no disk, open: Fail", FloppyDrive::Empty, 0x3D00, {failAnswer}, 0x53, 0x02, false},
        {"no disk, create: Retry, then Fail", FloppyDrive::Empty, 0x3C00, {retryAnswer, failAnswer}, 0x53, 0x02, true},
        {"write-protected, create", FloppyDrive::WriteProtected, 0x3C00, {failAnswer}, 0x53, 0x00, true},
        {"write-protected, open to read: an empty disk", FloppyDrive::WriteProtected, 0x3D00, {}, 0x02, 0, false},
        {"no drive A:", FloppyDrive::None, 0x3D00, {}, 0x03, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every row needs a fresh machine: the checks compare the critical error count with this
        // row's answers alone.
        SetUp();
        dos->setFloppyDrive(c.drive);
        size_t asked = 0;
        uint16_t lastCode = 0xFFFF;
        uint8_t lastAh = 0;
        uint8_t flagInside = 0, inDosInside = 0xFF;
        pc.setVector(0x24, pc.addNativeHandler([&](Registers& r) {
            lastCode = r.di;
            lastAh = platform::highByte(r.ax);
            flagInside = pc.readByte(host::dosDataSegment, host::criticalErrorOffset);
            inDosInside = dos->inDos();
            // Only AL carries the answer; AH goes back as it came. In the Retry row the first call
            // returns 1, DOS tries again and asks once more, and gets 3, so asked ends at 2. One
            // question more than scripted makes at() throw.
            r.ax = platform::makeWord(platform::highByte(r.ax), c.answers.at(asked++));
        }));
        Registers r = nameCall(c.ax, "A:\\X.KVN");
        EXPECT_TRUE(carry(r));
        EXPECT_EQ(r.ax, c.error);
        EXPECT_EQ(asked, c.answers.size());
        EXPECT_EQ(dos->criticalErrorCount(), static_cast<int>(c.answers.size()));
        if (!c.answers.empty()) {
            EXPECT_EQ(lastCode, c.code);
            // Bit 0 of AH tells a write from a read, so creating a file sets it and opening one to
            // read does not.
            EXPECT_EQ((lastAh & 0x01) != 0, c.writing);
            // Bits 3, 4 and 5 of AH allow Fail, Retry and Ignore; 18h is 08h + 10h, the first two.
            EXPECT_EQ(lastAh & 0x38, 0x18) << "Fail and Retry allowed, not Ignore";
            // While the handler runs, the critical error flag stands at 1 and InDOS at 0; after
            // the call both must be 0 again.
            EXPECT_EQ(flagInside, 1);
            EXPECT_EQ(inDosInside, 0);
        }
        EXPECT_EQ(pc.readByte(host::dosDataSegment, host::criticalErrorOffset), 0);
        EXPECT_EQ(dos->inDos(), 0);
        EXPECT_EQ(dosCall(0x5900).ax, c.error);
    }
}

// No vector is replaced here, so the handlers already in place decide. The program's last line
// returns 7, so exit code 0 together with reachedTheEnd still false shows that the DOS call never
// came back.
TEST_F(ErrorsTest, TheShellsHandlersEndTheProgramOnACriticalErrorAndOnABreak) {
    const struct {
        const char* name;
        bool floppy;  // else a Ctrl+Break before a console call
    } cases[] = {{"critical error: Abort", true}, {"Ctrl+Break", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        dos->setFloppyDrive(FloppyDrive::Empty);
        bool reachedTheEnd = false;
        dos->installProgram("C:\\VICTIM.COM", [&](const ProgramContext&) {
            if (c.floppy) {
                nameCall(0x3D00, "A:X");
            } else {
                pc.tapKey(host::Key::Break, {host::Key::LeftCtrl});
                // The key press is only scripted until run delivers it. The break is then merely
                // pending, and the program goes on until its next console call.
                pc.run();
                EXPECT_TRUE(dos->breakPending());
                dosCall(0x0B00);  // a console call: DOS checks for the break
            }
            reachedTheEnd = true;
            return 7;
        });
        ProgramResult run = dos->runProgram("VICTIM");
        ASSERT_TRUE(run.started);
        EXPECT_FALSE(reachedTheEnd);
        EXPECT_EQ(run.run.exitCode, 0);
        EXPECT_FALSE(dos->breakPending());
        if (c.floppy) {
            EXPECT_EQ(run.output, "Not ready reading drive A\r\nAbort, Retry, Fail?A\r\n");
        }
    }
}

// An answer the error does not allow: Ignore and Retry count as Fail, and
// a Fail not allowed as Abort, which ends the program making the call.
TEST_F(ErrorsTest, AnAnswerTheErrorDoesNotAllowIsTakenAsFailOrAbort) {
    constexpr uint8_t ignoreAnswer = 0;
    // These are the permission bits in AH, not answers: retry | ignore gives 30h, which the
    // handler must see unchanged.
    constexpr uint8_t fail = 0x08, retry = 0x10, ignore = 0x20;
    const struct {
        const char* name;
        uint8_t allowed;
        uint16_t ax;  // 3Dh read, 3Ch create
        uint8_t answer;
        bool ended;      // Abort: the program ended
        uint16_t error;  // else AX with the carry flag
    } cases[] = {
        {"Fail not allowed: Abort", retry | ignore, 0x3C00, failAnswer, true, 0},
        {"Ignore allowed, create: no entry to make", retry | ignore, 0x3C00, ignoreAnswer, false, 0x05},
        {"Ignore allowed, open: no file", ignore, 0x3D00, ignoreAnswer, false, 0x02},
        {"Ignore not allowed: Fail", fail | retry, 0x3D00, ignoreAnswer, false, 0x53},
        {"Retry not allowed: Fail", fail | ignore, 0x3D00, retryAnswer, false, 0x53},
        {"Retry and Fail not allowed: Abort", ignore, 0x3D00, retryAnswer, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        dos->setFloppyDrive(FloppyDrive::Empty);
        dos->setCriticalErrorAnswers(c.allowed);
        uint8_t allowedSeen = 0;
        int asked = 0;
        pc.setVector(0x24, pc.addNativeHandler([&](Registers& r) {
            allowedSeen = platform::highByte(r.ax) & 0x38;
            ++asked;
            r.ax = platform::makeWord(platform::highByte(r.ax), c.answer);
        }));
        bool reachedTheEnd = false;
        // Declared outside the program so that the checks can read it after the run. When the
        // program is aborted the assignment never happens, so it is checked only in the other
        // rows.
        Registers r{};
        dos->installProgram("C:\\VICTIM.COM", [&](const ProgramContext&) {
            r = nameCall(c.ax, "A:\\X.KVN");
            reachedTheEnd = true;
            return 7;
        });
        ProgramResult run = dos->runProgram("VICTIM");
        ASSERT_TRUE(run.started);
        EXPECT_EQ(allowedSeen, c.allowed);
        // Asked once even when the answer is a Retry that is not allowed: it must not start
        // another attempt.
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(reachedTheEnd, !c.ended);
        EXPECT_EQ(run.run.exitCode, c.ended ? 0 : 7);
        if (!c.ended) {
            EXPECT_TRUE(carry(r));
            EXPECT_EQ(r.ax, c.error);
        }
    }
}

TEST_F(ErrorsTest, ABreakWaitsForAConsoleCallOrBreakOnAndAnIretLetsTheCallGoOn) {
    int breaks = 0;
    // Returning normally from this handler acts as an IRET, so the interrupted DOS call carries
    // on.
    pc.setVector(0x23, pc.addNativeHandler([&](Registers&) { ++breaks; }));
    pc.tapKey(host::Key::Break, {host::Key::LeftCtrl});
    pc.run();
    ASSERT_TRUE(dos->breakPending());
    dosCall(0x3000);  // BREAK OFF: not checked
    EXPECT_EQ(breaks, 0);
    // DL = 1 switches the check on for calls other than console ones. The single pending break
    // must reach INT 23h exactly once over this call and the next.
    dosCall(0x3301, [] { Registers r{}; r.dx = 1; return r; }());  // BREAK ON
    dosCall(0x3000);
    EXPECT_EQ(breaks, 1);
    EXPECT_FALSE(dos->breakPending());
}

// Where each DOS looks for a break: FreeDOS at the BIOS's Ctrl+Break flag
// (with BREAK ON at every call but 33h), MS-DOS at a Ctrl+C in the console
// (at a call that enters DOS from outside). A break taken is echoed.
TEST_F(ErrorsTest, EachKindOfPendingBreakIsTakenWhereThatDosLooks) {
    const struct {
        const char* name;
        bool ctrlC;  // else the BIOS's flag alone (FreeDOS has no INT 1Bh of its own)
        bool breakOn;
        uint16_t ax;
        uint8_t inDosBefore;
        bool taken;
    } cases[] = {
        {"flag, BREAK OFF, version: not looked at", false, false, 0x3000, 0, false},
        {"flag, BREAK OFF, console status: taken", false, false, 0x0B00, 0, true},
        {"flag, BREAK ON, get PSP: taken", false, true, 0x5100, 0, true},
        {"flag, BREAK ON, get the break check: never looked at", false, true, 0x3300, 0, false},
        {"flag, BREAK ON, inside DOS too", false, true, 0x3000, 1, true},
        {"Ctrl+C, BREAK ON, from outside DOS: taken", true, true, 0x3000, 0, true},
        {"Ctrl+C, BREAK ON, from inside DOS: not looked at", true, true, 0x3000, 1, false},
        {"Ctrl+C, BREAK OFF, version: not looked at", true, false, 0x3000, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        int breaks = 0;
        pc.setVector(0x23, pc.addNativeHandler([&](Registers&) { ++breaks; }));
        pc.setVector(0x1B, pc.addNativeHandler([](Registers&) {}));
        Registers on{};
        on.dx = c.breakOn ? 1 : 0;
        dosCall(0x3301, on);
        if (c.ctrlC)
            pc.tapKey(host::Key::C, {host::Key::LeftCtrl});
        else
            pc.tapKey(host::Key::Break, {host::Key::LeftCtrl});
        pc.run();
        pc.writeByte(host::dosDataSegment, host::inDosOffset, c.inDosBefore);
        dosCall(c.ax);
        pc.writeByte(host::dosDataSegment, host::inDosOffset, 0);
        EXPECT_EQ(breaks, c.taken ? 1 : 0);
        EXPECT_EQ(dos->output(), c.taken ? "^C\r\n" : "");
        EXPECT_EQ(dos->breakPending(), !c.ctrlC && !c.taken);
        // A Ctrl+C taken is gone from the buffer.
        if (c.ctrlC) {
            EXPECT_EQ(pc.readWord(0x40, 0x1A) == pc.readWord(0x40, 0x1C), c.taken);
        }
    }
}

TEST_F(ErrorsTest, SetExtendedErrorGivesBackWhat59hReported) {
    nameCall(0x3D00, "NOSUCH.TXT");
    const Registers saved = dosCall(0x5900);
    EXPECT_EQ(saved.ax, 0x02);
    // A different error replaces the saved one, so finding 02h again later can only be the work of
    // 5D0Ah.
    nameCall(0x3D00, "NODIR\\X.TXT");
    EXPECT_EQ(dosCall(0x5900).ax, 0x03);
    // The order is AX, BX, CX, DX, SI, DI, DS, ES and three further words. With two bytes each
    // from 300h, DI lands at 30Ah and ES at 30Eh.
    const uint16_t list[11] = {saved.ax, saved.bx, saved.cx, 0, 0, saved.di, 0, saved.es, 0, 0, 0};
    for (uint16_t i = 0; i < 11; ++i) pc.writeWord(testSegment, static_cast<uint16_t>(0x300 + 2 * i), list[i]);
    Registers set{};
    set.ds = testSegment;
    set.dx = 0x300;
    dosCall(0x5D0A, set);
    const Registers again = dosCall(0x5900);
    EXPECT_EQ(again.ax, saved.ax);
    EXPECT_EQ(again.bx, saved.bx);
    // Function 59h reports the locus in CH, so CL is left out of the comparison.
    EXPECT_EQ(again.cx >> 8, saved.cx >> 8);
    dosCall(0x3000);  // a call that succeeds changes nothing
    EXPECT_EQ(dosCall(0x5900).ax, saved.ax);
}

}  // namespace
}  // namespace dostest
