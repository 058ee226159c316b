// Messages of the converters: standard output, never the files.
#pragma once

// formatText's directives; the text goes out as it is formatted.
void printMessage(const char* format, ...);
