// The file side of the simulated DOS: drive C: is a host folder, reached
// by DOS names in any case; files are opened through a system file table
// that the handle tables in the PSPs index, as in DOS, so that a child
// inherits its parent's open files and a program's own are closed when it
// ends.
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/host/dos_names.h"
#include "platform/host/dos_replies.h"
#include "platform/host/simulated_dos.h"

namespace host {

namespace fs = std::filesystem;

namespace {

using platform::highByte;
using platform::lowByte;
using platform::makeWord;

// touchDisk puts these values into the registers of its INT 13h call. The buffer it names lies in
// DOS's own data segment, so a transfer does not land in the program's memory.
constexpr uint8_t diskInterrupt = 0x13;
constexpr uint16_t diskBufferOffset = 0x0400;  // in dosDataSegment
constexpr uint8_t hardDisk = 0x80;
constexpr uint8_t readSectors = 0x02;
constexpr uint8_t writeSectors = 0x03;
// readFarString gives up after this many bytes, so a name with no zero byte behind it cannot run
// on through the segment.
constexpr uint16_t nameLimit = 128;
// Marks a free slot in a handle table. Slots are single bytes holding an index into fileTable_, so
// that index has to stay below this value.
constexpr uint8_t unusedHandle = 0xFF;
// In the PSP, the word at 32h is the number of handle slots and the far pointer at 34h (offset,
// then segment) says where they are. The code follows the pointer and does not assume the table
// lies inside the PSP.
constexpr uint16_t handleTableSizeOffset = 0x32;
constexpr uint16_t handleTablePointerOffset = 0x34;
// An open mode of 82h splits into access 2 (read and write) and the no-inherit bit. The bits
// between the two masks are ignored.
constexpr uint8_t accessMask = 0x07;
constexpr uint8_t noInheritBit = 0x80;
constexpr uint8_t readAccess = 0;
constexpr uint8_t writeAccess = 1;
constexpr uint8_t readWriteAccess = 2;
constexpr uint16_t directoryAttribute = 0x10;
constexpr uint16_t volumeAttribute = 0x08;
constexpr uint16_t archiveAttribute = 0x20;
constexpr uint16_t consoleDeviceInformation = 0x80D3;  // device, console input and output
constexpr uint16_t nullDeviceInformation = 0x8084;     // device, null
constexpr uint16_t fileOnDriveC = 0x0002;
constexpr uint16_t currentDirectorySuccess = 0x0100;
constexpr uint8_t defaultDrive = 0;
constexpr uint8_t driveC = 3;
// Find-first state in the reserved first 21 bytes of the DTA.
constexpr uint16_t dtaDrive = 0x00;
// The pattern takes 11 bytes, 01h to 0Bh, so the search attribute follows at 0Ch. The words at 0Dh
// and 0Fh end at 10h, still inside the reserved 21 bytes (00h to 14h).
constexpr uint16_t dtaPattern = 0x01;
constexpr uint16_t dtaSearchAttribute = 0x0C;
constexpr uint16_t dtaNextEntry = 0x0D;
constexpr uint16_t dtaFolder = 0x0F;
constexpr uint16_t dtaAttribute = 0x15;
constexpr uint16_t dtaTime = 0x16;
constexpr uint16_t dtaDate = 0x18;
constexpr uint16_t dtaSize = 0x1A;
constexpr uint16_t dtaName = 0x1E;
constexpr size_t fcbNameLength = 11;
constexpr int dosEpochYear = 1980;

// The host entry of folder that stands for a DOS name: the first, by host
// order, whose name in upper case is that name.
std::string hostEntry(const std::string& folder, const std::string& normal) {
    std::vector<std::string> matches;
    // Passing an error code makes a folder that cannot be opened look empty instead of throwing,
    // so the result is then "no such entry".
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (dosnames::upperCase(name) == normal) matches.push_back(name);
    }
    if (matches.empty()) return "";
    // A host folder can hold both "Readme.txt" and "README.TXT". The directory iterator promises
    // no order, so sorting makes the choice repeatable: capitals sort first and "README.TXT" wins.
    std::sort(matches.begin(), matches.end());
    return matches.front();
}

// The entries of a host folder that DOS can see (a valid 8.3 name in any
// case), in name order.
std::vector<std::string> visibleEntries(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        std::string normal;
        // A name that normalName changes in more than its case is left out. hostEntry compares
        // whole names, so a program given the changed name could not open the file with it.
        if (dosnames::normalName(name, normal) && normal == dosnames::upperCase(name)) names.push_back(name);
    }
    // findMatch keeps a position in this list between calls, so the same folder contents must come
    // out in the same order every time.
    std::sort(names.begin(), names.end());
    return names;
}

// Packs the years since 1980 into bits 9-15, the month into bits 5-8 and the day into bits 0-4.
// tm_mon counts from 0 and DOS from 1: tm_year 95, tm_mon 2 and tm_mday 2 give 15<<9 | 3<<5 | 2 =
// 1E62h.
uint16_t dosDate(const struct tm& t) {
    return static_cast<uint16_t>(((t.tm_year + 1900 - dosEpochYear) << 9) | ((t.tm_mon + 1) << 5) | t.tm_mday);
}

