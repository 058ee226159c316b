// How far apart two short names are, for "did you mean" hints: the number
// of letters added, dropped, changed or swapped with a neighbour to turn
// one into the other, letter case aside (optimal string alignment).
#pragma once
#include <stdint.h>

// Names longer than this are never near anything: the answer is farName.
constexpr uint16_t longestComparedName = 31;
constexpr uint8_t farName = 0xFF;

uint8_t nameDistance(const char* first, uint16_t firstLength, const char* second, uint16_t secondLength);
