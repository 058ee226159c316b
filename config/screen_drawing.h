// Putting text on the question screens. Every call takes the colours and
// the output path from ownBlock at the moment it runs:
//   videoMethod 1 or 2: through the console library's rectangle copy
//     (its directVideo switch decides between video memory and the BIOS);
//   any other value: straight into video memory, with no waiting.
// Rows and columns count from 0 here.
#pragma once
#include <stdint.h>

// 80 blanks in normalAttribute on every row from first to last.
void fillRows(int first, int last);
// The text as one run of cells from (row, column) on, starting in the base
// attribute; each 0x01 switches to inverseAttribute when the current
// attribute is the base one, else back to the base. At most the cells up
// to the end of the row are written.
void drawText(int row, int column, const char* text, uint8_t baseAttribute);
// The text centred on the row: column (80 - visible length) / 2, where
// the 0x01 bytes do not count.
void drawCentred(int row, const char* text, uint8_t attribute);
// Gives count cells from (row, column) on the attribute, keeping their characters.
void setCellAttributes(int row, int column, int count, uint8_t attribute);
