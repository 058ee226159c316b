#include "platform/file_io.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// "-" stands for the standard input and output. Both get a file of their
// own behind them, so that the converters may read the text twice and seek
// in the macro file as they do in any other file: standard input is copied
// into it at the first open (unless it is a file already), and what was
// written goes to standard output when the file is closed.
constexpr const char standardStreamName[] = "-";
int standardInputCopy = -1;
int standardOutputFile = -1;
bool standardOutputDropped = false;

int scratchFile() {
    char name[] = "/tmp/keyvane-XXXXXX";
    int file = ::mkstemp(name);
    if (file >= 0) ::unlink(name);
    return file;
}

bool copyAll(int from, int to) {
    char block[8192];
    for (;;) {
        ssize_t got = ::read(from, block, sizeof block);
        if (got < 0) return false;
        if (got == 0) return true;
        for (ssize_t done = 0; done < got;) {
            ssize_t put = ::write(to, block + done, static_cast<size_t>(got - done));
            if (put <= 0) return false;
            done += put;
        }
    }
}

int openStandardInput() {
    if (standardInputCopy < 0) {
        struct stat input;
        if (::fstat(0, &input) == 0 && S_ISREG(input.st_mode)) {
            standardInputCopy = ::dup(0);
        } else {
            standardInputCopy = scratchFile();
            if (standardInputCopy >= 0 && !copyAll(0, standardInputCopy)) {
                ::close(standardInputCopy);
                standardInputCopy = -1;
            }
        }
    }
    if (standardInputCopy < 0) return -1;
    int file = ::dup(standardInputCopy);
    if (file >= 0) ::lseek(file, 0, SEEK_SET);
    return file;
}

}  // namespace

bool isStandardStream(const char* name) { return strcmp(name, standardStreamName) == 0; }

FileHandle openFile(const char* name) {
    if (isStandardStream(name)) return openStandardInput();
    return ::open(name, O_RDONLY);
}

FileHandle createFile(const char* name) {
    if (isStandardStream(name)) {
        if (standardOutputFile >= 0) ::close(standardOutputFile);
        standardOutputFile = scratchFile();
        standardOutputDropped = false;
        return standardOutputFile;
    }
    return ::open(name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
}

FileHandle openFileForWriting(const char* name) { return ::open(name, O_WRONLY); }

int32_t readFile(FileHandle file, void* buffer, uint32_t count) {
    uint32_t done = 0;
    char* bytes = static_cast<char*>(buffer);
    while (done < count) {
        ssize_t got = ::read(file, bytes + done, count - done);
        // An error gives -1 even after some bytes arrived, while end of file gives the shorter
        // count.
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
        // Unlike a read, a failed write reports the bytes already written; -1 means that none
        // were.
        if (put <= 0) return done == 0 ? -1 : static_cast<int32_t>(done);
        done += static_cast<uint32_t>(put);
    }
    return static_cast<int32_t>(done);
}

bool seekFile(FileHandle file, uint32_t offset) { return ::lseek(file, offset, SEEK_SET) == static_cast<off_t>(offset); }

bool closeFile(FileHandle file) {
    bool sent = true;
    if (file == standardOutputFile) {
        sent = standardOutputDropped || (::lseek(file, 0, SEEK_SET) == 0 && copyAll(file, 1));
        standardOutputFile = -1;
    }
    return ::close(file) == 0 && sent;
}

// For the standard output: what was written so far never reaches it.
bool removeFile(const char* name) {
    if (isStandardStream(name)) return standardOutputDropped = true;
    return ::unlink(name) == 0;
}

bool renameFile(const char* from, const char* to) {
    struct stat existing;
    // POSIX rename replaces an existing target file, so a taken name is refused first.
    if (::stat(to, &existing) == 0) return false;
    return ::rename(from, to) == 0;
}

bool sameFile(const char* first, const char* second) {
    if (isStandardStream(first) || isStandardStream(second)) return false;
    struct stat a, b;
    if (::stat(first, &a) != 0 || ::stat(second, &b) != 0) return false;
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool namesKeepLetterCase() { return true; }

}  // namespace platform
