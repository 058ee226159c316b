#include "platform/file_io.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

FileHandle openFile(const char* name) { return ::open(name, O_RDONLY); }

FileHandle createFile(const char* name) { return ::open(name, O_WRONLY | O_CREAT | O_TRUNC, 0644); }

FileHandle openFileForWriting(const char* name) { return ::open(name, O_WRONLY); }

int32_t readFile(FileHandle file, void* buffer, uint32_t count) {
    uint32_t done = 0;
    char* bytes = static_cast<char*>(buffer);
    while (done < count) {
        ssize_t got = ::read(file, bytes + done, count - done);
        if (got < 0) return -1;
        if (got == 0) break;
        done += static_cast<uint32_t>(got);
    }
    return static_cast<int32_t>(done);
}

int32_t writeFile(FileHandle file, const void* buffer, uint32_t count) {
    uint32_t done = 0;
    const char* bytes = static_cast<const char*>(buffer);
    while (done < count) {
        ssize_t put = ::write(file, bytes + done, count - done);
        if (put <= 0) return done == 0 ? -1 : static_cast<int32_t>(done);
        done += static_cast<uint32_t>(put);
    }
    return static_cast<int32_t>(done);
}

bool seekFile(FileHandle file, uint32_t offset) { return ::lseek(file, offset, SEEK_SET) == static_cast<off_t>(offset); }

bool closeFile(FileHandle file) { return ::close(file) == 0; }

bool removeFile(const char* name) { return ::unlink(name) == 0; }

bool renameFile(const char* from, const char* to) {
    struct stat existing;
    if (::stat(to, &existing) == 0) return false;
    return ::rename(from, to) == 0;
}

bool sameFile(const char* first, const char* second) {
    struct stat a, b;
    if (::stat(first, &a) != 0 || ::stat(second, &b) != 0) return false;
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool namesKeepLetterCase() { return true; }

}  // namespace platform
