// The screen toolkit under the question screens: the three output paths,
// the text writer with its switch byte, centring, attributes of cells, the
// console library's rectangle copy, the video state and the key reader.
#include <gtest/gtest.h>

#include <string>

#include "config/keyboard.h"
#include "config/own_block.h"
#include "config/screen_drawing.h"
#include "config/settings_questions.h"
#include "config/tests/config_fixture.h"
#include "config/text_console.h"
#include "config/video_state.h"

namespace configtest {
namespace {

constexpr uint16_t statusPort = 0x3DA;
constexpr uint8_t videoVector = 0x10;

// SetUp() leaves each test with method 0 in force and the video state saved and located. Port
// reads and BIOS calls are measured as differences, so startCounting() has to run after a test's
// own preparations and before the drawing it wants to measure.
class ToolkitTest : public ConfigTest {
protected:
    void SetUp() override {
        ConfigTest::SetUp();
        ownBlock = parameterBlock;
        saveVideoState();
        locateVideoMemory();
        selectTextMode();
        useVideoMethod(0);
    }
    // Setting the block's byte is not enough: putText() and getText() look at directVideo, not at
    // ownBlock, so the setting has to be carried over after each change.
    void useVideoMethod(uint8_t method) {
        ownBlock.videoMethod = method;
        setDirectVideoFromBlock();
    }
    // Port and BIOS activity from here on.
    void startCounting() {
        retraceReads = pc.portReadCount(statusPort);
        videoCalls = pc.interruptCount(videoVector);
    }
    int retraceReadsSince() const { return pc.portReadCount(statusPort) - retraceReads; }
    int videoCallsSince() const { return pc.interruptCount(videoVector) - videoCalls; }