// Five bits are left for the seconds, so they are stored halved and odd seconds are lost: 13:45:30
// becomes 13<<11 | 45<<5 | 15 = 6DAFh.
uint16_t dosTime(const struct tm& t) {
    return static_cast<uint16_t>((t.tm_hour << 11) | (t.tm_min << 5) | (t.tm_sec / 2));
}

}  // namespace

// ---- Names.

std::string SimulatedDos::readFarString(uint16_t segment, uint16_t offset) const {
    std::string text;
    for (uint16_t index = 0; index < nameLimit; ++index) {
        // The cast makes the offset wrap at 64K and stay in the same segment, as a DOS program's
        // own addressing does.
        const uint8_t byte = pc_.readByte(segment, static_cast<uint16_t>(offset + index));
        if (byte == 0) break;
        text += static_cast<char>(byte);
    }
    return text;
}

// Walks the path one folder at a time, matching each name without regard to case. A missing folder
// on the way is an error, but a missing last name is not: exists stays false and hostPath says
// where the file would go, which creating and renaming rely on.
SimulatedDos::Resolved SimulatedDos::resolve(const std::string& dosName) const {
    Resolved result;
    std::vector<std::string> names;
    result.error = dosnames::splitPath(dosName, currentFolder_, names);
    if (result.error != DosError::None) return result;
    std::string folder = sandbox_;
    // Stops before the last name, which may be a file, a device or something not there yet.
    // Writing the test as index + 1 keeps it right for an empty list, where size() - 1 would wrap
    // around.
    for (size_t index = 0; index + 1 < names.size(); ++index) {
        const std::string entry = hostEntry(folder, names[index]);
        if (entry.empty() || !fs::is_directory(folder + "/" + entry)) {
            result.error = DosError::PathNotFound;
            return result;
        }
        folder += "/" + entry;
    }
    result.dosPath = dosnames::joinPath(names);
    // No names left means the root of C:, which is the sandbox folder itself and has no entry to
    // look up.
    if (names.empty()) {
        result.hostPath = sandbox_;
        result.exists = result.directory = true;
        return result;
    }
    // Devices are recognised after the folder walk, so a device name behind a missing folder still
    // gives PathNotFound. They come before the host lookup, so a host file of the same name is not
    // opened in the device's place.
    const dosnames::DeviceName device = dosnames::deviceName(names.back());
    if (device != dosnames::DeviceName::None) {
        result.device = device == dosnames::DeviceName::Console ? Device::Console : Device::Null;
        // The folder and the extension are dropped, which gives the same form of path that
        // resetFiles stores for the standard devices. hostPath stays empty for a device.
        result.dosPath = "C:/" + names.back().substr(0, names.back().find('.'));
        result.exists = true;
        return result;
    }
    const std::string entry = hostEntry(folder, names.back());
    // An existing entry keeps the spelling the host has for it; a new one gets the DOS spelling.
    result.hostPath = folder + "/" + (entry.empty() ? names.back() : entry);
    result.exists = !entry.empty();
    result.directory = result.exists && fs::is_directory(result.hostPath);
    return result;
}

SimulatedDos::Resolved SimulatedDos::resolveFar(uint16_t segment, uint16_t offset) const {
    return resolve(readFarString(segment, offset));
}

// The block device driver reads or writes a sector for every call that
// touches the disk, so a hook of INT 13h sees DOS at work.
void SimulatedDos::touchDisk(bool write) {
    // Without this switch on, file calls issue no INT 13h at all.
    if (!diskAccess_) return;
    Registers disk{};
    // AH is the function and AL the sector count, so AX is 0201h for a read and 0301h for a write.
    // CX = 1 is cylinder 0, sector 1. The registers are a local copy, so the caller's stay as they
    // were, and the outcome of the transfer is not looked at.
    disk.ax = makeWord(write ? writeSectors : readSectors, 1);
    disk.cx = 0x0001;
    disk.dx = hardDisk;
    disk.es = dosDataSegment;
    disk.bx = diskBufferOffset;
    pc_.callInterrupt(diskInterrupt, disk);
}

// ---- The system file table and the handle tables.

void SimulatedDos::resetFiles() {
    // The host descriptors have to be closed before assign overwrites the entries, or their
    // numbers would be lost and the files would stay open.
    for (OpenFile& file : fileTable_) {
        if (file.descriptor >= 0) ::close(file.descriptor);
    }
    // The counts set below presume a process whose handles 0-2 hold entry 0, handle 3 entry 1 and
    // handle 4 entry 2. The handle tables themselves are not written here.
    fileTable_.assign(fileTableSize, OpenFile{});
    // Handles 0-2 share the console entry; 3 is AUX and 4 PRN.
    fileTable_[0].references = 3;
    fileTable_[0].device = Device::Console;
    fileTable_[0].access = readWriteAccess;
    fileTable_[0].dosPath = "C:/CON";
    fileTable_[1].references = 1;
    fileTable_[1].device = Device::Null;
    fileTable_[1].access = readWriteAccess;
    fileTable_[1].dosPath = "C:/AUX";
    fileTable_[2].references = 1;
    fileTable_[2].device = Device::Null;
    fileTable_[2].access = readWriteAccess;
    fileTable_[2].dosPath = "C:/PRN";
    consoleLine_.clear();
}

