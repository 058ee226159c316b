// The BIOS video service (INT 10h) for the text modes: mode set (which
// clears the screen), cursor shape and position per page, the active page,
// the mode query, character writes and the teletype output that DOS and
// line editors echo through.
#include "platform/host/bios_data_area.h"
#include "platform/host/simulated_pc.h"

namespace host {

namespace {

constexpr uint16_t colourSegment = 0xB800;
constexpr uint16_t monoSegment = 0xB000;
constexpr uint8_t monoMode = 0x07;
constexpr uint8_t keepScreenBit = 0x80;  // mode number bit 7: do not clear
// An 80x25 page shows 4000 bytes (2000 cells of two bytes) but takes 4096, so page n starts at n *
// 1000h and 96 bytes after the visible cells stay unused.
constexpr uint16_t textPageSize = 0x1000;
constexpr int colourPages = 8;
constexpr int rows = 25;
constexpr int columns = 80;
constexpr uint8_t blankAttribute = 0x07;
constexpr uint16_t colourCursorShape = 0x0607;
constexpr uint16_t monoCursorShape = 0x0B0C;

enum VideoFunction : uint8_t {
    SetMode = 0x00,
    SetCursorShape = 0x01,
    SetCursorPosition = 0x02,
    GetCursor = 0x03,
    SetActivePage = 0x05,
    ReadCharacter = 0x08,
    WriteCharacterAndAttribute = 0x09,
    WriteCharacter = 0x0A,
    Teletype = 0x0E,
    GetMode = 0x0F,
};

}  // namespace

// Every field of the data area is reset before bit 7 of the request is looked at, so keeping the
// screen still homes all cursors and selects page 0. The stored mode has bit 7 removed, and that
// is what GetMode later reports.
void SimulatedPc::setMode(uint8_t requested) {
    const uint8_t mode = static_cast<uint8_t>(requested & ~keepScreenBit);
    const bool mono = mode == monoMode;
    writeByte(bda::segment, bda::videoMode, mode);
    writeWord(bda::segment, bda::screenColumns, mode <= 1 ? 40 : columns);
    writeWord(bda::segment, bda::pageSize, textPageSize);
    writeWord(bda::segment, bda::pageOffset, 0);
    for (int page = 0; page < colourPages; ++page) {
        writeWord(bda::segment, static_cast<uint16_t>(bda::cursorPositions + 2 * page), 0);
    }
    writeWord(bda::segment, bda::cursorShape, mono ? monoCursorShape : colourCursorShape);
    writeByte(bda::segment, bda::activePage, 0);
    writeWord(bda::segment, bda::crtcPort, mono ? 0x3B4 : 0x3D4);
    writeByte(bda::segment, bda::screenRowsLess1, rows - 1);
    writeByte(bda::segment, bda::characterHeight, mono ? 14 : 16);
    // Only the video bits 4-5 are replaced, so the other equipment survives: 0021h becomes 0031h
    // in mono mode and stays 0021h in colour.
    uint16_t equipment = readWord(bda::segment, bda::equipment);
    equipment = static_cast<uint16_t>((equipment & ~0x0030) | (mono ? 0x0030 : 0x0020));
    writeWord(bda::segment, bda::equipment, equipment);
    if (requested & keepScreenBit) return;
    const uint16_t segment = mono ? monoSegment : colourSegment;
    // Mono clears the 2000 visible cells of one page; colour clears all eight pages with their
    // unused tails, 8 * 4096 / 2 = 16384 cells.
    const int cells = mono ? rows * columns : colourPages * textPageSize / 2;
    for (int cell = 0; cell < cells; ++cell) {
        writeWord(segment, static_cast<uint16_t>(cell * 2), static_cast<uint16_t>(blankAttribute << 8 | ' '));
    }
}

// Works in place on the page at pageOffset. Rows are copied from the top down and lines is
// positive, so each source row is read before it is overwritten. With lines = 1, row 0 takes row 1
// and row 24, whose source would be 25, is blanked.
void SimulatedPc::scrollUp(int lines) {
    const uint16_t segment = videoSegment();
    const uint16_t page = readWord(bda::segment, bda::pageOffset);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const int source = row + lines;
            const uint16_t target = static_cast<uint16_t>(page + (row * columns + column) * 2);
            const uint16_t cell = source < rows
                ? readWord(segment, static_cast<uint16_t>(page + (source * columns + column) * 2))
                : static_cast<uint16_t>(blankAttribute << 8 | ' ');
            writeWord(segment, target, cell);
        }
    }
}

