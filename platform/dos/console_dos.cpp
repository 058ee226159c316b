// Standard output as a DOS text stream: "\n" goes out as CR LF, as from a
// DOS C program, so messages look right on the screen and in a redirected
// file. Files written through file_io keep their bytes untranslated.
#include "platform/console.h"
#include "platform/dos/dos_call.h"
#include "platform/dos/dos_functions.h"
#include "platform/transient.h"

#include <string.h>

namespace platform {

namespace {

TRANSIENT_CODE void writeBytes(const char* bytes, uint32_t length) {
    if (length == 0) return;  // a zero-length write would truncate a redirected file
    dos::DosRegisters r{};
    r.ax = dos::functionWord(dos::writeFunction);
    r.bx = dos::standardOutput;
    r.cx = static_cast<uint16_t>(length);
    r.dx = dos::nearAddress(bytes);
    dos::callDos(r);  // nowhere to report a failing console
}

}  // namespace

// Straight from the caller's text, line by line: no buffer of our own,
// which a resident program would keep for nothing.
TRANSIENT_CODE void writeConsole(const char* text, uint32_t length) {
    TRANSIENT_CONST static const char lineEnd[] = {'\r', '\n'};
    uint32_t start = 0;
    for (uint32_t i = 0; i < length; ++i) {
        if (text[i] != '\n') continue;
        writeBytes(text + start, i - start);
        writeBytes(lineEnd, sizeof lineEnd);
        start = i + 1;
    }
    writeBytes(text + start, length - start);
}

TRANSIENT_CODE void writeConsoleText(const char* text) { writeConsole(text, strlen(text)); }

TRANSIENT_CODE void exitProgram(int code) {
    dos::DosRegisters r{};
    r.ax = dos::functionWord(dos::exitFunction, static_cast<uint8_t>(code));
    dos::callDos(r);
    __builtin_unreachable();
}

}  // namespace platform