// Leads from a handle of the running process through its handle table to an index in fileTable_.
// The result is -1 for a handle beyond the table, a free slot or an entry nobody holds, and
// callers turn that into InvalidHandle.
int SimulatedDos::handleEntry(uint16_t handle) const {
    const uint16_t size = pc_.readWord(currentPsp_, handleTableSizeOffset);
    if (handle >= size) return -1;
    const uint16_t offset = pc_.readWord(currentPsp_, handleTablePointerOffset);
    const uint16_t segment = pc_.readWord(currentPsp_, handleTablePointerOffset + 2);
    const uint8_t entry = pc_.readByte(segment, static_cast<uint16_t>(offset + handle));
    // The slots lie in simulated memory where the program can write what it likes, so the byte is
    // checked before it is used as an index.
    if (entry == unusedHandle || entry >= fileTable_.size() || fileTable_[entry].references == 0) return -1;
    return entry;
}

// A reference count of 0 is what marks an entry as free, so openEntry must set the count when it
// takes one.
int SimulatedDos::freeFileEntry() const {
    for (size_t index = 0; index < fileTable_.size(); ++index) {
        if (fileTable_[index].references == 0) return static_cast<int>(index);
    }
    return -1;
}

// Returns the lowest free handle. DOS programs count on that, for example when they close handle 1
// and expect the next open or duplicate to take its place.
int SimulatedDos::freeHandleSlot(uint16_t psp) const {
    const uint16_t size = pc_.readWord(psp, handleTableSizeOffset);
    const uint16_t offset = pc_.readWord(psp, handleTablePointerOffset);
    const uint16_t segment = pc_.readWord(psp, handleTablePointerOffset + 2);
    for (uint16_t handle = 0; handle < size; ++handle) {
        if (pc_.readByte(segment, static_cast<uint16_t>(offset + handle)) == unusedHandle) return handle;
    }
    return -1;
}

namespace {

// The handle table of a process (PSP:34h points at it, normally PSP:18h).
struct HandleTable {
    // Size and table address are read once, here, while get and set go to simulated memory at each
    // call. An object made before the PSP's pointer changes would keep using the old table.
    HandleTable(SimulatedPc& pc, uint16_t psp)
        : pc_(pc),
          size_(pc.readWord(psp, handleTableSizeOffset)),
          offset_(pc.readWord(psp, handleTablePointerOffset)),
          segment_(pc.readWord(psp, handleTablePointerOffset + 2)) {}
    uint16_t size() const { return size_; }
    // Neither get nor set checks the handle against size(); the caller has to.
    uint8_t get(uint16_t handle) const { return pc_.readByte(segment_, static_cast<uint16_t>(offset_ + handle)); }
    void set(uint16_t handle, uint8_t entry) { pc_.writeByte(segment_, static_cast<uint16_t>(offset_ + handle), entry); }

    SimulatedPc& pc_;
    uint16_t size_, offset_, segment_;
};

}  // namespace

// Finds a free slot and a free entry before it touches the host file, so running out of handles
// neither truncates a file nor leaves a descriptor open. The handle is set on success and
// otherwise left alone.
DosError SimulatedDos::openEntry(const Resolved& name, uint8_t access, bool inheritable, bool create, uint16_t& handle) {
    const int slot = freeHandleSlot(currentPsp_);
    const int index = freeFileEntry();
    if (slot < 0 || index < 0) return DosError::TooManyOpenFiles;
    OpenFile file;
    file.device = name.device;
    file.access = access;
    file.inheritable = inheritable;
    file.dosPath = name.dosPath;
    if (name.device == Device::None) {
        if (name.directory) return DosError::AccessDenied;
        if (!create && !name.exists) return DosError::FileNotFound;
        // Creating empties an existing file and opens it for reading and writing, whatever access
        // was passed; the other modes open the file as it is.
        const int flags = create ? O_RDWR | O_CREAT | O_TRUNC
                          : access == readAccess ? O_RDONLY
                          : access == writeAccess ? O_WRONLY
                                                  : O_RDWR;
        file.descriptor = ::open(name.hostPath.c_str(), flags, 0644);
        // The host's reason is not passed on: whatever stopped the open reaches the program as
        // AccessDenied.
        if (file.descriptor < 0) return DosError::AccessDenied;
    }
    file.references = 1;
    // The entry is stored after the last step that can fail, so a refused open leaves both the
    // table entry and the handle slot free.
    fileTable_[index] = file;
    HandleTable(pc_, currentPsp_).set(static_cast<uint16_t>(slot), static_cast<uint8_t>(index));
    handle = static_cast<uint16_t>(slot);
    return DosError::None;
}

