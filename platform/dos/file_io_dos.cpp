// File access through the DOS handle calls of INT 21h. Names and buffers
// are near pointers: DS = ES = our segment in the tiny model.
#include "platform/file_io.h"
#include "platform/dos/dos_call.h"
#include "platform/dos/dos_functions.h"

namespace platform {

namespace {

using dos::DosRegisters;
using dos::functionWord;
using dos::nearAddress;

// One DOS read or write moves at most FFFFh bytes; stay well inside that.
constexpr uint32_t largestTransfer = 0x8000;
// INT 21h 60h writes a 128-byte canonical name.
constexpr uint16_t truenameLength = 128;

DosRegisters nameCall(uint8_t function, uint8_t subfunction, const char* name) {
    DosRegisters r{};
    r.ax = functionWord(function, subfunction);
    r.dx = nearAddress(name);
    return r;
}

// Reads or writes in pieces DOS can take; stops at the first short piece.
int32_t transfer(uint8_t function, FileHandle file, uint8_t* bytes, uint32_t count) {
    uint32_t done = 0;
    while (done < count) {
        uint32_t piece = count - done;
        if (piece > largestTransfer) piece = largestTransfer;
        DosRegisters r{};
        r.ax = functionWord(function);
        r.bx = static_cast<uint16_t>(file);
        r.cx = static_cast<uint16_t>(piece);
        r.dx = nearAddress(bytes + done);
        if (!dos::callDos(r)) return done == 0 ? -1 : static_cast<int32_t>(done);
        done += r.ax;
        if (r.ax < piece) break;  // end of file, or a full disk
    }
    return static_cast<int32_t>(done);
}

bool fileExists(const char* name) {
    DosRegisters r = nameCall(dos::attributesFunction, 0, name);
    return dos::callDos(r);
}

bool truename(const char* name, char* canonical) {
    DosRegisters r{};
    r.ax = functionWord(dos::truenameFunction);
    r.si = nearAddress(name);
    r.di = nearAddress(canonical);
    return dos::callDos(r);
}

char upperCase(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// DOS names are not case-sensitive.
bool sameName(const char* first, const char* second) {
    for (;; ++first, ++second) {
        if (upperCase(*first) != upperCase(*second)) return false;
        if (*first == 0) return true;
    }
}

}  // namespace

FileHandle openFile(const char* name) {
    DosRegisters r = nameCall(dos::openFunction, dos::readOnlyAccess, name);
    return dos::callDos(r) ? static_cast<FileHandle>(r.ax) : invalidFile;
}

FileHandle createFile(const char* name) {
    DosRegisters r = nameCall(dos::createFunction, 0, name);
    r.cx = 0;  // normal attributes
    return dos::callDos(r) ? static_cast<FileHandle>(r.ax) : invalidFile;
}

FileHandle openFileForWriting(const char* name) {
    // Open, unlike create, keeps the file's length: it only shrinks when a
    // zero-length write says so, and writeFile never issues one.
    DosRegisters r = nameCall(dos::openFunction, dos::writeOnlyAccess, name);
    return dos::callDos(r) ? static_cast<FileHandle>(r.ax) : invalidFile;
}

int32_t readFile(FileHandle file, void* buffer, uint32_t count) {
    return transfer(dos::readFunction, file, static_cast<uint8_t*>(buffer), count);
}

int32_t writeFile(FileHandle file, const void* buffer, uint32_t count) {
    // transfer() never issues a zero-length write, which would truncate.
    return transfer(dos::writeFunction, file, static_cast<uint8_t*>(const_cast<void*>(buffer)), count);
}

bool seekFile(FileHandle file, uint32_t offset) {
    DosRegisters r{};
    r.ax = functionWord(dos::seekFunction, dos::seekFromStart);
    r.bx = static_cast<uint16_t>(file);
    r.cx = static_cast<uint16_t>(offset >> 16);
    r.dx = static_cast<uint16_t>(offset);
    if (!dos::callDos(r)) return false;
    return ((static_cast<uint32_t>(r.dx) << 16) | r.ax) == offset;
}

bool closeFile(FileHandle file) {
    DosRegisters r{};
    r.ax = functionWord(dos::closeFunction);
    r.bx = static_cast<uint16_t>(file);
    return dos::callDos(r);
}

bool removeFile(const char* name) {
    DosRegisters r = nameCall(dos::deleteFunction, 0, name);
    return dos::callDos(r);
}

bool renameFile(const char* from, const char* to) {
    DosRegisters r = nameCall(dos::renameFunction, 0, from);
    r.di = nearAddress(to);  // ES:DI, and ES = DS
    return dos::callDos(r);
}

bool sameFile(const char* first, const char* second) {
    if (!fileExists(first) || !fileExists(second)) return false;
    static char firstCanonical[truenameLength];
    static char secondCanonical[truenameLength];
    if (truename(first, firstCanonical) && truename(second, secondCanonical)) {
        return sameName(firstCanonical, secondCanonical);
    }
    // DOS before 3.0 has no truename: compare the names as given.
    return sameName(first, second);
}

bool namesKeepLetterCase() { return false; }

}  // namespace platform
