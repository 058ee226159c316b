// The C++ half of the start-up (start.S does the rest): runs the static
// constructors, turns the PSP command tail into argc/argv, calls the
// program and ends with its exit code.
#include "platform/console.h"
#include "platform/dos/stack_marks.h"
#include "platform/dos/stack_paint.h"
#include "platform/machine.h"
#include "platform/transient.h"

namespace {

// Laid out by link.ld.
extern "C" void (*__init_array_start[])();
extern "C" void (*__init_array_end[])();
extern "C" const uint16_t pspEnvironmentSegment;
extern "C" const uint8_t pspCommandTail[];  // length byte, text, CR
extern "C" const uint8_t __stack_bottom[];
extern "C" const uint8_t __stack_top[];

// The command tail holds at most 127 characters, so at most 64 arguments.
constexpr int tailCapacity = 128;
constexpr int argumentCapacity = 64;
// DOS keeps the program's full path behind the environment strings.
constexpr int pathCapacity = 80;
constexpr uint16_t environmentLimit = 0x8000;

TRANSIENT_BSS char tailText[tailCapacity];
TRANSIENT_BSS char programPath[pathCapacity];
TRANSIENT_BSS char* arguments[argumentCapacity + 2];  // program name, arguments, null

TRANSIENT_CODE bool isBlank(char c) { return c == ' ' || c == '\t'; }

// argv[0]: the environment is a run of "NAME=value\0" strings ended by an
// empty one, then a word count (DOS 3 and later) and the program's path.
TRANSIENT_CODE void readProgramPath() {
    uint16_t segment = pspEnvironmentSegment;
    if (segment == 0) return;
    uint16_t at = 0;
    while (at < environmentLimit && platform::readFarWord(segment, at) != 0) ++at;
    if (at >= environmentLimit) return;
    at = static_cast<uint16_t>(at + 2);
    if (platform::readFarWord(segment, at) == 0) return;  // no path recorded
    at = static_cast<uint16_t>(at + 2);
    for (int i = 0; i < pathCapacity - 1; ++i) {
        char c = static_cast<char>(platform::readFarByte(segment, static_cast<uint16_t>(at + i)));
        if (c == 0) break;
        programPath[i] = c;
    }
}

// Splits the tail at blanks and tabs, in place. A double quote starts and
// ends a stretch in which blanks do not split; the quotes are dropped.
TRANSIENT_CODE int splitCommandTail() {
    int length = pspCommandTail[0];
    if (length > tailCapacity - 1) length = tailCapacity - 1;
    int count = 1;
    int read = 0;
    int write = 0;
    while (read < length && pspCommandTail[1 + read] != '\r') {
        while (read < length && isBlank(static_cast<char>(pspCommandTail[1 + read]))) ++read;
        if (read >= length || pspCommandTail[1 + read] == '\r') break;
        arguments[count++] = &tailText[write];
        bool quoted = false;
        while (read < length) {
            char c = static_cast<char>(pspCommandTail[1 + read]);
            if (c == '\r' || (!quoted && isBlank(c))) break;
            ++read;
            if (c == '"') {
                quoted = !quoted;
                continue;
            }
            tailText[write++] = c;
        }
        tailText[write++] = 0;
        if (count > argumentCapacity) break;
    }
    return count;
}

#ifdef KEYVANE_DOS_STACK_REPORT
// Measuring builds only: "stack: N of M bytes" after the program's own
// output, N being the deepest byte that lost start.S's paint.
TRANSIENT_CODE void reportStackUse() {
    const uint8_t* deepest = __stack_bottom;
    while (deepest < __stack_top && *deepest == STACK_PAINT) ++deepest;
    char text[] = "stack: 00000 of 00000 bytes\n";
    uint16_t numbers[2] = {static_cast<uint16_t>(__stack_top - deepest), static_cast<uint16_t>(__stack_top - __stack_bottom)};
    char* fields[2] = {text + 7, text + 16};
    for (int f = 0; f < 2; ++f) {
        for (int digit = 4; digit >= 0; --digit) {
            fields[f][digit] = static_cast<char>('0' + numbers[f] % 10);
            numbers[f] = static_cast<uint16_t>(numbers[f] / 10);
        }
    }
    platform::writeConsoleText(text);
    // Programs with interrupt entries add their reservations and the popup.
    if (reportInterruptStackUse) reportInterruptStackUse();
}
#endif

}  // namespace

extern "C" [[noreturn]] TRANSIENT_CODE void dosStart() {
    for (void (**constructor)() = __init_array_start; constructor != __init_array_end; ++constructor) (*constructor)();
    readProgramPath();
    arguments[0] = programPath;
    int count = splitCommandTail();
    arguments[count] = nullptr;
    int status = programMain(count, arguments);
#ifdef KEYVANE_DOS_STACK_REPORT
    reportStackUse();
#endif
    platform::exitProgram(status);
}