// Gives up one reference. Duplicates and inherited handles share an entry, so with two handles on
// a file the first close takes the count from 2 to 1 and the second closes the host file. The
// caller must know the count is above 0 and must clear the handle slot itself.
void SimulatedDos::releaseEntry(int index) {
    OpenFile& file = fileTable_[index];
    if (--file.references > 0) return;
    if (file.descriptor >= 0) ::close(file.descriptor);
    file = OpenFile{};
}

// Takes the PSP as an argument, so it need not be the running process. Slots are cleared as they
// are visited, so a second call for the same PSP finds nothing more to release.
void SimulatedDos::closeProcessHandles(uint16_t psp) {
    HandleTable table(pc_, psp);
    for (uint16_t handle = 0; handle < table.size(); ++handle) {
        const uint8_t entry = table.get(handle);
        if (entry == unusedHandle) continue;
        table.set(handle, unusedHandle);
        // A slot may hold a number the program wrote there itself. It is cleared above in any
        // case, but a reference is dropped only for an entry in use.
        if (entry < fileTable_.size() && fileTable_[entry].references > 0) releaseEntry(entry);
    }
}

// Copies handles under the same numbers, up to the size of the smaller table. Parent and child
// then share the entry and with it the file position: what the child reads, the parent has read
// too. The child's slots are overwritten without being released, so they should be free
// beforehand.
void SimulatedDos::inheritHandles(uint16_t parent, uint16_t child) {
    HandleTable from(pc_, parent);
    HandleTable to(pc_, child);
    for (uint16_t handle = 0; handle < from.size() && handle < to.size(); ++handle) {
        const uint8_t entry = from.get(handle);
        if (entry == unusedHandle || entry >= fileTable_.size() || fileTable_[entry].references == 0) continue;
        if (!fileTable_[entry].inheritable) continue;
        to.set(handle, entry);
        ++fileTable_[entry].references;
    }
}

// Counts file table entries, not handles: a file held by three handles counts once, and devices do
// not count.
int SimulatedDos::openFileCount() const {
    return static_cast<int>(std::count_if(fileTable_.begin(), fileTable_.end(), [](const OpenFile& file) {
        return file.references > 0 && file.device == Device::None;
    }));
}

// ---- Handle calls.

void SimulatedDos::createFile(Registers& r) {
    // Floppy names branch off first, because resolve maps names into the host folder for C:.
    if (onFloppy(r.ds, r.dx)) return floppyCall(r, true);
    const Resolved name = resolveFar(r.ds, r.dx);
    if (name.error != DosError::None) return fail(r, name.error);
    // This call makes neither folders nor volume labels. The other attribute bits in CX are
    // accepted and dropped.
    if ((r.cx & (directoryAttribute | volumeAttribute)) != 0) return fail(r, DosError::AccessDenied);
    touchDisk(true);
    uint16_t handle = 0;
    const DosError error = openEntry(name, readWriteAccess, true, true, handle);
    if (error != DosError::None) return fail(r, error);
    r.ax = handle;
    succeed(r);
}

void SimulatedDos::openFile(Registers& r) {
    const uint8_t mode = lowByte(r.ax);
    const uint8_t access = mode & accessMask;
    // Access codes 3 to 7 are refused before the name is even read, so a bad code wins over a bad
    // path.
    if (access > readWriteAccess) return fail(r, DosError::InvalidAccessCode);
    if (onFloppy(r.ds, r.dx)) return floppyCall(r, access != 0);
    const Resolved name = resolveFar(r.ds, r.dx);
    if (name.error != DosError::None) return fail(r, name.error);
    touchDisk(false);
    uint16_t handle = 0;
    const DosError error = openEntry(name, access, (mode & noInheritBit) == 0, false, handle);
    if (error != DosError::None) return fail(r, error);
    r.ax = handle;
    succeed(r);
}

void SimulatedDos::closeHandle(Registers& r) {
    const int index = handleEntry(r.bx);
    if (index < 0) return fail(r, DosError::InvalidHandle);
    // The index was fetched first because, once the slot is cleared, nothing leads from this
    // handle to its entry.
    HandleTable(pc_, currentPsp_).set(r.bx, unusedHandle);
    releaseEntry(index);
    succeed(r);
}

