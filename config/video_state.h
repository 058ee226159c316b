// The user's video state, saved at start-up and put back at every exit, the
// text mode the questions are drawn in, where its video memory lies, and
// the cursor.
#pragma once
#include <stdint.h>

constexpr uint16_t monochromeVideoSegment = 0xB000;
constexpr uint16_t colourVideoSegment = 0xB800;
constexpr uint8_t monochromeTextMode = 7;

struct SavedVideoState {
    uint8_t mode;
    uint8_t page;
    uint16_t cursorShape;
};

extern SavedVideoState savedVideoState;
// Display page 0 of the text screen, which selectTextMode makes active.
extern uint16_t videoSegment;
extern uint16_t videoOffset;

// Records the video mode, the active page and that page's cursor shape.
void saveVideoState();
// B000h for a saved mode 7, else B800h; offset 0.
void locateVideoMemory();
// The saved mode again if it is 7, 2 or 3, else mode 2; then page 0 active.
// Setting the mode clears the screen.
void selectTextMode();
// The saved mode, page and cursor shape again.
void restoreVideoState();
void hideCursor();
// Row and column counted from 1, on page 0.
void setCursorPosition(int row, int column);
