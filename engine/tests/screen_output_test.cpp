// Screen output: the parameter block as shipped, the text writer with its
// inline codes, video detection, row save and restore, the screen match and
// the retrace wait with its bound.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/parameter_block.h"
#include "engine/screen_output.h"
#include "engine/tests/engine_fixture.h"

namespace enginetest {
namespace {

using ScreenOutputTest = EngineTest;

// The marks in the expected strings depend on these two values: if writeText used other
// attributes, its cells would show up as '-'.
constexpr uint8_t normal = 0x70;
constexpr uint8_t inverse = 0x1E;

TEST_F(ScreenOutputTest, ParameterBlockHoldsTheShippedBytesInOrder) {
    const uint8_t shipped[16] = {0x24, 0x24, 0x24, 0x50, 0x41, 0x52, 0x4D, 0x53,
                                 0x24, 0x24, 0x24, 0x00, 0x70, 0x1E, 0x0A, 0x00};
    // Comparing raw memory makes the order of the fields and the absence of padding part of the
    // test, so moving a field fails here even if the code still compiles.
    EXPECT_EQ(std::memcmp(&parameterBlock, shipped, sizeof shipped), 0);
}

// Characters and attributes of row 0 from column on, as "c/a" strings would
// be unreadable: the characters, and one letter per cell for its attribute
// (n normal, i inverse, - anything else).
std::string attributesOf(host::SimulatedPc& pc, int column, int count) {
    // Reads row 0 only. A '-' usually means a cell still has the background attribute 07h, that
    // is, writeText did not reach it.
    std::string marks;
    for (int i = 0; i < count; ++i) {
        uint8_t attribute = pc.screenAttribute(0, column + i);
        marks += attribute == normal ? 'n' : attribute == inverse ? 'i' : '-';
    }
    return marks;
}

// The lengths of the two expected strings decide how many cells are compared, and the first also
// where the untouched cells begin.
struct TextCase {
    const char* name;
    std::string text;
    uint16_t column;
    std::string characters;  // expected from column on
    std::string attributes;
};

TEST_F(ScreenOutputTest, WriteTextBuildsCellsFromInlineCodes) {
    // Code 02h is followed by a count of blanks and 01h switches between normal and inverse. The
    // literals are broken after some codes because a hex escape swallows following hex digits:
    // "\x01" directly before "ause" would be read as one longer number.
    const std::string idleMenu = std::string("\x02\x03\x01P\x01" "ause\x02\x03\x01R\x01" "ecord\x02\x03\x01" "C\x01") +
                                 "lear\x02\x03\x01L\x01oad\x02\x03\x01S\x01" "ave\x02\x28 ";
    // The words and their gaps take 39 cells; the last run of 28h = 40 blanks and the literal
    // space after it add 41, which makes exactly 80.
    const std::string idleCharacters =
        "   Pause   Record   Clear   Load   Save" + std::string(41, ' ');
    std::string idleAttributes;
    // Works because the capitals in this menu are exactly the letters placed between toggles.
    for (char c : idleCharacters) idleAttributes += (c >= 'A' && c <= 'Z') ? 'i' : 'n';
    // The count C8h is 200 only when read as an unsigned byte. For the run of 5 at column 76, x
    // takes column 76 and blanks take 77 to 79; the other two blanks and the y are dropped.
    const TextCase cases[] = {
        {"the idle menu fills the row", idleMenu, 0, idleCharacters, idleAttributes},
        {"blank run of 0 ends the text (its count is the terminator)", std::string("ab\x02", 3), 5, "ab", "nn"},
        {"blank run of 200 stops at 80 cells", "\x02\xC8", 0, std::string(80, ' '), std::string(80, 'n')},
        {"a second toggle right after one is a character", "\x01\x01" "A", 10, "\x01" "A", "ii"},
        {"toggle back", "a\x01" "b\x01" "c", 3, "abc", "nin"},
        {"a toggle that ends the text writes no cell", "a\x01", 7, "a", "n"},
        {"plain text stops at the row's end", "abcdefgh", 76, "abcd", "nnnn"},
        {"a blank run stops at the row's end and the text after it is dropped", "x\x02\x05y", 76, "x   ", "nnnn"},
        {"from column 80 on nothing is written", "abc", 80, "", ""},
    };
    // In screen memory, column 80 of row 0 is column 0 of row 1, so a write past the row's end
    // would damage this text.
    pc.writeScreenText(1, 0, "next", 0x07);
    const std::string row1Before = pc.screenText(1, 0, 4);
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The dots show which cells were written, and attribute 07h is neither of the two that
        // writeText uses.
        pc.writeScreenText(0, 0, std::string(80, '.'), 0x07);
        writeText(c.column, c.text.c_str());
        EXPECT_EQ(pc.screenText(0, c.column, static_cast<int>(c.characters.size())), c.characters);
        EXPECT_EQ(attributesOf(pc, c.column, static_cast<int>(c.attributes.size())), c.attributes);
        // Cells outside the text are left alone.
        size_t end = c.column + c.characters.size();
        if (end < 80) {
            EXPECT_EQ(pc.screenText(0, static_cast<int>(end), 1), ".");
        }
        // For the case at column 80 this looks at column 79, the last cell of the row.
        if (c.column > 0) {
            EXPECT_EQ(pc.screenText(0, c.column - 1, 1), ".");
        }
        // Nothing spills onto the next row.
        EXPECT_EQ(pc.screenText(1, 0, 4), row1Before);
    }
}

TEST_F(ScreenOutputTest, DetectVideoReadsModeColumnsAndPageFromTheBiosDataArea) {
    // With two bytes to a cell, 80 columns make 160 bytes a row and 40 columns make 80. Page 2 of
    // mode 3 starts at 2 * 1000h = 2000h.
    const struct {
        uint8_t mode;
        uint8_t page;
        uint16_t segment;
        uint16_t offset;
        uint16_t rowBytes;
        bool text;
    } cases[] = {
        {0x07, 0, 0xB000, 0x0000, 160, true},   {0x03, 0, 0xB800, 0x0000, 160, true},
        {0x03, 2, 0xB800, 0x2000, 160, true},   {0x01, 0, 0xB800, 0x0000, 80, true},
        {0x04, 0, 0xB800, 0x0000, 160, false},  {0x12, 0, 0xB800, 0x0000, 160, false},
        {0x13, 0, 0xB800, 0x0000, 160, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        pc.setVideoMode(c.mode);
        // The page is selected after the mode, since setting a mode goes back to page 0.
        platform::Registers page = {};
        page.ax = static_cast<uint16_t>(0x0500 | c.page);
        platform::callInterrupt(0x10, page);
        // A value that no case expects, so a detectVideo that leaves the offset unset is noticed.
        screenOffset = 1234;
        int videoCalls = pc.interruptCount(0x10);
        EXPECT_EQ(detectVideo(), c.text);
        EXPECT_EQ(pc.interruptCount(0x10), videoCalls) << "no video BIOS call at interrupt time";
        EXPECT_EQ(screenSegment, c.segment);
        // For graphics modes only the result and the segment are checked; the offset and row size
        // in those table rows are not compared.
        if (!c.text) continue;
        EXPECT_EQ(screenOffset, c.offset);
        EXPECT_EQ(screenRowBytes, c.rowBytes);
    }
}

TEST_F(ScreenOutputTest, VideoMethodDecidesWhichOperationsWaitForTheRetrace) {
    // Method 2 spares the row copies and waits for text alone. Method 5 stands for a value outside
    // the known ones and must act like 0.
    const struct {
        uint8_t method;
        bool rowWaits;
        bool textWaits;
    } cases[] = {{0, false, false}, {1, true, true}, {2, false, true}, {5, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.method));
        parameterBlock.videoMethod = c.method;
        int reads = pc.portReadCount(colourStatusPort);
        saveScreenRow(0);
        restoreScreenRow();
        EXPECT_EQ(pc.portReadCount(colourStatusPort) > reads, c.rowWaits);
        // Counted anew, so that reads made by the row copies are not put down to writeText.
        reads = pc.portReadCount(colourStatusPort);
        writeText(0, "x");
        EXPECT_EQ(pc.portReadCount(colourStatusPort) > reads, c.textWaits);
    }
}

TEST_F(ScreenOutputTest, RetraceWaitEndsEvenWhenTheStatusBitNeverChanges) {
    parameterBlock.videoMethod = Snowchecked;
    for (host::RetraceSignal signal : {host::RetraceSignal::StuckLow, host::RetraceSignal::StuckHigh}) {
        pc.setRetraceSignal(signal);
        int reads = pc.portReadCount(colourStatusPort);
        writeText(0, "still written");
        EXPECT_EQ(pc.screenText(0, 0, 13), "still written");
        // The limit holds for the whole call, not for each cell: 13 cells that each waited to the
        // limit would go far over it.
        EXPECT_LE(pc.portReadCount(colourStatusPort) - reads, 2 * retraceReadLimit);
    }
    pc.setRetraceSignal(host::RetraceSignal::Toggling);
    int reads = pc.portReadCount(colourStatusPort);
    waitRetrace();
    EXPECT_LE(pc.portReadCount(colourStatusPort) - reads, 4) << "a working adapter ends the wait at once";
}

TEST_F(ScreenOutputTest, TheRetraceWaitReadsTheStatusPortOfTheAdapterInUse) {
    // A machine has the adapter its video mode names; the other adapter's
    // status port is not there and reads FFh, which never shows the end of
    // a retrace: a wait on it would take every read it is allowed.
    const struct {
        uint8_t mode;
        uint16_t port, absentPort;
    } cases[] = {{3, colourStatusPort, monochromeStatusPort}, {7, monochromeStatusPort, colourStatusPort}};
    parameterBlock.videoMethod = Snowchecked;
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.mode));
        pc.setVideoMode(c.mode);
        ASSERT_TRUE(detectVideo());
        int reads = pc.portReadCount(c.port);
        int absentReads = pc.portReadCount(c.absentPort);
        // What a screen match runs at every tick, with interrupts disabled.
        saveScreenRow(0);
        writeText(0, "x");
        // Two operations at up to four reads each, the same bound that a single wait has on a
        // working adapter.
        EXPECT_LE(pc.portReadCount(c.port) - reads, 8);
        EXPECT_EQ(pc.portReadCount(c.absentPort) - absentReads, 0);
    }
}

