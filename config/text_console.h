// The console library's rectangle copy: character cells (a character byte,
// then an attribute byte) to and from a rectangle of the text screen, in
// 1-based inclusive coordinates, as 80 x 25 text-mode libraries take them.
//
// directVideo on: the cells go straight into video memory, each row of the
// rectangle at the start of a vertical retrace on a colour adapter, so that
// a CGA shows no snow. Off: every cell goes through the BIOS video service.
#pragma once
#include <stdint.h>

extern bool directVideo;

// Both copy (right - left + 1) * (bottom - top + 1) cells, row by row, and
// do nothing but return false for a rectangle that is not on the screen.
bool putText(int left, int top, int right, int bottom, const uint8_t* cells);
bool getText(int left, int top, int right, int bottom, uint8_t* cells);
