// Standard output and program exit for programs that run under the
// simulated DOS: the same text stream as on DOS ("\n" goes out as CR LF)
// through INT 21h 40h on handle 1, and the end through INT 21h 4Ch, both
// by the vector table as a DOS program calls them. Linked instead of the
// POSIX console.
#include <string.h>

#include "platform/console.h"
#include "platform/host/simulated_pc.h"
#include "platform/machine.h"

namespace platform {

namespace {

constexpr uint8_t dosInterrupt = 0x21;
constexpr uint8_t writeFunction = 0x40;
constexpr uint8_t exitFunction = 0x4C;
constexpr uint16_t standardOutput = 1;
constexpr uint16_t chunkSize = 128;
// nearOffset opens 4 KiB windows onto host memory; a buffer handed to DOS
// must not run past the end of its window.
constexpr uint16_t windowSize = 0x1000;

char chunk[chunkSize + 1];  // one spare byte: a CR LF pair never splits

void writeBytes(const char* bytes, uint16_t length) {
    while (length > 0) {
        const uint16_t offset = nearOffset(bytes);
        const uint16_t room = static_cast<uint16_t>(windowSize - offset % windowSize);
        const uint16_t piece = length < room ? length : room;
        Registers r{};
        r.ax = makeWord(writeFunction, 0);
        r.bx = standardOutput;
        r.cx = piece;
        r.ds = dataSegment();
        r.dx = offset;
        callInterrupt(dosInterrupt, r);  // nowhere to report a failing console
        bytes += piece;
        length = static_cast<uint16_t>(length - piece);
    }
}

}  // namespace

void writeConsole(const char* text, uint32_t length) {
    uint16_t used = 0;
    for (uint32_t i = 0; i < length; ++i) {
        if (text[i] == '\n') chunk[used++] = '\r';
        chunk[used++] = text[i];
        if (used >= chunkSize) {
            writeBytes(chunk, used);
            used = 0;
        }
    }
    writeBytes(chunk, used);
}

void writeConsoleText(const char* text) { writeConsole(text, static_cast<uint32_t>(strlen(text))); }

void writeProblem(const char* text, uint32_t length) { writeConsole(text, length); }

bool dosCommandLine() { return true; }

void exitProgram(int code) {
    Registers r{};
    r.ax = makeWord(exitFunction, static_cast<uint8_t>(code));
    callInterrupt(dosInterrupt, r);
    throw host::MachineFault("exitProgram: INT 21h 4Ch came back; is a program of the simulated DOS running?");
}

}  // namespace platform
