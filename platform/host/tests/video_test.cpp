// INT 10h in the text modes: mode set and query, cursor per page, the
// active page, and the teletype that echoes go through.
#include <gtest/gtest.h>

#include "platform/host/simulated_pc.h"
#include "platform/host/tests/engine_handler_stubs.h"

namespace host {
namespace {

class VideoTest : public ::testing::Test {
protected:
    void SetUp() override {
        stubs::clearHandlers();
        pc.reset();
    }
    Registers video(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
        Registers registers{};
        registers.ax = ax;
        registers.bx = bx;
        registers.cx = cx;
        registers.dx = dx;
        pc.callInterrupt(0x10, registers);
        return registers;
    }
    SimulatedPc& pc = SimulatedPc::instance();
};

TEST_F(VideoTest, ModeSetClearsTheScreenAndModeQueryReportsIt) {
    struct ModeCase {
        uint8_t mode;
        uint16_t segment;
    };
    for (const ModeCase& c : {ModeCase{0x07, 0xB000}, ModeCase{0x03, 0xB800}}) {
        pc.writeWord(c.segment, 0, 0x1E41);
        pc.writeWord(0x40, 0x50, 0x0505);
        video(c.mode);  // AH = 00h
        EXPECT_EQ(pc.videoSegment(), c.segment);
        EXPECT_EQ(pc.readWord(c.segment, 0), 0x0720);
        EXPECT_EQ(pc.readWord(c.segment, 3998), 0x0720);
        EXPECT_EQ(pc.cursorPosition(), 0);
        const Registers query = video(0x0F00);
        EXPECT_EQ(query.ax, 0x5000 | c.mode);
        EXPECT_EQ(query.bx >> 8, 0);
    }
}

TEST_F(VideoTest, ModeSetWithBitSevenKeepsTheScreen) {
    pc.writeScreenText(3, 4, "kept");
    video(0x0083);
    EXPECT_EQ(pc.screenText(3, 4, 4), "kept");
    EXPECT_EQ(video(0x0F00).ax & 0xFF, 0x03);
}

TEST_F(VideoTest, EachPageKeepsItsCursorAndTheActivePageIsReported) {
    video(0x0200, 0x0000, 0, 0x0A14);  // page 0: row 10, column 20
    video(0x0200, 0x0200, 0, 0x0102);  // page 2
    video(0x0100, 0, 0x2000);          // cursor off
    EXPECT_EQ(video(0x0300, 0x0000).dx, 0x0A14);
    const Registers page2 = video(0x0300, 0x0200);
    EXPECT_EQ(page2.dx, 0x0102);
    EXPECT_EQ(page2.cx, 0x2000);
    video(0x0502);
    EXPECT_EQ(video(0x0F00).bx >> 8, 2);
    EXPECT_EQ(pc.readWord(0x40, 0x4E), 0x2000);
}

TEST_F(VideoTest, TeletypeWritesMovesWrapsAndScrolls) {
    video(0x0200, 0, 0, 0x1800 | 78);  // last row, column 78
    pc.writeScreenText(0, 0, "top row", 0x1F);
    pc.writeScreenText(2, 0, "second");
    for (char c : std::string("abc\r\nX\b\aY")) video(static_cast<uint16_t>(0x0E00 | static_cast<uint8_t>(c)));
    // "ab" ended row 24; "c" wrapped onto a new row, which scrolled once;
    // CR LF scrolled again; X was overwritten by Y after the backspace.
    EXPECT_EQ(pc.screenText(0, 0, 6), "second");
    EXPECT_EQ(pc.screenText(22, 78, 2), "ab");
    EXPECT_EQ(pc.screenText(23, 0, 1), "c");
    EXPECT_EQ(pc.screenText(24, 0, 2), "Y ");
    EXPECT_EQ(pc.cursorPosition(), 0x1801);
    EXPECT_EQ(pc.bellCount(), 1);
    EXPECT_EQ(pc.screenAttribute(24, 0), 0x07);
}

TEST_F(VideoTest, CharacterWritesAtTheCursor) {
    video(0x0200, 0, 0, 0x0203);
    video(0x092A, 0x004E, 3);  // three '*' in yellow on red
    EXPECT_EQ(pc.screenText(2, 3, 4), "*** ");
    EXPECT_EQ(pc.screenAttribute(2, 5), 0x4E);
    video(0x0A2B, 0, 1);  // '+' keeping the attribute
    EXPECT_EQ(video(0x0800).ax, 0x4E2B);
    EXPECT_EQ(pc.cursorPosition(), 0x0203);
}

}  // namespace
}  // namespace host
