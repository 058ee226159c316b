// Everything the engine does with the text screen and the console: finding
// video memory, saving and restoring one row, the top-row text writer with
// its inline codes, the screen match, the retrace wait and the bell.
#pragma once
#include <stdint.h>

#include "platform/machine.h"

constexpr uint16_t screenColumns = 80;
constexpr uint16_t cellBytes = 2;
constexpr uint16_t rowBytes = screenColumns * cellBytes;

// Inline codes in the engine's texts.
constexpr uint8_t attributeToggle = 0x01;
constexpr uint8_t blankRun = 0x02;  // followed by a count of blanks

constexpr uint16_t monochromeSegment = 0xB000;
constexpr uint16_t colourSegment = 0xB800;
constexpr uint16_t colourStatusPort = 0x3DA;
constexpr uint16_t monochromeStatusPort = 0x3BA;
constexpr uint8_t verticalRetraceBit = 0x08;
// Port reads per phase of the retrace wait. A colour adapter changes the
// bit every frame (at most a few thousand reads even on a slow ISA bus); on
// a machine without one the port may never change, and the wait gives up.
constexpr uint16_t retraceReadLimit = 0xFFFF;

extern uint16_t screenSegment;
extern uint16_t screenOffset;
extern uint16_t screenRowBytes;  // one screen row in video memory (40 or 80 cells)
extern uint8_t rowBuffer[rowBytes];
extern int16_t savedRow;  // -1 before the first save

// Finds the screen from the BIOS data area (mode, columns, active page);
// false in a graphics mode, where the engine neither reads nor writes it.
bool detectVideo();
void waitRetrace();
void saveScreenRow(int16_t row);
void restoreScreenRow();
// Writes a zero-terminated text with inline codes onto row 0 from column on;
// cells that would pass column 79 are cut.
void writeText(uint16_t column, const char* text);
// The same, begun in the inverse attribute: as writeText with a toggle
// before the text.
void writeInverseText(uint16_t column, const char* text);
// 1 when the length bytes at text stand in row from column on (characters
// only). A text that would run past the row's last column never matches.
uint16_t screenTextMatches(int16_t row, uint16_t column, uint16_t length, platform::FarPointer text);

void printString(const char* text);
// The bell through standard output, for the launchers' start-up messages.
void ringBell();
[[noreturn]] void failAndExit();

// The bell of the handlers and the popup: the PC speaker through timer
// channel 2, switched off again by the timer tick. Never through DOS, where
// standard output belongs to the interrupted program (and may be
// redirected into its file) and DOS itself may be busy.
void soundInterruptBell();
// Called at every timer tick; ends a bell of soundInterruptBell.
void tickInterruptBell();
// Ends a bell of soundInterruptBell now (when the engine unhooks).
void silenceInterruptBell();

void resetScreenState();  // for tests
