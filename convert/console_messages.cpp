#include "convert/console_messages.h"

#include "common/text_format.h"
#include "platform/console.h"

void printMessage(const char* format, ...) {
    // Long enough for any two file names with their words, and for a name
    // typed far too long.
    static char message[1100];
    va_list arguments;
    va_start(arguments, format);
    uint32_t length = formatTextList(message, sizeof(message), format, arguments);
    va_end(arguments);
    platform::writeConsole(message, length);
}