TEST_F(ScreenOutputTest, RestoreWritesBackOnlyASavedTopRow) {
    pc.writeScreenText(0, 0, "top row", 0x07);
    restoreScreenRow();  // nothing saved yet
    EXPECT_EQ(pc.screenText(0, 0, 7), "top row");

    // There is one place for a saved row. The first round shows that characters and attributes
    // both come back, the two blanks after "top row" included, which the longer menu line had
    // covered.
    saveScreenRow(0);
    writeText(0, "menu line");
    restoreScreenRow();
    EXPECT_EQ(pc.screenText(0, 0, 9), "top row  ");
    EXPECT_EQ(pc.screenAttribute(0, 0), 0x07);

    saveScreenRow(0);
    pc.writeScreenText(5, 0, "row five", 0x07);
    // Saving row 5 replaces the saved row 0. Restoring must then do nothing, rather than put the
    // text of row 5 on the top line.
    saveScreenRow(5);
    writeText(0, "menu line");
    restoreScreenRow();
    EXPECT_EQ(pc.screenText(0, 0, 9), "menu line");
    EXPECT_EQ(pc.screenText(5, 0, 8), "row five");
}

struct MatchCase {
    const char* name;
    int16_t row;
    uint16_t column;
    std::string text;
    uint16_t expected;
};

