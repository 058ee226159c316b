// The executable being configured, as far as it is read: up to 60000 bytes
// in a DOS memory block, in two parts of up to 30000 bytes each, the
// parameter block found in them by its marker, and the write that puts
// exactly those bytes back.
#pragma once
#include <stdint.h>

constexpr uint16_t imagePartBytes = 30000;
constexpr uint16_t imageBufferBytes = 2 * imagePartBytes;

enum class ImageResult {
    Done,
    NotOpened,    // for reading, or for writing back
    ReadFailed,
    NoBlock,      // no marker with its whole block inside the bytes read
    WriteFailed,  // an error, fewer bytes taken than given, or a failing close
};

struct ExecutableImage {
    uint16_t bufferSegment;  // 0 until allocated
    uint16_t firstPartBytes;
    uint16_t secondPartBytes;
    uint16_t blockOffset;    // where the block lies in the buffer
};

extern ExecutableImage image;

// The 60000-byte buffer as a DOS memory block (INT 21h 48h); false when DOS
// has no block that large.
bool allocateImageBuffer();

// Reads the file's first 60000 bytes (or all of a shorter file) and finds
// the block in them.
ImageResult readExecutable(const char* name);

// The 16 bytes of block over the block's place, then the bytes read back
// into the file from its start. The file is opened, never created, and is
// not cut short: whatever lies behind the bytes read (a file longer than
// 60000 bytes) stays as it was, and the file keeps its length.
ImageResult writeExecutable(const char* name, const void* block);

// The 16 bytes at the block's place in the buffer.
void copyBlockFromImage(void* block);
