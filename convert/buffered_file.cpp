/*
 * Moves bytes between the converters and the platform's file calls through a 128-byte block that
 * lies inside the file structure itself. When reading, the unread bytes run from next up to
 * filled, and refill is called only once they are used up, so the different read calls can follow
 * one another on the same file. When writing, bytes gather until the block is full; a failure
 * stays recorded in failed, so a caller may write without checking and learn the outcome from
 * flushOutput, seekOutput or closeOutput. DirectOutput follows the same order of calls without a
 * block.
 */
#include "convert/buffered_file.h"

#include <string.h>

#include "common/text.h"

namespace {

// Line feed (10) and carriage return (13) lie below this 26, as the scan in readTextLine requires.
// A tab (9) passes the same test but matches none of the three, and is stored like any other byte.
constexpr uint8_t endOfFileMark = 0x1A;
static_assert('\n' < endOfFileMark && '\r' < endOfFileMark, "the line scan tests the special bytes at once");

// Makes the buffer hold unread bytes; false at the end of the file (or on
// a read error, which ends it as well).
bool refill(InputFile& file) {
    if (file.ended) return false;
    int32_t got = platform::readFile(file.handle, file.buffer, fileBufferBytes);
    if (got <= 0) {
        file.ended = true;
        return false;
    }
    // The new block overwrites the old one from its start, so a caller must have used every byte
    // before. At most 128 bytes arrive, which 16 bits hold.
    file.filled = static_cast<uint16_t>(got);
    file.next = 0;
    return true;
}

}  // namespace

bool openInput(InputFile& file, const char* name) {
    file.handle = platform::openFile(name);
    file.filled = file.next = 0;
    file.ended = false;
    return file.handle != platform::invalidFile;
}

int readByte(InputFile& file) {
    // The buffer is unsigned, so a byte 0xFF comes back as 255 and cannot be taken for the -1 of
    // the end.
    if (file.next == file.filled && !refill(file)) return -1;
    return file.buffer[file.next++];
}

uint32_t readBytes(InputFile& file, void* target, uint32_t count) {
    uint8_t* bytes = static_cast<uint8_t*>(target);
    uint32_t done = 0;
    while (done < count) {
        if (file.next == file.filled && !refill(file)) break;
        uint16_t piece = static_cast<uint16_t>(file.filled - file.next);
        if (piece > count - done) piece = static_cast<uint16_t>(count - done);
        memcpy(bytes + done, file.buffer + file.next, piece);
        file.next = static_cast<uint16_t>(file.next + piece);
        done += piece;
    }
    return done;
}

bool readWord(InputFile& file, uint16_t& word) {
    if (file.filled - file.next >= 2) {
        word = static_cast<uint16_t>(file.buffer[file.next] | (file.buffer[file.next + 1] << 8));
        file.next = static_cast<uint16_t>(file.next + 2);
        return true;
    }
    // Fewer than two bytes are left in the block: with next at 127 of 128, readBytes takes the
    // last byte, refills and takes the other from the new block. If the file ends between them,
    // the single byte is used up and word stays unchanged.
    uint8_t bytes[2];
    if (readBytes(file, bytes, 2) != 2) return false;
    word = static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
    return true;
}

TextLine readTextLine(InputFile& file, char* line, uint16_t capacity, uint16_t& length) {
    char* stored = line;
    char* const full = line + capacity;
    bool droppedReturn = false;  // a line of carriage returns alone is still a line
    bool textEnded = false;
    while (!textEnded && (file.next < file.filled || refill(file))) {
        // Pointers in locals: the 386 has registers for them all, and the
        // file's position is written back once a block.
        const uint8_t* at = file.buffer + file.next;
        const uint8_t* const end = file.buffer + file.filled;
        TextLine outcome = TextLine::EndOfText;  // none yet
        while (at < end) {
            uint8_t byte = *at++;
            // The three bytes that do more than stand in the line all lie
            // at or below the end mark: one test lets every other byte by.
            if (byte <= endOfFileMark) {
                // Tested before the check for a full line, so a line of exactly capacity bytes is
                // still a Line.
                if (byte == '\n') {
                    outcome = TextLine::Line;
                    break;
                }
                if (byte == '\r') {
                    droppedReturn = true;
                    continue;
                }
                if (byte == endOfFileMark) {
                    // Nothing behind the mark is read, even a later refill.
                    at = end;
                    file.ended = textEnded = true;
                    break;
                }
            }
            // The byte that found no room is already read and is not stored. With capacity 3,
            // "abcd" gives TooLong with "abc", and the next call goes on behind the "d".
            if (stored == full) {
                outcome = TextLine::TooLong;
                break;
            }
            *stored++ = static_cast<char>(byte);
        }
        // Must come before the return below, or the next call would read this line again.
        file.next = static_cast<uint16_t>(at - file.buffer);
        if (outcome != TextLine::EndOfText) {
            length = static_cast<uint16_t>(stored - line);
            return outcome;
        }
    }
    // No zero byte is put behind the text; length alone tells where it ends. "ab" before the end
    // mark comes back as a Line of 2, and the call after that gives EndOfText.
    length = static_cast<uint16_t>(stored - line);
    return length > 0 || droppedReturn ? TextLine::Line : TextLine::EndOfText;
}

