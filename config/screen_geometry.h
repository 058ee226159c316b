// The 80 x 25 text screen as the configurator draws it.
#pragma once
#include <stdint.h>

constexpr int screenRows = 25;
constexpr int screenColumns = 80;
constexpr int lastRow = screenRows - 1;
constexpr int cellBytes = 2;  // character, then attribute
constexpr int rowBytes = screenColumns * cellBytes;

// In a text, switches between the base attribute and inverseAttribute; it
// takes no cell.
constexpr char attributeSwitch = 0x01;
constexpr uint8_t blank = ' ';
