/*
 * Expands a format string into a fixed buffer. formatText wraps its arguments for formatTextList,
 * which walks the format and sends each character through FormatTarget::put, the one place that
 * checks the room left. The result is the number of characters stored, not the number a larger
 * buffer would have taken.
 */
#include "common/text_format.h"

namespace {

struct FormatTarget {
    char* text;
    uint32_t capacity;
    uint32_t length;

    void put(char c) {
        // Keeps one byte free for the zero and drops the rest silently. Adding to length, not
        // subtracting from capacity, also makes a capacity of 0 store nothing.
        if (length + 1 < capacity) text[length++] = c;
    }
};

void putNumber(FormatTarget& target, uint32_t value, uint32_t base, uint32_t width, bool negative) {
    // Enough for the ten digits of a 32-bit decimal number and a sign.
    char digits[12];
    uint32_t count = 0;
    // Digits come out lowest first and are written back to front below. Testing at the end gives
    // the value 0 its one digit.
    do {
        uint32_t digit = value % base;
        digits[count++] = static_cast<char>(digit < 10 ? '0' + digit : 'a' + digit - 10);
        value /= base;
    } while (value != 0);
    if (negative) digits[count++] = '-';
    // The sign is already counted, so -42 at width 5 gets two blanks in front of it.
    for (uint32_t pad = count; pad < width; ++pad) target.put(' ');
    while (count > 0) target.put(digits[--count]);
}

}  // namespace

uint32_t formatTextList(char* text, uint32_t capacity, const char* format, va_list arguments) {
    FormatTarget target{text, capacity, 0};
    for (const char* at = format; *at != '\0'; ++at) {
        if (*at != '%') {
            target.put(*at);
            continue;
        }
        ++at;
        // The width is read for every conversion but only the numeric ones use it.
        uint32_t width = 0;
        while (*at >= '0' && *at <= '9') width = width * 10 + static_cast<uint32_t>(*at++ - '0');
        bool isLong = false;
        if (*at == 'l') {
            isLong = true;
            ++at;
        }
        switch (*at) {
        case 's':
            for (const char* s = va_arg(arguments, const char*); *s != '\0'; ++s) target.put(*s);
            break;
        case 'c':
            target.put(static_cast<char>(va_arg(arguments, int)));
            break;
        case 'd': {
            int32_t value = isLong ? static_cast<int32_t>(va_arg(arguments, long)) : va_arg(arguments, int);
            bool negative = value < 0;
            // The magnitude is formed in unsigned arithmetic, because the smallest int32_t has no
            // positive counterpart.
            putNumber(target, negative ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value), 10, width,
                      negative);
            break;
        }
        case 'u':
            putNumber(target,
                      isLong ? static_cast<uint32_t>(va_arg(arguments, unsigned long)) : va_arg(arguments, unsigned),
                      10, width, false);
            break;
        case 'x':
            putNumber(target,
                      isLong ? static_cast<uint32_t>(va_arg(arguments, unsigned long)) : va_arg(arguments, unsigned),
                      16, width, false);
            break;
        case '%':
            target.put('%');
            break;
        default:
            // A format ending inside a conversion steps back one, so that the loop's own increment
            // lands on the zero and ends it. An unknown letter is dropped and takes no argument.
            if (*at == '\0') --at;
            break;
        }
    }
    if (capacity > 0) text[target.length] = '\0';
    return target.length;
}

uint32_t formatText(char* target, uint32_t capacity, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    uint32_t length = formatTextList(target, capacity, format, arguments);
    va_end(arguments);
    return length;
}
