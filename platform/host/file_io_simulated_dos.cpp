// platform/file_io.h for programs that run under the simulated DOS: the
// DOS handle calls of INT 21h through the vector table, as the DOS build
// makes them, so that a program's files are the sandbox's. Opt-in
// (keyvane_simulated_dos_file_io): tests that let the converters work on
// host files keep the POSIX seam.
#include <string.h>

#include "platform/file_io.h"
#include "platform/host/simulated_pc.h"
#include "platform/machine.h"

namespace platform {

namespace {

constexpr uint8_t dosInterrupt = 0x21;
constexpr uint8_t createFunction = 0x3C;
constexpr uint8_t openFunction = 0x3D;
constexpr uint8_t closeFunction = 0x3E;
constexpr uint8_t readFunction = 0x3F;
constexpr uint8_t writeFunction = 0x40;
constexpr uint8_t deleteFunction = 0x41;
constexpr uint8_t seekFunction = 0x42;
constexpr uint8_t attributesFunction = 0x43;
constexpr uint8_t renameFunction = 0x56;
constexpr uint8_t truenameFunction = 0x60;
constexpr uint8_t readOnlyAccess = 0x00;
constexpr uint8_t writeOnlyAccess = 0x01;
constexpr uint16_t nameLength = 128;
// nearOffset opens 4 KiB windows onto host memory: what DOS reads or
// writes through one offset must stay inside its window.
constexpr uint16_t windowSize = 0x1000;
constexpr uint16_t largestTransfer = 0x8000;

bool fitsWindow(const void* pointer, uint16_t count) {
    return nearOffset(pointer) % windowSize + count <= windowSize;
}

// A name where DOS can read all of it through one offset.
class DosName {
public:
    explicit DosName(const char* name) {
        for (char* candidate : {room_, room_ + nameLength, room_ + 2 * nameLength}) {
            if (!fitsWindow(candidate, nameLength)) continue;
            strncpy(candidate, name, nameLength - 1);
            candidate[nameLength - 1] = 0;
            text_ = candidate;
            return;
        }
        throw host::MachineFault("no window of the program's data holds a file name whole");
    }
    uint16_t offset() const { return nearOffset(text_); }
    const char* text() const { return text_; }

private:
    char room_[3 * nameLength];
    char* text_ = nullptr;
};

bool callDos(Registers& registers) {
    registers.ds = registers.es = dataSegment();
    callInterrupt(dosInterrupt, registers);
    return (registers.flags & carryFlag) == 0;
}

Registers nameCall(uint8_t function, uint8_t subfunction, const DosName& name) {
    Registers registers{};
    registers.ax = makeWord(function, subfunction);
    registers.dx = name.offset();
    return registers;
}

FileHandle openWith(uint8_t function, uint8_t subfunction, const char* name) {
    const DosName dosName(name);
    Registers registers = nameCall(function, subfunction, dosName);
    registers.cx = 0;  // normal attributes, for create
    return callDos(registers) ? static_cast<FileHandle>(registers.ax) : invalidFile;
}

// Reads or writes in pieces that stay inside one window; stops at the
// first short piece (end of file, full disk).
int32_t transfer(uint8_t function, FileHandle file, uint8_t* bytes, uint32_t count) {
    uint32_t done = 0;
    while (done < count) {
        const uint16_t room = static_cast<uint16_t>(windowSize - nearOffset(bytes + done) % windowSize);
        uint32_t piece = count - done;
        if (piece > room) piece = room;
        if (piece > largestTransfer) piece = largestTransfer;
        Registers registers{};
        registers.ax = makeWord(function, 0);
        registers.bx = static_cast<uint16_t>(file);
        registers.cx = static_cast<uint16_t>(piece);
        registers.dx = nearOffset(bytes + done);
        if (!callDos(registers)) return done == 0 ? -1 : static_cast<int32_t>(done);
        done += registers.ax;
        if (registers.ax < piece) break;
    }
    return static_cast<int32_t>(done);
}

bool exists(const char* name) {
    const DosName dosName(name);
    Registers registers = nameCall(attributesFunction, 0, dosName);
    return callDos(registers);
}

bool canonical(const char* name, char* result) {
    const DosName dosName(name);
    static char target[nameLength * 2];
    char* into = fitsWindow(target, nameLength) ? target : target + nameLength;
    Registers registers{};
    registers.ax = makeWord(truenameFunction, 0);
    registers.si = dosName.offset();
    registers.di = nearOffset(into);
    if (!callDos(registers)) return false;
    memcpy(result, into, nameLength);
    return true;
}

}  // namespace

FileHandle openFile(const char* name) { return openWith(openFunction, readOnlyAccess, name); }
FileHandle createFile(const char* name) { return openWith(createFunction, 0, name); }
FileHandle openFileForWriting(const char* name) { return openWith(openFunction, writeOnlyAccess, name); }

int32_t readFile(FileHandle file, void* buffer, uint32_t count) {
    return transfer(readFunction, file, static_cast<uint8_t*>(buffer), count);
}

int32_t writeFile(FileHandle file, const void* buffer, uint32_t count) {
    // Never a zero-length write: that would cut the file.
    return transfer(writeFunction, file, static_cast<uint8_t*>(const_cast<void*>(buffer)), count);
}

bool seekFile(FileHandle file, uint32_t offset) {
    Registers registers{};
    registers.ax = makeWord(seekFunction, 0);
    registers.bx = static_cast<uint16_t>(file);
    registers.cx = static_cast<uint16_t>(offset >> 16);
    registers.dx = static_cast<uint16_t>(offset);
    if (!callDos(registers)) return false;
    return ((static_cast<uint32_t>(registers.dx) << 16) | registers.ax) == offset;
}

bool closeFile(FileHandle file) {
    Registers registers{};
    registers.ax = makeWord(closeFunction, 0);
    registers.bx = static_cast<uint16_t>(file);
    return callDos(registers);
}

bool removeFile(const char* name) {
    const DosName dosName(name);
    Registers registers = nameCall(deleteFunction, 0, dosName);
    return callDos(registers);
}

bool renameFile(const char* from, const char* to) {
    const DosName fromName(from);
    const DosName toName(to);
    Registers registers = nameCall(renameFunction, 0, fromName);
    registers.di = toName.offset();
    return callDos(registers);
}

bool sameFile(const char* first, const char* second) {
    if (!exists(first) || !exists(second)) return false;
    char firstCanonical[nameLength];
    char secondCanonical[nameLength];
    if (!canonical(first, firstCanonical) || !canonical(second, secondCanonical)) return false;
    return strcmp(firstCanonical, secondCanonical) == 0;  // DOS gives them in upper case
}

bool namesKeepLetterCase() { return false; }

bool isStandardStream(const char*) { return false; }

}  // namespace platform
