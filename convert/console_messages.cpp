#include "convert/console_messages.h"

#include "common/text_format.h"
#include "platform/console.h"

void printMessage(const char* format, ...) {
    // Long enough for any two file names (fileNameCapacity) with their
    // words; a name typed far too long is cut, past any that DOS passes.
    static char message[560];
    va_list arguments;
    va_start(arguments, format);
    uint32_t length = formatTextList(message, sizeof(message), format, arguments);
    va_end(arguments);
    platform::writeConsole(message, length);
}