    int retraceReads = 0;
    int videoCalls = 0;
};

// What a method may be seen doing besides changing cells. With both flags false, neither a status
// port read nor a video interrupt may occur.
struct PathCase {
    uint8_t videoMethod;
    bool waitsForRetrace;
    bool throughBios;
};

const PathCase pathCases[] = {
    {0, false, false},  // Fast: straight into video memory
    {1, true, false},   // Snowchecked: the library writes video memory in the retrace
    {2, false, true},   // the library with direct video off: the BIOS
    {5, false, false},  // anything else behaves as Fast
};

TEST_F(ToolkitTest, EveryOutputPathPutsTheSameCellsOnTheScreen) {
    for (const PathCase& c : pathCases) {
        SCOPED_TRACE(c.videoMethod);
        // A fresh mode for each path keeps cells drawn by the previous one from satisfying the
        // checks. The dots with attribute 07h then show whether the neighbours of the drawn cells
        // stay untouched.
        pc.setVideoMode(3);
        pc.writeScreenText(3, 0, std::string(80, '.'), 0x07);
        useVideoMethod(c.videoMethod);
        const uint16_t cursor = pc.cursorPosition();
        startCounting();

        // The literals are split because a hex escape swallows every hex digit after it: "\x01bc"
        // would be one escape. The switch byte turns inverse on before b and off before d, so a to
        // d land in columns 5 to 8.
        drawText(3, 5, "a\x01" "bc\x01" "d", shippedNormal);
        // Covers the d in column 8 and the dot in column 9. That is why the check of normal and
        // inverse below stops after three cells.
        setCellAttributes(3, 8, 2, 0x4F);
        fillRows(4, 4);

        const Screen screen = captureScreen(pc);
        EXPECT_EQ(screen.text(3, 4, 6), ".abcd.");
        EXPECT_EQ(screen.marks(3, 5, 3, shippedNormal, shippedInverse), "nii");
        EXPECT_EQ(screen.attribute(3, 8), 0x4F);  // the character kept, the attribute new
        EXPECT_EQ(screen.attribute(3, 9), 0x4F);
        EXPECT_EQ(screen.attribute(3, 4), 0x07);
        EXPECT_EQ(screen.row(4), std::string(80, ' '));
        EXPECT_EQ(screen.marks(4, 0, 80, shippedNormal, shippedInverse), std::string(80, 'n'));
        // Comparing with the flag checks both directions: a path that should wait must read the
        // port, and the others must not read it even once.
        EXPECT_EQ(retraceReadsSince() > 0, c.waitsForRetrace);
        EXPECT_EQ(videoCallsSince() > 0, c.throughBios);
        EXPECT_EQ(pc.cursorPosition(), cursor) << "the BIOS path puts the cursor back";
    }
}

TEST_F(ToolkitTest, TextIsCutAtTheEndOfItsRow) {
    for (const PathCase& c : pathCases) {
        SCOPED_TRACE(c.videoMethod);
        pc.setVideoMode(3);
        useVideoMethod(c.videoMethod);
        // Column 75 leaves 80 - 75 = 5 cells, so 5 to 9 must be dropped. Rows follow each other in
        // video memory, so a missing cut would show at the start of row 7.
        drawText(6, 75, "0123456789", shippedNormal);
        drawText(8, 0, std::string(100, 'x').c_str(), shippedNormal);
        // Asks for five cells from column 78, but only 78 and 79 exist; the attribute at the start
        // of row 7 must stay 07h.
        setCellAttributes(6, 78, 5, 0x4F);
        const Screen screen = captureScreen(pc);
        EXPECT_EQ(screen.text(6, 75, 5), "01234");
        EXPECT_EQ(screen.row(7), std::string(80, ' ')) << "nothing spills into the next row";
        EXPECT_EQ(screen.attribute(7, 0), 0x07);
        EXPECT_EQ(screen.row(8), std::string(80, 'x'));
        EXPECT_EQ(screen.attribute(6, 79), 0x4F);
    }
}

TEST_F(ToolkitTest, SwitchBytesTakeNoCellAndChangeNothingInInverse) {
    drawText(1, 0, "\x01" "ab\x01" "c", shippedInverse);
    // Centring has to count visible cells, not bytes: the string has 21 bytes, four of them
    // switches, and counting them all would start it at column 29.
    drawCentred(2, "\x01   \x01 Question? \x01   \x01", shippedNormal);
    const Screen screen = captureScreen(pc);
    EXPECT_EQ(screen.text(1, 0, 3), "abc");
    EXPECT_EQ(screen.marks(1, 0, 3, shippedNormal, shippedInverse), "iii");
    // 17 visible cells: column (80 - 17) / 2 = 31.
    EXPECT_EQ(screen.text(2, 31, 17), "    Question?    ");
    EXPECT_EQ(screen.marks(2, 31, 17, shippedNormal, shippedInverse), "iiinnnnnnnnnnniii");
    EXPECT_EQ(screen.attribute(2, 30), 0x07);
}

TEST_F(ToolkitTest, ConsoleLibraryCopiesRectanglesBothWays) {
    for (bool direct : {true, false}) {
        SCOPED_TRACE(direct ? "direct video" : "BIOS");
        pc.setVideoMode(3);
        // Set directly, past ownBlock, because this test calls the library itself and not the
        // drawing functions above it.
        directVideo = direct;
        // Three columns by two rows, two bytes a cell: A to F with attributes 10h to 15h, so a
        // swapped row, column or byte shows up.
        uint8_t cells[3 * 2 * 2];
        for (int i = 0; i < 6; ++i) {
            cells[2 * i] = static_cast<uint8_t>('A' + i);
            cells[2 * i + 1] = static_cast<uint8_t>(0x10 + i);
        }
        ASSERT_TRUE(putText(78, 24, 80, 25, cells));  // the bottom right corner, 1-based
        const Screen screen = captureScreen(pc);
        EXPECT_EQ(screen.text(23, 77, 3), "ABC");
        EXPECT_EQ(screen.text(24, 77, 3), "DEF");
        EXPECT_EQ(screen.attribute(24, 79), 0x15);
        uint8_t back[sizeof cells] = {};
        ASSERT_TRUE(getText(78, 24, 80, 25, back));
        // Built from pointer ranges, the strings hold all 12 bytes, and the comparison covers
        // characters and attributes alike.
        EXPECT_EQ(std::string(back, back + sizeof back), std::string(cells, cells + sizeof cells));
        EXPECT_FALSE(putText(79, 1, 81, 1, cells)) << "past the right edge";
        EXPECT_FALSE(putText(1, 0, 1, 1, cells)) << "row 0 in 1-based terms";
        EXPECT_FALSE(getText(5, 3, 4, 3, back)) << "right before left";
    }
}

TEST_F(ToolkitTest, RetraceWaitGivesUpWithoutAColourAdapterSignal) {
    useVideoMethod(1);
    // With the bit held set, the wait for it to clear runs to its read limit; the wait for it to
    // be set then ends at once, and the character is still written.
    pc.setRetraceSignal(host::RetraceSignal::StuckHigh);
    drawText(0, 0, "x", shippedNormal);
    EXPECT_EQ(captureScreen(pc).text(0, 0, 1), "x");

    // A monochrome adapter has no snow: no waiting at all.
    pc.setVideoMode(7);
    // videoSegment still describes the colour mode. Without locating again, waitForRetrace() would
    // take the adapter for a colour one. Method 1 stays in force, so zero reads can only come from
    // the adapter check.
    saveVideoState();
    locateVideoMemory();
    startCounting();
    drawText(0, 0, "y", shippedNormal);
    EXPECT_EQ(retraceReadsSince(), 0);
    EXPECT_EQ(pc.readByte(0xB000, 0), 'y');
}

// The first two fields are the state set up for the user, the last two what must hold while the
// questions show.
struct ModeCase {
    uint8_t userMode;
    uint8_t userPage;
    uint8_t questionMode;
    uint16_t segment;
};

TEST_F(ToolkitTest, QuestionsGetA80ColumnTextModeOnPageZeroAndTheUserGetsHisBack) {
    const ModeCase cases[] = {
        {3, 1, 3, 0xB800},  // colour text on page 1: the questions show on page 0
        {2, 0, 2, 0xB800},
        {7, 0, 7, 0xB000},  // monochrome
        {1, 0, 2, 0xB800},  // 40 columns: mode 2
        {0x13, 0, 2, 0xB800},
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.userMode));
        pc.setVideoMode(c.userMode);
        platform::Registers page = {};
        // INT 10h function 05h takes the page to activate in AL.
        page.ax = static_cast<uint16_t>(0x0500 | c.userPage);
        pc.callInterrupt(videoVector, page);
        platform::Registers shape = {};
        shape.ax = 0x0100;
        shape.cx = 0x0B0D;
        pc.callInterrupt(videoVector, shape);

