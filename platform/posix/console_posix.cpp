#include "platform/console.h"

#include <stdlib.h>
#include <string.h>
#include <unistd.h>

namespace platform {

namespace {

void writeAll(int stream, const char* text, uint32_t length) {
    while (length > 0) {
        ssize_t written = ::write(stream, text, length);
        if (written <= 0) return;
        text += written;
        length -= static_cast<uint32_t>(written);
    }
}

}  // namespace

void writeConsole(const char* text, uint32_t length) { writeAll(1, text, length); }

void writeProblem(const char* text, uint32_t length) { writeAll(2, text, length); }

bool dosCommandLine() { return false; }

void writeConsoleText(const char* text) { writeConsole(text, static_cast<uint32_t>(strlen(text))); }

void exitProgram(int code) { ::exit(code); }

}  // namespace platform
