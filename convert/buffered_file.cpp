#include "convert/buffered_file.h"

#include "common/text.h"

bool openInput(InputFile& file, const char* name) {
    file.handle = platform::openFile(name);
    file.filled = file.next = 0;
    file.ended = false;
    return file.handle != platform::invalidFile;
}

int readByte(InputFile& file) {
    if (file.next == file.filled) {
        if (file.ended) return -1;
        int32_t got = platform::readFile(file.handle, file.buffer, fileBufferBytes);
        if (got <= 0) {
            file.ended = true;
            return -1;
        }
        file.filled = static_cast<uint16_t>(got);
        file.next = 0;
    }
    return file.buffer[file.next++];
}

uint32_t readBytes(InputFile& file, void* target, uint32_t count) {
    uint8_t* bytes = static_cast<uint8_t*>(target);
    uint32_t done = 0;
    while (done < count) {
        int byte = readByte(file);
        if (byte < 0) break;
        bytes[done++] = static_cast<uint8_t>(byte);
    }
    return done;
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
    if (file.used > 0 && !file.failed) {
        int32_t put = platform::writeFile(file.handle, file.buffer, file.used);
        if (put != file.used) file.failed = true;
    }
    file.used = 0;
    return !file.failed;
}

void writeBytes(OutputFile& file, const void* bytes, uint32_t count) {
    const uint8_t* source = static_cast<const uint8_t*>(bytes);
    for (uint32_t i = 0; i < count; ++i) {
        if (file.used == fileBufferBytes) flushOutput(file);
        file.buffer[file.used++] = source[i];
    }
}

void writeByte(OutputFile& file, uint8_t byte) { writeBytes(file, &byte, 1); }

void writeString(OutputFile& file, const char* text) { writeBytes(file, text, textLength(text)); }

bool seekOutput(OutputFile& file, uint32_t offset) {
    if (!flushOutput(file)) return false;
    if (!platform::seekFile(file.handle, offset)) file.failed = true;
    return !file.failed;
}

bool closeOutput(OutputFile& file) {
    bool written = flushOutput(file);
    if (file.handle != platform::invalidFile && !platform::closeFile(file.handle)) written = false;
    file.handle = platform::invalidFile;
    return written;
}