        // Saving has to come before selectTextMode() and hideCursor(), which change what
        // restoreVideoState() must bring back, and again in each pass, as the user's mode differs.
        saveVideoState();
        locateVideoMemory();
        selectTextMode();
        hideCursor();
        EXPECT_EQ(pc.videoMode(), c.questionMode);
        EXPECT_EQ(pc.readByte(0x40, 0x62), 0) << "page 0 active";
        EXPECT_EQ(videoSegment, c.segment);
        EXPECT_EQ(videoOffset, 0);
        EXPECT_EQ(pc.readWord(0x40, 0x60), 0x2000) << "cursor hidden";
        // Row 2, column 1 in 1-based terms is row 1, column 0 for the BIOS, which keeps the row in
        // the high byte: 0100h.
        setCursorPosition(2, 1);
        EXPECT_EQ(pc.cursorPosition(0), 0x0100);

        restoreVideoState();
        EXPECT_EQ(pc.videoMode(), c.userMode);
        EXPECT_EQ(pc.readByte(0x40, 0x62), c.userPage);
        EXPECT_EQ(pc.readWord(0x40, 0x60), 0x0B0D);
    }
}

TEST_F(ToolkitTest, WaitKeyGivesCharactersOrScanCodes) {
    // The flag is needed to read the code: 48h is the scan code of Up but also the character H.
    const struct {
        Key key;
        uint8_t code;
        bool isCharacter;
    } cases[] = {
        {Key::Enter, 0x0D, true},     {Key::Esc, 0x1B, true},        {Key::Backspace, 0x08, true},
        {Key::Up, 0x48, false},       {Key::Keypad8, 0x48, false},   {Key::Down, 0x50, false},
        {Key::Left, 0x4B, false},     {Key::Right, 0x4D, false},     {Key::F1, 0x3B, false},
    };
    for (const auto& c : cases) {
        // The key is tapped first, so it is already waiting when waitKey() asks for one.
        pc.tapKey(c.key);
        const KeyPress key = waitKey();
        EXPECT_EQ(key.code, c.code) << static_cast<int>(c.key);
        EXPECT_EQ(key.isCharacter, c.isCharacter) << static_cast<int>(c.key);
    }
    pc.type("7");
    const KeyPress digit = waitKey();
    EXPECT_TRUE(digit.isCharacter);
    EXPECT_EQ(digit.code, '7');
}

TEST_F(ToolkitTest, WaitKeyTakesAGrayKeyMarkForTheScanCode) {
    // A BIOS that hands gray Down (50E0h) to function 00h unchanged, and
    // the character E0h typed on the keypad (00E0h).
    uint16_t word = 0;
    // Function 01h clears the zero flag, which reports a key as waiting; other calls return word.
    // It is captured by reference, so a later assignment changes the key without a new handler.
    pc.setVector(0x16, pc.addNativeHandler([&word](platform::Registers& r) {
        if (platform::highByte(r.ax) == 0x01) r.flags &= static_cast<uint16_t>(~platform::zeroFlag);
        else r.ax = word;
    }));
    word = 0x50E0;
    const KeyPress gray = waitKey();
    EXPECT_FALSE(gray.isCharacter);
    EXPECT_EQ(gray.code, 0x50);
    // The low byte is E0h in both words. Only the high byte tells them apart: 50h is a scan code,
    // while zero leaves E0h as the character.
    word = 0x00E0;
    const KeyPress alpha = waitKey();
    EXPECT_TRUE(alpha.isCharacter);
    EXPECT_EQ(alpha.code, 0xE0);
}

}  // namespace
}  // namespace configtest