void closeInput(InputFile& file) {
    if (file.handle != platform::invalidFile) platform::closeFile(file.handle);
    file.handle = platform::invalidFile;
}

bool createOutput(OutputFile& file, const char* name) {
    file.handle = platform::createFile(name);
    file.used = 0;
    file.failed = false;
    return file.handle != platform::invalidFile;
}

bool flushOutput(OutputFile& file) {
    // After one failure nothing more is written, so no later block can land behind a gap.
    if (file.used > 0 && !file.failed) {
        int32_t put = platform::writeFile(file.handle, file.buffer, file.used);
        if (put != file.used) file.failed = true;
    }
    // Emptied even after a failure: writeBytes and writeByte rely on a flush to make room, and
    // would otherwise loop forever or run past the buffer.
    file.used = 0;
    return !file.failed;
}

void writeBytes(OutputFile& file, const void* bytes, uint32_t count) {
    const uint8_t* source = static_cast<const uint8_t*>(bytes);
    while (count > 0) {
        // A full block waits until another byte needs its room. With 100 bytes held and 300 to
        // add, the pieces are 28, 128, 128 and 16, with three flushes between them.
        if (file.used == fileBufferBytes) flushOutput(file);
        uint16_t piece = static_cast<uint16_t>(fileBufferBytes - file.used);
        if (piece > count) piece = static_cast<uint16_t>(count);
        memcpy(file.buffer + file.used, source, piece);
        file.used = static_cast<uint16_t>(file.used + piece);
        source += piece;
        count -= piece;
    }
}

void writeByte(OutputFile& file, uint8_t byte) {
    if (file.used == fileBufferBytes) flushOutput(file);
    file.buffer[file.used++] = byte;
}

void writeString(OutputFile& file, const char* text) { writeBytes(file, text, textLength(text)); }

bool seekOutput(OutputFile& file, uint32_t offset) {
    // The bytes still held belong at the old position, so they must go out before the file moves.
    if (!flushOutput(file)) return false;
    if (!platform::seekFile(file.handle, offset)) file.failed = true;
    return !file.failed;
}

bool closeOutput(OutputFile& file) {
    bool written = flushOutput(file);
    // The file is closed even when the flush failed, so that its handle is given back; either
    // failure makes the result false.
    if (file.handle != platform::invalidFile && !platform::closeFile(file.handle)) written = false;
    file.handle = platform::invalidFile;
    return written;
}

bool createOutput(DirectOutput& file, const char* name) {
    file.handle = platform::createFile(name);
    file.failed = false;
    return file.handle != platform::invalidFile;
}

void writeBytes(DirectOutput& file, const void* bytes, uint32_t count) {
    // DOS takes a write of zero bytes as an order to cut the file off at its position, so a zero
    // count stops here.
    if (count == 0 || file.failed) return;
    if (platform::writeFile(file.handle, bytes, count) != static_cast<int32_t>(count)) file.failed = true;
}

bool seekOutput(DirectOutput& file, uint32_t offset) {
    if (!file.failed && !platform::seekFile(file.handle, offset)) file.failed = true;
    return !file.failed;
}

bool closeOutput(DirectOutput& file) {
    bool written = !file.failed;
    if (file.handle != platform::invalidFile && !platform::closeFile(file.handle)) written = false;
    file.handle = platform::invalidFile;
    return written;
}
