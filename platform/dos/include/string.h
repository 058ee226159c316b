/* The part of <string.h> that the DOS runtime provides (runtime_dos.cpp).
   The host's own header cannot be used for -m16: it pulls in glibc's
   32-bit configuration, which is not installed and not real-mode code. */
#ifndef KEYVANE_DOS_STRING_H
#define KEYVANE_DOS_STRING_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

void* memcpy(void* target, const void* source, size_t count);
void* memmove(void* target, const void* source, size_t count);
void* memset(void* target, int value, size_t count);
int memcmp(const void* first, const void* second, size_t count);
size_t strlen(const char* text);

#ifdef __cplusplus
}
#endif

#endif
