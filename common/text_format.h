// A tiny printf for fixed buffers: %s, %c, %d, %u, %lu, %x and %2x (width
// padded with blanks), %%. Always zero-terminates; cuts what does not fit.
#pragma once
#include <stdarg.h>
#include <stdint.h>

uint32_t formatText(char* target, uint32_t capacity, const char* format, ...);
uint32_t formatTextList(char* target, uint32_t capacity, const char* format, va_list arguments);
