// Buffered reading and writing over the platform's file calls, so that the
// converters make one DOS call per block rather than per byte.
#pragma once
#include <stdint.h>

#include "platform/file_io.h"

constexpr uint16_t fileBufferBytes = 1024;

struct InputFile {
    platform::FileHandle handle;
    uint8_t buffer[fileBufferBytes];
    uint16_t filled;
    uint16_t next;
    bool ended;
};

bool openInput(InputFile& file, const char* name);
// The next byte, or -1 at the end of the file (or on a read error).
int readByte(InputFile& file);
// Reads up to count bytes; returns how many arrived.
uint32_t readBytes(InputFile& file, void* target, uint32_t count);
void closeInput(InputFile& file);

struct OutputFile {
    platform::FileHandle handle;
    uint8_t buffer[fileBufferBytes];
    uint16_t used;
    bool failed;  // a write came back short: the disk is full
};

bool createOutput(OutputFile& file, const char* name);
void writeBytes(OutputFile& file, const void* bytes, uint32_t count);
void writeString(OutputFile& file, const char* text);
void writeByte(OutputFile& file, uint8_t byte);
bool flushOutput(OutputFile& file);
bool seekOutput(OutputFile& file, uint32_t offset);
// Flushes and closes; false when anything failed to reach the disk.
bool closeOutput(OutputFile& file);
