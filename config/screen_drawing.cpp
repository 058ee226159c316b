/*
 * Turns text into character and attribute pairs and puts them on the screen row by row. The
 * drawing calls build their cells in a local row buffer and hand them to putCells, which clips the
 * run and picks the console library or video memory; setCellAttributes first reads the cells back
 * through getCells. The memory path relies on videoSegment and videoOffset, so these must be set
 * before anything is drawn.
 */
#include "config/screen_drawing.h"

#include "config/own_block.h"
#include "config/screen_geometry.h"
#include "config/text_console.h"
#include "config/video_state.h"
#include "platform/machine.h"

namespace {

bool throughConsoleLibrary() {
    return ownBlock.videoMethod == Snowchecked || ownBlock.videoMethod == retraceBeforeWritesOnly;
}

// Never past the end of the row: a run is one rectangle row, and in video
// memory it would spill into the next screen row.
int cellsThatFit(int column, int count) {
    // Column 70 with 20 cells gives 10. A column off the screen gives 0, so such a run is dropped
    // whole, not cut on the left.
    if (column < 0 || column >= screenColumns || count <= 0) return 0;
    return count < screenColumns - column ? count : screenColumns - column;
}

uint16_t cellAddress(int row, int column) {
    return static_cast<uint16_t>(videoOffset + row * rowBytes + column * cellBytes);
}

void putCells(int row, int column, const uint8_t* cells, int count) {
    count = cellsThatFit(column, count);
    if (count == 0 || row < 0 || row >= screenRows) return;
    if (throughConsoleLibrary()) {
        // The library counts from 1 and includes the last column: 10 cells at column 0 become
        // columns 1 to 10.
        putText(column + 1, row + 1, column + count, row + 1, cells);
    } else {
        platform::copyToFar(videoSegment, cellAddress(row, column), cells, static_cast<uint16_t>(count * cellBytes));
    }
}

// Does no clipping of its own, so the caller must pass a run that lies on the screen.
void getCells(int row, int column, uint8_t* cells, int count) {
    if (throughConsoleLibrary()) {
        getText(column + 1, row + 1, column + count, row + 1, cells);
    } else {
        platform::copyFromFar(cells, videoSegment, cellAddress(row, column), static_cast<uint16_t>(count * cellBytes));
    }
}

}  // namespace

void fillRows(int first, int last) {
    uint8_t rowImage[rowBytes];
    for (int column = 0; column < screenColumns; ++column) {
        rowImage[column * cellBytes] = blank;
        rowImage[column * cellBytes + 1] = ownBlock.normalAttribute;
    }
    for (int row = first; row <= last; ++row) putCells(row, 0, rowImage, screenColumns);
}

void drawText(int row, int column, const char* text, uint8_t baseAttribute) {
    uint8_t cells[rowBytes];
    uint8_t attribute = baseAttribute;
    int count = 0;
    for (const char* at = text; *at != 0 && count < screenColumns; ++at) {
        if (*at == attributeSwitch) {
            // When the base attribute equals inverseAttribute, as for the title bar, a switch
            // changes nothing.
            attribute = attribute == baseAttribute ? ownBlock.inverseAttribute : baseAttribute;
            continue;
        }
        cells[count * cellBytes] = static_cast<uint8_t>(*at);
        cells[count * cellBytes + 1] = attribute;
        ++count;
    }
    putCells(row, column, cells, count);
}

void drawCentred(int row, const char* text, uint8_t attribute) {
    int visible = 0;
    for (const char* at = text; *at != 0; ++at) {
        if (*at != attributeSwitch) ++visible;
    }
    // 59 visible characters start at column 10, leaving 10 cells on the left and 11 on the right;
    // a text of 80 or more starts at 0 and drawText cuts it.
    const int column = visible < screenColumns ? (screenColumns - visible) / 2 : 0;
    drawText(row, column, text, attribute);
}

void setCellAttributes(int row, int column, int count, uint8_t attribute) {
    count = cellsThatFit(column, count);
    if (count == 0 || row < 0 || row >= screenRows) return;
    uint8_t cells[rowBytes];
    getCells(row, column, cells, count);
    for (int i = 0; i < count; ++i) cells[i * cellBytes + 1] = attribute;
    putCells(row, column, cells, count);
}
