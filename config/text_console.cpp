#include "config/text_console.h"

#include "config/bios_call.h"
#include "config/screen_geometry.h"
#include "config/video_state.h"

namespace {

// INT 10h functions (AH).
constexpr uint8_t setCursor = 0x02;
constexpr uint8_t getCursor = 0x03;
constexpr uint8_t readCell = 0x08;   // AL character, AH attribute at the cursor
constexpr uint8_t writeCell = 0x09;  // AL character, BL attribute, CX count
constexpr uint8_t screenPage = 0;

// The colour adapter's status register: bit 3 is set during the vertical
// retrace, when the adapter does not read its memory and a write shows no
// snow. A monochrome adapter has no snow and no such bit.
constexpr uint16_t colourStatusPort = 0x3DA;
constexpr uint8_t verticalRetraceBit = 0x08;
// Reads per phase of the wait. The bit changes every frame (a few thousand
// reads even on a slow bus); without a colour adapter it may never change,
// and the wait gives up.
constexpr uint16_t retraceReadLimit = 0xFFFF;

bool retraceBitIs(bool set) {
    return ((platform::readPort(colourStatusPort) & verticalRetraceBit) != 0) == set;
}

// Until the retrace bit is clear, then until it is set: the row copied next
// starts at the beginning of a retrace and fits well inside it.
void waitForRetrace() {
    if (videoSegment != colourVideoSegment) return;
    for (uint16_t reads = 0; reads < retraceReadLimit && !retraceBitIs(false); ++reads) {
    }
    for (uint16_t reads = 0; reads < retraceReadLimit && !retraceBitIs(true); ++reads) {
    }
}

bool onScreen(int left, int top, int right, int bottom) {
    return left >= 1 && left <= right && right <= screenColumns && top >= 1 && top <= bottom && bottom <= screenRows;
}

uint16_t cellAddress(int row, int column) {
    return static_cast<uint16_t>(videoOffset + row * rowBytes + column * cellBytes);
}

uint16_t cursorPosition() {
    platform::Registers registers = registersFor(platform::makeWord(getCursor, 0));
    registers.bx = platform::makeWord(screenPage, 0);
    platform::callInterrupt(videoService, registers);
    return registers.dx;
}

void moveCursor(uint16_t position) {
    platform::Registers registers = registersFor(platform::makeWord(setCursor, 0));
    registers.bx = platform::makeWord(screenPage, 0);
    registers.dx = position;
    platform::callInterrupt(videoService, registers);
}

uint16_t positionOf(int row, int column) {
    return platform::makeWord(static_cast<uint8_t>(row), static_cast<uint8_t>(column));
}

// The BIOS writes and reads at the cursor: each cell is one move and one
// call. The cursor goes back where it was, so the copy leaves no trace.
void biosPut(int row, int column, const uint8_t* cells, int count) {
    for (int i = 0; i < count; ++i) {
        moveCursor(positionOf(row, column + i));
        platform::Registers registers = registersFor(platform::makeWord(writeCell, cells[i * cellBytes]));
        registers.bx = platform::makeWord(screenPage, cells[i * cellBytes + 1]);
        registers.cx = 1;
        platform::callInterrupt(videoService, registers);
    }
}

void biosGet(int row, int column, uint8_t* cells, int count) {
    for (int i = 0; i < count; ++i) {
        moveCursor(positionOf(row, column + i));
        platform::Registers registers = registersFor(platform::makeWord(readCell, 0));
        registers.bx = platform::makeWord(screenPage, 0);
        platform::callInterrupt(videoService, registers);
        cells[i * cellBytes] = platform::lowByte(registers.ax);
        cells[i * cellBytes + 1] = platform::highByte(registers.ax);
    }
}

}  // namespace

bool directVideo = true;

bool putText(int left, int top, int right, int bottom, const uint8_t* cells) {
    if (!onScreen(left, top, right, bottom)) return false;
    const int width = right - left + 1;
    const uint16_t cursor = directVideo ? 0 : cursorPosition();
    for (int row = top - 1; row < bottom; ++row, cells += width * cellBytes) {
        if (directVideo) {
            waitForRetrace();
            platform::copyToFar(videoSegment, cellAddress(row, left - 1), cells, static_cast<uint16_t>(width * cellBytes));
        } else {
            biosPut(row, left - 1, cells, width);
        }
    }
    if (!directVideo) moveCursor(cursor);
    return true;
}

bool getText(int left, int top, int right, int bottom, uint8_t* cells) {
    if (!onScreen(left, top, right, bottom)) return false;
    const int width = right - left + 1;
    const uint16_t cursor = directVideo ? 0 : cursorPosition();
    for (int row = top - 1; row < bottom; ++row, cells += width * cellBytes) {
        if (directVideo) {
            waitForRetrace();
            platform::copyFromFar(cells, videoSegment, cellAddress(row, left - 1), static_cast<uint16_t>(width * cellBytes));
        } else {
            biosGet(row, left - 1, cells, width);
        }
    }
    if (!directVideo) moveCursor(cursor);
    return true;
}