void SimulatedDos::readHandle(Registers& r) {
    const int index = handleEntry(r.bx);
    if (index < 0) return fail(r, DosError::InvalidHandle);
    OpenFile& file = fileTable_[index];
    if (file.access == writeAccess) return fail(r, DosError::AccessDenied);
    if (file.device == Device::Console) {
        r.ax = static_cast<uint16_t>(readConsoleDevice(r.ds, r.dx, r.cx));
        return succeed(r);
    }
    if (file.device == Device::Null) {
        // Zero bytes with success is how DOS reports the end of a file, so the null device looks
        // like an empty one.
        r.ax = 0;
        return succeed(r);
    }
    touchDisk(false);
    std::vector<uint8_t> bytes(r.cx);
    // pread takes the position from the file table and leaves the host descriptor's own offset
    // unused, so handles sharing an entry share one position. At or past the end it returns 0,
    // which goes back as success with AX = 0.
    const ssize_t got = r.cx == 0 ? 0 : ::pread(file.descriptor, bytes.data(), r.cx, file.position);
    if (got < 0) return fail(r, DosError::AccessDenied);
    for (ssize_t index = 0; index < got; ++index) {
        pc_.writeByte(r.ds, static_cast<uint16_t>(r.dx + index), bytes[index]);
    }
    file.position += static_cast<uint32_t>(got);
    r.ax = static_cast<uint16_t>(got);
    succeed(r);
}

void SimulatedDos::writeHandle(Registers& r) {
    const int index = handleEntry(r.bx);
    if (index < 0) return fail(r, DosError::InvalidHandle);
    OpenFile& file = fileTable_[index];
    if (file.access == readAccess) return fail(r, DosError::AccessDenied);
    if (file.device != Device::None) {
        if (file.device == Device::Console) {
            for (uint16_t at = 0; at < r.cx; ++at) writeConsoleByte(pc_.readByte(r.ds, static_cast<uint16_t>(r.dx + at)));
        }
        // The null device reports the full count as written though the bytes go nowhere.
        r.ax = r.cx;
        return succeed(r);
    }
    touchDisk(true);
    // This case needs its own branch, since writing no bytes through pwrite would leave the length
    // alone. If the position is past the end, the file grows and the host fills the gap with
    // zeros.
    if (r.cx == 0) {
        // A zero-length write sets the file's length to the position.
        if (::ftruncate(file.descriptor, file.position) != 0) return fail(r, DosError::AccessDenied);
        r.ax = 0;
        return succeed(r);
    }
    std::vector<uint8_t> bytes(r.cx);
    for (uint16_t at = 0; at < r.cx; ++at) bytes[at] = pc_.readByte(r.ds, static_cast<uint16_t>(r.dx + at));
    const ssize_t put = ::pwrite(file.descriptor, bytes.data(), bytes.size(), file.position);
    if (put < 0) return fail(r, DosError::AccessDenied);
    // The host may take fewer bytes than asked. The position moves by what was written, and AX
    // below CX is how the program learns of it.
    file.position += static_cast<uint32_t>(put);
    r.ax = static_cast<uint16_t>(put);
    succeed(r);
}

void SimulatedDos::seekHandle(Registers& r) {
    const int index = handleEntry(r.bx);
    if (index < 0) return fail(r, DosError::InvalidHandle);
    const uint8_t origin = lowByte(r.ax);
    if (origin > 2) return fail(r, DosError::InvalidFunction);
    OpenFile& file = fileTable_[index];
    if (file.device != Device::None) {
        r.ax = r.dx = 0;
        return succeed(r);
    }
    // CX:DX is taken as unsigned, yet negative distances work through the wrap-around: CX = FFFFh,
    // DX = FFFEh stands for -2, and from the end of a 100-byte file the new position is 98.
    const uint32_t distance = (static_cast<uint32_t>(r.cx) << 16) | r.dx;
    uint32_t base = 0;
    if (origin == 1) base = file.position;
    if (origin == 2) {
        struct stat status;
        if (::fstat(file.descriptor, &status) != 0) return fail(r, DosError::AccessDenied);
        base = static_cast<uint32_t>(status.st_size);
    }
    // 32-bit arithmetic as in DOS: a move before the start wraps around
    // and later reads find nothing there.
    file.position = base + distance;
    // The new position goes back in DX:AX, so 12345h is returned as DX = 1, AX = 2345h. It may lie
    // beyond the end of the file; seeking alone does not lengthen it.
    r.dx = static_cast<uint16_t>(file.position >> 16);
    r.ax = static_cast<uint16_t>(file.position);
    succeed(r);
}

void SimulatedDos::deleteFile(Registers& r) {
    const Resolved name = resolveFar(r.ds, r.dx);
    if (name.error != DosError::None) return fail(r, name.error);
    if (name.device != Device::None || name.directory) return fail(r, DosError::AccessDenied);
    if (!name.exists) return fail(r, DosError::FileNotFound);
    touchDisk(true);
    // The host removes just the name. A handle still open on the file goes on working through its
    // descriptor until it is closed.
    if (::unlink(name.hostPath.c_str()) != 0) return fail(r, DosError::AccessDenied);
    succeed(r);
}