// The text "xyz" at column 77 fills 77 to 79 and matches; a fourth character would need column 80,
// so the result is 0 instead of a comparison with the next row.
TEST_F(ScreenOutputTest, ScreenTextMatchesComparesCharactersOnly) {
    pc.writeScreenText(5, 10, "ABC", 0x4F);
    pc.writeScreenText(7, 77, "xyz", 0x07);
    const MatchCase cases[] = {
        {"text in another colour", 5, 10, "ABC", 1},
        {"case counts", 5, 10, "abc", 0},
        {"one column off", 5, 11, "ABC", 0},
        {"length 0 always matches", 5, 10, "", 1},
        {"ends at column 79", 7, 77, "xyz", 1},
        {"runs past column 79", 7, 77, "xyz!", 0},
        {"starts beyond the row", 7, 80, "x", 0},
    };
    const uint16_t textOffset = 0x100;
    for (const MatchCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (size_t i = 0; i < c.text.size(); ++i)
            pc.writeByte(storeSegment, static_cast<uint16_t>(textOffset + i), static_cast<uint8_t>(c.text[i]));
        EXPECT_EQ(screenTextMatches(c.row, c.column, static_cast<uint16_t>(c.text.size()), {textOffset, storeSegment}),
                  c.expected);
        // The row is saved even when the text does not match. A check therefore replaces whatever
        // row was saved before it.
        EXPECT_EQ(savedRow, c.row);
    }
}

TEST_F(ScreenOutputTest, ConsoleOutputGoesToStandardOutputAndFailureExitsWithOne) {
    ::testing::internal::CaptureStdout();
    printString("Keyvane: no memory\n");
    ringBell();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Keyvane: no memory\n\a");
    // failAndExit ends the process, so it runs in a child process and the test program itself goes
    // on.
    EXPECT_EXIT(failAndExit(), ::testing::ExitedWithCode(1), "");
}

}  // namespace
}  // namespace enginetest
