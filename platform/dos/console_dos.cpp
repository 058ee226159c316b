// Standard output as a DOS text stream: "\n" goes out as CR LF, as from a
// DOS C program, so messages look right on the screen and in a redirected
// file. Files written through file_io keep their bytes untranslated.
#include "platform/console.h"
#include "platform/dos/dos_call.h"
#include "platform/dos/dos_functions.h"

#include <string.h>

namespace platform {

namespace {

constexpr uint16_t chunkSize = 128;
char chunk[chunkSize + 1];  // one spare byte: a CR LF pair never splits

void writeChunk(uint16_t length) {
    if (length == 0) return;  // a zero-length write would truncate a redirected file
    dos::DosRegisters r{};
    r.ax = dos::functionWord(dos::writeFunction);
    r.bx = dos::standardOutput;
    r.cx = length;
    r.dx = dos::nearAddress(chunk);
    dos::callDos(r);  // nowhere to report a failing console
}

}  // namespace

void writeConsole(const char* text, uint32_t length) {
    uint16_t used = 0;
    for (uint32_t i = 0; i < length; ++i) {
        if (text[i] == '\n') chunk[used++] = '\r';
        chunk[used++] = text[i];
        if (used >= chunkSize) {
            writeChunk(used);
            used = 0;
        }
    }
    writeChunk(used);
}

void writeConsoleText(const char* text) { writeConsole(text, strlen(text)); }

void exitProgram(int code) {
    dos::DosRegisters r{};
    r.ax = dos::functionWord(dos::exitFunction, static_cast<uint8_t>(code));
    dos::callDos(r);
    __builtin_unreachable();
}

}  // namespace platform