void SimulatedDos::renameFile(Registers& r) {
    const Resolved from = resolveFar(r.ds, r.dx);
    if (from.error != DosError::None) return fail(r, from.error);
    const Resolved to = resolveFar(r.es, r.di);
    if (to.error != DosError::None) return fail(r, to.error);
    if (from.device != Device::None || to.device != Device::None) return fail(r, DosError::AccessDenied);
    if (!from.exists) return fail(r, DosError::FileNotFound);
    // The host's rename would silently replace an existing target, so that is refused here. Since
    // names match in any case, a rename that changes nothing but the case is refused too.
    if (to.exists || from.directory) return fail(r, DosError::AccessDenied);
    touchDisk(true);
    std::error_code error;
    fs::rename(from.hostPath, to.hostPath, error);
    if (error) return fail(r, DosError::AccessDenied);
    succeed(r);
}

void SimulatedDos::fileAttributes(Registers& r) {
    const uint8_t sub = lowByte(r.ax);
    if (sub > 1) return fail(r, DosError::InvalidFunction);
    // Reading the attributes reads the drive's directory, as an open does.
    if (onFloppy(r.ds, r.dx)) return floppyCall(r, sub == 1);
    const Resolved name = resolveFar(r.ds, r.dx);
    if (name.error != DosError::None) return fail(r, name.error);
    if (!name.exists) return fail(r, DosError::FileNotFound);
    // A request to set attributes shows up as a disk write even though nothing is stored.
    touchDisk(sub == 1);
    // Setting is accepted and forgotten: the host keeps no DOS attributes.
    if (sub == 0) r.cx = name.device != Device::None ? 0 : name.directory ? directoryAttribute : archiveAttribute;
    succeed(r);
}

void SimulatedDos::deviceInformation(Registers& r) {
    const uint8_t sub = lowByte(r.ax);
    const int index = handleEntry(r.bx);
    if (index < 0) return fail(r, DosError::InvalidHandle);
    const OpenFile& file = fileTable_[index];
    if (sub == 0x00) {
        // Bit 7 tells a device from a file: it is set in 80D3h and 8084h and clear in 0002h. For a
        // file the low bits are the drive counted from A: = 0, so C: is 2 here but 3 in driveC.
        r.dx = file.device == Device::Console ? consoleDeviceInformation
               : file.device == Device::Null  ? nullDeviceInformation
                                              : fileOnDriveC;
    } else if (sub == 0x06 || sub == 0x07) {  // input or output ready
        // Devices and files alike report ready, even a file at its end. AH is kept.
        r.ax = makeWord(highByte(r.ax), 0xFF);
    } else {
        return fail(r, DosError::InvalidFunction);
    }
    succeed(r);
}

void SimulatedDos::duplicateHandle(Registers& r) {
    const int index = handleEntry(r.bx);
    if (index < 0) return fail(r, DosError::InvalidHandle);
    const int slot = freeHandleSlot(currentPsp_);
    if (slot < 0) return fail(r, DosError::TooManyOpenFiles);
    // The new handle gets the same entry, not a second open of the file, so a seek through one
    // handle moves the other as well.
    HandleTable(pc_, currentPsp_).set(static_cast<uint16_t>(slot), static_cast<uint8_t>(index));
    ++fileTable_[index].references;
    r.ax = static_cast<uint16_t>(slot);
    succeed(r);
}

void SimulatedDos::forceDuplicateHandle(Registers& r) {
    const int index = handleEntry(r.bx);
    HandleTable table(pc_, currentPsp_);
    // The target handle in CX has to lie within the table but need not be open.
    if (index < 0 || r.cx >= table.size()) return fail(r, DosError::InvalidHandle);
    // Duplicating a handle onto itself must do nothing: releasing it first could drop the last
    // reference, close the file and leave the slot pointing at an empty entry.
    if (r.cx != r.bx) {
        const int previous = handleEntry(r.cx);
        // What the target handle held is closed first. If both handles already share an entry, its
        // count goes from 2 to 1 and back to 2, so the file stays open.
        if (previous >= 0) releaseEntry(previous);
        table.set(r.cx, static_cast<uint8_t>(index));
        ++fileTable_[index].references;
    }
    succeed(r);
}

// ---- Folders.

void SimulatedDos::changeDirectory(Registers& r) {
    const std::string text = readFarString(r.ds, r.dx);
    const Resolved name = resolve(text);
    if (name.error != DosError::None) return fail(r, name.error);
    if (!name.directory) return fail(r, DosError::PathNotFound);
    touchDisk(false);
    // The result is not checked because resolve has already split the same text against the same
    // folder without an error.
    dosnames::splitPath(text, currentFolder_, currentFolder_);
    succeed(r);
}

void SimulatedDos::getCurrentDirectory(Registers& r) {
    const uint8_t drive = lowByte(r.dx);
    if (drive != defaultDrive && drive != driveC) return fail(r, DosError::InvalidDrive);
    std::string path;
    // The path goes back without drive or leading backslash, as DOS returns it: GAMES and SAVE
    // give "GAMES\SAVE", and the root gives an empty string.
    for (const std::string& name : currentFolder_) path += (path.empty() ? "" : "\\") + name;
    // Running up to and including size() writes the closing zero byte, so even the empty path
    // stores one byte.
    for (size_t index = 0; index <= path.size(); ++index) {
        pc_.writeByte(r.ds, static_cast<uint16_t>(r.si + index), index < path.size() ? static_cast<uint8_t>(path[index]) : 0);
    }
    r.ax = currentDirectorySuccess;
    succeed(r);
}