// Writes on the active page from the data area, whatever BH holds. The cursor word has the row in
// its high byte and the column in its low byte.
void SimulatedPc::teletype(uint8_t character) {
    const uint8_t page = readByte(bda::segment, bda::activePage);
    const uint16_t cursorAddress = static_cast<uint16_t>(bda::cursorPositions + 2 * page);
    const uint16_t cursor = readWord(bda::segment, cursorAddress);
    int row = platform::highByte(cursor);
    int column = platform::lowByte(cursor);
    switch (character) {
    case '\r':
        column = 0;
        break;
    case '\n':
        // The column is kept, so a new line at the left edge needs CR as well.
        ++row;
        break;
    case '\b':
        // Only the cursor moves; a caller that wants the character gone overwrites it, as with "\b
        // \b".
        if (column > 0) --column;
        break;
    case 0x07:
        ++bellCount_;
        break;
    default: {
        const uint16_t offset = static_cast<uint16_t>(page * textPageSize + (row * columns + column) * 2);
        // Only the character byte is written, so the cell keeps its attribute. Page 1, row 2,
        // column 5 gives 1000h + 165 * 2 = 114Ah.
        writeByte(videoSegment(), offset, character);
        if (++column == columns) {
            column = 0;
            ++row;
        }
        break;
    }
    }
    // Reached by a line feed on row 24 or by a character in its last column: row 24, column 79
    // becomes row 25, column 0, then the page scrolls and the cursor lands on row 24, column 0.
    if (row == rows) {
        scrollUp(1);
        row = rows - 1;
    }
    writeWord(bda::segment, cursorAddress, static_cast<uint16_t>(row << 8 | column));
}

void SimulatedPc::videoService(Registers& registers) {
    // The page in BH, its cursor and its cell are worked out before the function is known;
    // functions that don't take a page ignore them. The mask keeps the index within the eight
    // cursor words.
    const uint8_t page = static_cast<uint8_t>(platform::highByte(registers.bx) & 7);
    const uint16_t cursorAddress = static_cast<uint16_t>(bda::cursorPositions + 2 * page);
    const uint16_t cursor = readWord(bda::segment, cursorAddress);
    const uint16_t cellOffset = static_cast<uint16_t>(
        page * textPageSize + (platform::highByte(cursor) * columns + platform::lowByte(cursor)) * 2);
    switch (platform::highByte(registers.ax)) {
    case SetMode:
        setMode(platform::lowByte(registers.ax));
        break;
    case SetCursorShape:
        writeWord(bda::segment, bda::cursorShape, registers.cx);
        break;
    case SetCursorPosition:
        writeWord(bda::segment, cursorAddress, registers.dx);
        break;
    case GetCursor:
        registers.dx = cursor;
        registers.cx = readWord(bda::segment, bda::cursorShape);
        break;
    case SetActivePage: {
        const uint8_t active = static_cast<uint8_t>(platform::lowByte(registers.ax) & 7);
        writeByte(bda::segment, bda::activePage, active);
        // Must change together with activePage: teletype finds its cell by the page number,
        // scrollUp by this offset.
        writeWord(bda::segment, bda::pageOffset, static_cast<uint16_t>(active * textPageSize));
        break;
    }
    case ReadCharacter:
        // One word read fills both results, the attribute in AH and the character in AL.
        registers.ax = readWord(videoSegment(), cellOffset);
        break;
    case WriteCharacterAndAttribute:
    case WriteCharacter:
        // The cursor stays where it was, and CX = 0 writes nothing. A run passes the row end: four
        // characters from column 78 fill columns 78 and 79, then 0 and 1 of the next row.
        for (uint16_t count = 0; count < registers.cx; ++count) {
            const uint16_t offset = static_cast<uint16_t>(cellOffset + count * 2);
            writeByte(videoSegment(), offset, platform::lowByte(registers.ax));
            if (platform::highByte(registers.ax) == WriteCharacterAndAttribute) {
                writeByte(videoSegment(), static_cast<uint16_t>(offset + 1), platform::lowByte(registers.bx));
            }
        }
        break;
    case Teletype:
        teletype(platform::lowByte(registers.ax));
        break;
    case GetMode:
        // AH gets the columns and AL the mode; below, BH gets the active page while BL is kept.
        registers.ax = platform::makeWord(static_cast<uint8_t>(readWord(bda::segment, bda::screenColumns)),
                                          readByte(bda::segment, bda::videoMode));
        registers.bx = platform::makeWord(readByte(bda::segment, bda::activePage), platform::lowByte(registers.bx));
        break;
    default:
        break;
    }
}

}  // namespace host
