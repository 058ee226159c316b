/*
 * Records the screen the user came with, switches to a text screen for the questions and puts the
 * old one back, all through BIOS INT 10h. saveVideoState has to run first: locateVideoMemory,
 * selectTextMode and restoreVideoState act on the record it fills. The segment and the selected
 * mode agree because both keep mode 7 apart from everything else.
 */
#include "config/video_state.h"

#include "config/bios_call.h"

namespace {

// INT 10h functions (AH).
constexpr uint8_t setMode = 0x00;
constexpr uint8_t setCursorShape = 0x01;
constexpr uint8_t setCursor = 0x02;
constexpr uint8_t getCursor = 0x03;
constexpr uint8_t setActivePage = 0x05;
constexpr uint8_t getMode = 0x0F;

// Some BIOSes report bit 7 of the mode number (screen kept at the last mode
// set); the mode itself is the other bits.
constexpr uint8_t modeNumberBits = 0x7F;
constexpr uint8_t colourTextMode = 3;
constexpr uint8_t greyTextMode = 2;  // also the mode for anything not 80-column text
constexpr uint8_t questionPage = 0;
// Start line above end line: the adapter shows no cursor.
constexpr uint16_t invisibleCursorShape = 0x2000;

void videoCall(uint8_t function, uint8_t al, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
    platform::Registers registers = registersFor(platform::makeWord(function, al));
    registers.bx = bx;
    registers.cx = cx;
    registers.dx = dx;
    platform::callInterrupt(videoService, registers);
}

}  // namespace

SavedVideoState savedVideoState = {greyTextMode, 0, 0};
uint16_t videoSegment = colourVideoSegment;
uint16_t videoOffset = 0;

void saveVideoState() {
    platform::Registers mode = callService(videoService, registersFor(platform::makeWord(getMode, 0)));
    // A reported 83h is saved as 3, so the later comparisons with plain mode numbers hold.
    savedVideoState.mode = static_cast<uint8_t>(platform::lowByte(mode.ax) & modeNumberBits);
    savedVideoState.page = platform::highByte(mode.bx);
    platform::Registers cursor = registersFor(platform::makeWord(getCursor, 0));
    // The cursor call takes its page in BH, so the active page must be known before this.
    cursor.bx = platform::makeWord(savedVideoState.page, 0);
    platform::callInterrupt(videoService, cursor);
    savedVideoState.cursorShape = cursor.cx;
}

void locateVideoMemory() {
    videoSegment = savedVideoState.mode == monochromeTextMode ? monochromeVideoSegment : colourVideoSegment;
    videoOffset = 0;
}

void selectTextMode() {
    uint8_t mode = savedVideoState.mode;
    // Graphics and 40-column modes fall back here: a saved 13h or 1 becomes 2.
    if (mode != monochromeTextMode && mode != greyTextMode && mode != colourTextMode) mode = greyTextMode;
    videoCall(setMode, mode);
    videoCall(setActivePage, questionPage);
}

void restoreVideoState() {
    // The mode goes first, since setting it resets the page and the cursor shape.
    videoCall(setMode, savedVideoState.mode);
    videoCall(setActivePage, savedVideoState.page);
    videoCall(setCursorShape, 0, 0, savedVideoState.cursorShape);
}

void hideCursor() { videoCall(setCursorShape, 0, 0, invisibleCursorShape); }

void setCursorPosition(int row, int column) {
    // The BIOS counts from 0, with the row in DH: row 5, column 1 goes out as 0400h.
    videoCall(setCursor, 0, platform::makeWord(questionPage, 0), 0,
              platform::makeWord(static_cast<uint8_t>(row - 1), static_cast<uint8_t>(column - 1)));
}