void SimulatedDos::trueName(Registers& r) {
    const Resolved name = resolveFar(r.ds, r.si);
    if (name.error != DosError::None) return fail(r, name.error);
    // The last name need not exist to get this far, but the folders before it must. The extra
    // round of the loop writes the closing zero.
    for (size_t index = 0; index <= name.dosPath.size(); ++index) {
        pc_.writeByte(r.es, static_cast<uint16_t>(r.di + index),
                      index < name.dosPath.size() ? static_cast<uint8_t>(name.dosPath[index]) : 0);
    }
    succeed(r);
}

// ---- Find first and next, with their state kept in the DTA.

void SimulatedDos::findFirst(Registers& r) {
    std::vector<std::string> names;
    // resolve is not used here because the last name is a pattern to compare with many entries,
    // not one entry to look up.
    const DosError error = dosnames::splitPath(readFarString(r.ds, r.dx), currentFolder_, names, true);
    if (error != DosError::None) return fail(r, error);
    // The root has no entry of its own in any folder, so a search for it finds nothing.
    if (names.empty()) return fail(r, DosError::NoMoreFiles);
    std::string folder = sandbox_;
    for (size_t index = 0; index + 1 < names.size(); ++index) {
        const std::string entry = hostEntry(folder, names[index]);
        if (entry.empty() || !fs::is_directory(folder + "/" + entry)) return fail(r, DosError::PathNotFound);
        folder += "/" + entry;
    }
    touchDisk(false);
    const std::string pattern = dosnames::fcbForm(names.back());
    // A host path would not fit in the reserved bytes of the DTA, so the folder is kept here and
    // the DTA gets its index. A program can thus keep several searches going, each in its own DTA.
    searchFolders_.push_back(folder);
    pc_.writeByte(dta_.segment, static_cast<uint16_t>(dta_.offset + dtaDrive), driveC);
    for (size_t index = 0; index < fcbNameLength; ++index) {
        pc_.writeByte(dta_.segment, static_cast<uint16_t>(dta_.offset + dtaPattern + index), static_cast<uint8_t>(pattern[index]));
    }
    pc_.writeByte(dta_.segment, static_cast<uint16_t>(dta_.offset + dtaSearchAttribute), lowByte(r.cx));
    pc_.writeWord(dta_.segment, static_cast<uint16_t>(dta_.offset + dtaNextEntry), 0);
    pc_.writeWord(dta_.segment, static_cast<uint16_t>(dta_.offset + dtaFolder), static_cast<uint16_t>(searchFolders_.size() - 1));
    // findMatch reads the whole state back from the DTA, so the fields above must be written
    // first. Finding nothing at the first try is FileNotFound, while findNext reports NoMoreFiles.
    if (!findMatch(dta_.segment, dta_.offset)) return fail(r, DosError::FileNotFound);
    succeed(r);
}

// Continues whichever search the current DTA describes; setting another DTA switches to another
// search.
void SimulatedDos::findNext(Registers& r) {
    if (!findMatch(dta_.segment, dta_.offset)) return fail(r, DosError::NoMoreFiles);
    succeed(r);
}

