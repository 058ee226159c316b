// Buffered reading and writing over the platform's file calls, so that the
// converters make one DOS call per block rather than per byte, and move
// bytes a block at a time rather than through a call per byte.
#pragma once
#include <stdint.h>

#include "platform/file_io.h"

// An eighth of a KiB: DOS keeps its own sector buffers, so a smaller block
// costs only more calls, and txt2kvn has no more to spare in its 64 KiB.
constexpr uint16_t fileBufferBytes = 128;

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
// A little-endian word; false when the file ends before its second byte.
bool readWord(InputFile& file, uint16_t& word);

enum class TextLine : uint8_t { Line, TooLong, EndOfText };
// The next line of a DOS text file into line: carriage returns dropped, a
// line feed ends the line (and is not stored), a Ctrl-Z byte ends the text.
// TooLong when the line has more than capacity bytes; EndOfText when no
// byte is left (a last line without its line feed is still a Line).
TextLine readTextLine(InputFile& file, char* line, uint16_t capacity, uint16_t& length);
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

// An output without a buffer, for txt2kvn, which writes a macro's events
// in one piece and has no 1 KiB to spare in its 64 KiB.
struct DirectOutput {
    platform::FileHandle handle;
    bool failed;
};

bool createOutput(DirectOutput& file, const char* name);
void writeBytes(DirectOutput& file, const void* bytes, uint32_t count);
bool seekOutput(DirectOutput& file, uint32_t offset);
bool closeOutput(DirectOutput& file);
