// INT 21h 29h, a name parsed into an FCB, and the two FCBs a program finds
// in its PSP when the prompt runs it.
#include "platform/host/tests/dos_test_fixture.h"

namespace dostest {
namespace {

using FcbTest = DosTest;

constexpr uint16_t fcbOffset = 0x200;

// Drive byte, then the 11 name and extension bytes, as a string.
std::string fcbText(uint8_t drive, const std::string& name) { return std::string(1, static_cast<char>(drive)) + name; }

TEST_F(FcbTest, ParseNameFillsDriveNameAndExtensionAsDosDoes) {
    const struct {
        const char* text;
        uint8_t options;  // AL
        uint8_t result;   // AL after
        std::string fcb;  // 12 bytes
        uint16_t stop;    // SI after, from the start of the text
    } cases[] = {
        {" one.txt two", 0x01, 0x00, fcbText(0, "ONE     TXT"), 8},
        {"  a:Letter.Doc", 0x01, 0x00, fcbText(1, "LETTER  DOC"), 14},
        {"verylongname.text", 0x01, 0x00, fcbText(0, "VERYLONGTEX"), 17},
        {"two.*", 0x01, 0x01, fcbText(0, "TWO     ???"), 5},
        {"*.c", 0x01, 0x01, fcbText(0, "????????C  "), 3},
        {"x?z", 0x01, 0x01, fcbText(0, "X?Z        "), 3},
        {" ,next", 0x01, 0x00, fcbText(0, "NEXT       "), 6},
        {" \"two words\"", 0x01, 0x00, fcbText(0, "           "), 1},
        {"q:name", 0x01, 0xFF, fcbText(17, "NAME       "), 6},
        {" name", 0x00, 0x00, fcbText(0, "           "), 0},
        {"/switch", 0x01, 0x00, fcbText(0, "           "), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        for (uint16_t i = 0; i < 37; ++i) pc.writeByte(testSegment, static_cast<uint16_t>(fcbOffset + i), 0xEE);
        putText(0, c.text);
        Registers r{};
        r.ds = r.es = testSegment;
        r.si = 0;
        r.di = fcbOffset;
        r = dosCall(static_cast<uint16_t>(0x2900 | c.options), r);
        EXPECT_EQ(r.ax & 0xFF, c.result);
        EXPECT_EQ(bytesAt(fcbOffset, 12), c.fcb);
        EXPECT_EQ(r.si, c.stop);
        EXPECT_EQ(pc.readByte(testSegment, fcbOffset + 12), 0xEE) << "only drive, name and extension are written";
    }
}

TEST_F(FcbTest, TheKeepBitsLeaveWhatWasNotGiven) {
    putText(fcbOffset, std::string("\x02OLDNAME OLD", 12));
    putText(0, "new");
    Registers r{};
    r.ds = r.es = testSegment;
    r.di = fcbOffset;
    r = dosCall(0x290E, r);  // keep drive, name and extension when missing
    EXPECT_EQ(bytesAt(fcbOffset, 12), fcbText(2, "NEW     OLD"));
}

TEST_F(FcbTest, AProgramRunFromThePromptFindsItsFirstTwoNamesInItsFcbs) {
    std::string first, second;
    dos->installProgram("C:\\COPY.COM", [&](const ProgramContext& context) {
        for (uint16_t i = 0; i < 12; ++i) {
            first += static_cast<char>(pc.readByte(context.psp, static_cast<uint16_t>(0x5C + i)));
            second += static_cast<char>(pc.readByte(context.psp, static_cast<uint16_t>(0x6C + i)));
        }
        return 0;
    });
    ASSERT_TRUE(dos->runProgram("COPY", "a:one.txt two.* /v").started);
    EXPECT_EQ(first, fcbText(1, "ONE     TXT"));
    EXPECT_EQ(second, fcbText(0, "TWO     ???"));
}

}  // namespace
}  // namespace dostest
