#include "convert/console_messages.h"

#include "common/text_format.h"
#include "platform/console.h"

namespace {

bool reportsWithProblems = false;

void print(bool problem, const char* format, va_list arguments) {
    // Long enough for any two file names (fileNameCapacity) with their
    // words; a name typed far too long is cut, past any that DOS passes.
    static char message[560];
    uint32_t length = formatTextList(message, sizeof(message), format, arguments);
    if (problem || reportsWithProblems)
        platform::writeProblem(message, length);
    else
        platform::writeConsole(message, length);
}

}  // namespace

void printMessage(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    print(false, format, arguments);
    va_end(arguments);
}

void printProblem(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    print(true, format, arguments);
    va_end(arguments);
}

void sendReportsWithProblems(bool withProblems) { reportsWithProblems = withProblems; }
