// What the compiler and the C++ language expect from a C library and a
// C++ runtime, for programs that have neither. GCC emits calls to the
// mem* functions for struct copies and initialisations it does not inline.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "platform/console.h"

extern "C" {

void* memcpy(void* target, const void* source, size_t count) {
    // rep movsb: ES = DS in all our code, so ES:DI is the near target.
    void* end = target;
    asm volatile("rep movsb" : "+D"(end), "+S"(source), "+c"(count) : : "memory");
    return target;
}

void* memmove(void* target, const void* source, size_t count) {
    unsigned char* to = static_cast<unsigned char*>(target);
    const unsigned char* from = static_cast<const unsigned char*>(source);
    if (to <= from || to >= from + count) return memcpy(target, source, count);
    // Overlapping with the target above the source: copy from the end down
    // with the direction flag set, and clear it again for the C++ code.
    // (Written in assembly: GCC may turn a plain loop back into memmove.)
    unsigned char* last = to + count - 1;
    const unsigned char* sourceLast = from + count - 1;
    asm volatile("std\n\trep movsb\n\tcld" : "+D"(last), "+S"(sourceLast), "+c"(count) : : "memory");
    return target;
}

void* memset(void* target, int value, size_t count) {
    void* end = target;
    asm volatile("rep stosb" : "+D"(end), "+c"(count) : "a"(value) : "memory");
    return target;
}

int memcmp(const void* first, const void* second, size_t count) {
    const unsigned char* a = static_cast<const unsigned char*>(first);
    const unsigned char* b = static_cast<const unsigned char*>(second);
    for (size_t i = 0; i < count; ++i) {
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    }
    return 0;
}

size_t strlen(const char* text) {
    size_t length = 0;
    while (text[length] != 0) ++length;
    return length;
}

// Static objects with destructors register them here. A DOS program ends
// with INT 21h 4Ch and never runs them, so there is nothing to record.
void* __dso_handle = nullptr;
int __cxa_atexit(void (*)(void*), void*, void*) { return 0; }

// A pure virtual call is a programming error: end instead of running on.
void __cxa_pure_virtual() { platform::exitProgram(1); }

}  // extern "C"

// A class with a virtual destructor refers to the deleting destructor,
// which refers to operator delete even when nothing is ever deleted.
// There is no heap, so nothing can reach it.
void operator delete(void*) noexcept { platform::exitProgram(1); }
void operator delete(void*, size_t) noexcept { platform::exitProgram(1); }