bool SimulatedDos::findMatch(uint16_t segment, uint16_t offset) {
    const uint16_t folderIndex = pc_.readWord(segment, static_cast<uint16_t>(offset + dtaFolder));
    // The DTA is the program's memory and may hold anything if no search was started in it, so the
    // index is checked before use.
    if (folderIndex >= searchFolders_.size()) return false;
    std::string pattern;
    for (size_t index = 0; index < fcbNameLength; ++index) {
        pattern += static_cast<char>(pc_.readByte(segment, static_cast<uint16_t>(offset + dtaPattern + index)));
    }
    const uint8_t attributes = pc_.readByte(segment, static_cast<uint16_t>(offset + dtaSearchAttribute));
    const std::string& folder = searchFolders_[folderIndex];
    // The folder is listed afresh at every call, and the saved number is a position in that sorted
    // list.
    const std::vector<std::string> entries = visibleEntries(folder);
    for (uint16_t next = pc_.readWord(segment, static_cast<uint16_t>(offset + dtaNextEntry)); next < entries.size(); ++next) {
        const std::string normal = dosnames::upperCase(entries[next]);
        const std::string hostName = folder + "/" + entries[next];
        const bool directory = fs::is_directory(hostName);
        if (!dosnames::matchesPattern(dosnames::fcbForm(normal), pattern)) continue;
        // Folders turn up only when the search attribute asks for them, while plain files match
        // whatever attributes were given.
        if (directory && (attributes & directoryAttribute) == 0) continue;
        struct stat status;
        // An entry that cannot be examined, such as one deleted since the listing, is passed over
        // and does not end the search.
        if (::stat(hostName.c_str(), &status) != 0) continue;
        struct tm modified;
        localtime_r(&status.st_mtime, &modified);
        // Saves the position after the match: a hit at 2 stores 3, so findNext does not return the
        // same entry again.
        pc_.writeWord(segment, static_cast<uint16_t>(offset + dtaNextEntry), static_cast<uint16_t>(next + 1));
        pc_.writeByte(segment, static_cast<uint16_t>(offset + dtaAttribute), directory ? directoryAttribute : archiveAttribute);
        pc_.writeWord(segment, static_cast<uint16_t>(offset + dtaTime), dosTime(modified));
        pc_.writeWord(segment, static_cast<uint16_t>(offset + dtaDate), dosDate(modified));
        const uint32_t size = directory ? 0 : static_cast<uint32_t>(status.st_size);
        // The size goes in as two words, the low one first, and is 0 for a folder.
        pc_.writeWord(segment, static_cast<uint16_t>(offset + dtaSize), static_cast<uint16_t>(size));
        pc_.writeWord(segment, static_cast<uint16_t>(offset + dtaSize + 2), static_cast<uint16_t>(size >> 16));
        // The longest 8.3 name takes 8 + 1 + 3 characters and a zero, 13 bytes from 1Eh, so the
        // record ends at 2Ah.
        for (size_t index = 0; index <= normal.size(); ++index) {
            pc_.writeByte(segment, static_cast<uint16_t>(offset + dtaName + index), index < normal.size() ? static_cast<uint8_t>(normal[index]) : 0);
        }
        return true;
    }
    // Leaves the position at the end of the list, so another findNext on an unchanged folder fails
    // straight away.
    pc_.writeWord(segment, static_cast<uint16_t>(offset + dtaNextEntry), static_cast<uint16_t>(entries.size()));
    return false;
}

// ---- The sandbox for tests.

std::string SimulatedDos::hostPath(const std::string& dosName) const {
    // The file need not exist, which writeFile relies on. Devices are refused because they have no
    // host path.
    const Resolved name = resolve(dosName);
    if (name.error != DosError::None || name.device != Device::None) {
        throw std::invalid_argument("no sandbox path for the DOS name " + dosName);
    }
    return name.hostPath;
}

bool SimulatedDos::fileExists(const std::string& dosName) const {
    // A malformed name or a missing folder counts as "not there" and does not throw, unlike in
    // hostPath.
    const Resolved name = resolve(dosName);
    return name.error == DosError::None && name.device == Device::None && name.exists && !name.directory;
}

// Makes the missing folders on the way first, because the later hostPath call throws if one is
// absent. It issues no INT 13h, so a hook does not see the file being put there.
void SimulatedDos::writeFile(const std::string& dosName, const std::string& bytes) {
    std::vector<std::string> names;
    if (dosnames::splitPath(dosName, currentFolder_, names) != DosError::None || names.empty()) {
        throw std::invalid_argument("no sandbox path for the DOS name " + dosName);
    }
    std::string folder = sandbox_;
    for (size_t index = 0; index + 1 < names.size(); ++index) {
        // A folder that is already there in another case is used, not made a second time.
        std::string entry = hostEntry(folder, names[index]);
        if (entry.empty()) {
            entry = names[index];
            fs::create_directory(folder + "/" + entry);
        }
        folder += "/" + entry;
    }
    std::ofstream file(hostPath(dosName), std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // One test covers both a failed open and a failed write, since either leaves the stream in an
    // error state.
    if (!file) throw std::runtime_error("cannot write " + dosName + " in the sandbox");
}

std::string SimulatedDos::readFile(const std::string& dosName) const {
    if (!fileExists(dosName)) throw std::runtime_error("no file " + dosName + " in the sandbox");
    std::ifstream file(hostPath(dosName), std::ios::binary);
    std::ostringstream bytes;
    // For an empty file this sets the fail bit of the string stream, but str() still returns the
    // empty string wanted here.
    bytes << file.rdbuf();
    return bytes.str();
}

// Makes one level: a missing parent folder is an error here, unlike in writeFile. A name that
// already exists is left as it is.
void SimulatedDos::makeDirectory(const std::string& dosName) {
    const Resolved name = resolve(dosName);
    if (name.error != DosError::None || name.device != Device::None) {
        throw std::invalid_argument("cannot make the folder " + dosName);
    }
    if (!name.exists) fs::create_directory(name.hostPath);
}

// Does what changeDirectory does for a program, but without the disk access, and reports a bad
// folder by throwing.
void SimulatedDos::setCurrentDirectory(const std::string& dosName) {
    const Resolved name = resolve(dosName);
    if (name.error != DosError::None || !name.directory) throw std::invalid_argument("no folder " + dosName);
    dosnames::splitPath(dosName, currentFolder_, currentFolder_);
}

std::string SimulatedDos::currentDirectory() const { return dosnames::joinPath(currentFolder_); }

}  // namespace host
