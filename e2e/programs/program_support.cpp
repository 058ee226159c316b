/*
 * Builds short reports in memory and leaves programs resident through DOS. The append functions
 * each return the position after their last byte, so calls chain and the caller gets the length by
 * subtracting its buffer's start. They write no closing zero and check no room. A resident program
 * hooks its vectors first, then passes its size in paragraphs to the keep call.
 */
#include "program_support.h"

#include "platform/file_io.h"
#include "platform/machine.h"

#include <string.h>

extern "C" uint8_t __stack_top[];

namespace testprogram {

namespace {

constexpr uint8_t dosInterrupt = 0x21;
constexpr uint8_t keepFunction = 0x31;
constexpr uint16_t paragraphBytes = 16;

}  // namespace

bool sameText(const char* a, const char* b) { return strlen(a) == strlen(b) && memcmp(a, b, strlen(a)) == 0; }

uint32_t parseNumber(const char* text, uint32_t base) {
    uint32_t value = 0;
    for (; *text != 0; ++text) {
        char c = *text;
        // Any other character yields base itself, so the test below ends the number there, as it
        // does for a digit too large for the base.
        uint32_t digit = (c >= '0' && c <= '9') ? static_cast<uint32_t>(c - '0')
                         : (c >= 'A' && c <= 'F') ? static_cast<uint32_t>(c - 'A' + 10)
                         : (c >= 'a' && c <= 'f') ? static_cast<uint32_t>(c - 'a' + 10)
                                                  : base;
        if (digit >= base) break;
        value = value * base + digit;
    }
    return value;
}

char* appendText(char* at, const char* text) {
    while (*text != 0) *at++ = *text++;
    return at;
}

// Digits come out lowest first and are then copied in reverse: 1Ch with width 4 gives C, 1, 0, 0,
// written as 001C. Width must not exceed 12.
char* appendNumber(char* at, uint32_t value, uint32_t base, int width) {
    char digits[12];
    int count = 0;
    do {
        digits[count++] = "0123456789ABCDEF"[value % base];
        value /= base;
    } while (value != 0 || count < width);
    while (count > 0) *at++ = digits[--count];
    return at;
}

bool writeWholeFile(const char* name, const void* bytes, uint32_t length) {
    platform::FileHandle file = platform::createFile(name);
    if (file == platform::invalidFile) return false;
    bool written = platform::writeFile(file, bytes, length) == static_cast<int32_t>(length);
    // Closing comes first, so a short write still releases the handle.
    return platform::closeFile(file) && written;
}

void besideName(const char* outputName, const char* extension, char* name, uint32_t capacity) {
    uint32_t length = strlen(outputName);
    // Leaves room for the extension, which must be a dot, three characters and the closing zero.
    if (length > capacity - 5) length = capacity - 5;
    uint32_t base = length;
    for (uint32_t i = 0; i < length; ++i)
        if (outputName[i] == '.') base = i;
    memcpy(name, outputName, base);
    memcpy(name + base, extension, 5);
}

void hookVectors(const Hook* hooks, unsigned count, platform::FarPointer* previous) {
    for (unsigned index = 0; index < count; ++index) {
        const Hook& hook = hooks[index];
        // The old vector is stored before an interrupt can reach the new handler, which may chain
        // through it.
        platform::disableInterrupts();
        previous[index] = platform::getVector(hook.vector);
        platform::setVector(hook.vector, platform::FarPointer{platform::nearOffset(reinterpret_cast<const void*>(
                                                                  hook.handler)),
                                                              platform::dataSegment()});
        platform::enableInterrupts();
    }
}

uint16_t wholeProgramParagraphs() {
    // Rounds up: 1234h bytes take 124h paragraphs.
    return static_cast<uint16_t>((platform::nearOffset(__stack_top) + paragraphBytes - 1) / paragraphBytes);
}

int keepResident(uint16_t paragraphs) {
    platform::Registers registers = {};
    registers.ax = platform::makeWord(keepFunction, 0);
    registers.dx = paragraphs;
    // Tiny model: the data segment is the PSP's.
    registers.ds = registers.es = platform::dataSegment();
    platform::callInterrupt(dosInterrupt, registers);
    return 1;  // the keep call does not come back
}

}  // namespace testprogram
