/*
 * Each function here fills the fields it needs in one shared register block, issues INT 21h
 * through callDos, and reads the results back from the same block. A result therefore lasts only
 * until the next call and has to be copied out first. File calls report failure as false or -1,
 * and memory calls as false or segment 0. The 58h calls work as a group: dosAllocateLow reads the
 * strategy and link, changes them, allocates, then puts them back.
 */
#include "engine/dos_calls.h"

#include "platform/transient.h"

namespace {

constexpr uint8_t createFunction = 0x3C;
constexpr uint8_t openFunction = 0x3D;
constexpr uint8_t closeFunction = 0x3E;
constexpr uint8_t readFunction = 0x3F;
constexpr uint8_t writeFunction = 0x40;
constexpr uint8_t seekFunction = 0x42;
constexpr uint8_t allocateFunction = 0x48;
constexpr uint8_t freeFunction = 0x49;
constexpr uint8_t resizeFunction = 0x4A;
constexpr uint8_t strategyFunction = 0x58;
constexpr uint8_t getStrategy = 0x00;
constexpr uint8_t setStrategy = 0x01;
constexpr uint8_t getUpperLink = 0x02;
constexpr uint8_t setUpperLink = 0x03;
constexpr uint16_t firstFitLow = 0x0000;
constexpr uint16_t upperMemoryUnlinked = 0x0000;
constexpr uint8_t listOfListsFunction = 0x52;
constexpr uint8_t inDosAddressFunction = 0x34;
constexpr uint8_t keepFunction = 0x31;

constexpr uint8_t readOnlyAccess = 0x00;
constexpr uint8_t seekFromStart = 0x00;
constexpr uint8_t seekFromEnd = 0x02;
constexpr uint16_t normalAttributes = 0x0000;

platform::DosCallRegisters& dos = platform::dosCallRegisters;

// The function goes in AH and the subfunction in AL; functions that take no subfunction get AL 0.
// True means DOS reported no error, and only then do the callers here take a file result from the
// block.
bool callDos(uint8_t function, uint8_t subfunction = 0) {
    return platform::dosCall(platform::makeWord(function, subfunction));
}

// DS:DX: a name or buffer DOS reads or fills.
void pointTo(platform::FarPointer buffer) {
    dos.dx = buffer.offset;
    dos.ds = buffer.segment;
}

// Leaves CX alone, because dosCreate puts the file attributes there beforehand. On failure the
// caller's handle keeps its old value.
bool openOrCreate(uint8_t function, uint8_t subfunction, const char* name, DosHandle& handle) {
    pointTo(farAddress(name));
    if (!callDos(function, subfunction)) return false;
    handle = dos.ax;
    return true;
}

// 3Fh and 40h, with DS:DX set.
int32_t transfer(uint8_t function, DosHandle handle, uint16_t count) {
    // The result is 32 bits wide so that a full transfer of FFFFh bytes comes back as 65535 and
    // not as -1. A count below the one asked for, as at the end of a file or on a full disk, is no
    // error to DOS, so the caller must compare.
    dos.bx = handle;
    dos.cx = count;
    if (!callDos(function)) return -1;
    return dos.ax;
}

// 42h; the new position is DX:AX in the block.
bool seek(DosHandle handle, uint8_t origin, uint32_t offset) {
    // The offset is split over CX:DX: 00012345h goes out as CX 0001h and DX 2345h.
    dos.bx = handle;
    dos.cx = static_cast<uint16_t>(offset >> 16);
    dos.dx = static_cast<uint16_t>(offset);
    return callDos(seekFunction, origin);
}

// Holds only right after a successful seek, before another call changes DX or AX.
uint32_t seekPosition() { return (static_cast<uint32_t>(dos.dx) << 16) | dos.ax; }

// 58h; BX 0 for the subfunctions that read.
TRANSIENT_CODE bool strategyMode(uint8_t subfunction, uint16_t value = 0) {
    dos.bx = value;
    return callDos(strategyFunction, subfunction);
}

}  // namespace

platform::FarPointer farAddress(const void* pointer) { return {platform::nearOffset(pointer), platform::dataSegment()}; }

bool dosOpenForReading(const char* name, DosHandle& handle) {
    return openOrCreate(openFunction, readOnlyAccess, name, handle);
}

bool dosCreate(const char* name, DosHandle& handle) {
    dos.cx = normalAttributes;
    return openOrCreate(createFunction, 0, name, handle);
}

int32_t dosRead(DosHandle handle, platform::FarPointer target, uint16_t count) {
    pointTo(target);
    return transfer(readFunction, handle, count);
}

int32_t dosWrite(DosHandle handle, platform::FarPointer source, uint16_t count) {
    // A write of 0 bytes would cut the file at the current position.
    if (count == 0) return 0;
    pointTo(source);
    return transfer(writeFunction, handle, count);
}

bool dosSeek(DosHandle handle, uint32_t offset) {
    return seek(handle, seekFromStart, offset) && seekPosition() == offset;
}

// Leaves the file position at the end, so a caller that wants to read next must seek back first.
bool dosFileLength(DosHandle handle, uint32_t& length) {
    if (!seek(handle, seekFromEnd, 0)) return false;
    length = seekPosition();
    return true;
}

bool dosClose(DosHandle handle) {
    dos.bx = handle;
    return callDos(closeFunction);
}

TRANSIENT_CODE uint16_t dosAllocateLow(uint16_t paragraphs) {
    // DOS before 5 knows no 58h subfunctions 2 and 3 and refuses them; the
    // strategy (0 and 1) exists since DOS 3.
    bool strategyKnown = strategyMode(getStrategy);
    // Copied now because the next call overwrites AX; used again only if strategyKnown is true.
    uint16_t strategy = dos.ax;
    bool linkKnown = strategyMode(getUpperLink);
    // The link state comes back in AL alone, so AH is dropped.
    uint8_t link = platform::lowByte(dos.ax);
    strategyMode(setStrategy, firstFitLow);
    if (linkKnown) strategyMode(setUpperLink, upperMemoryUnlinked);

    // Set only here because every strategyMode call above loads BX with its own value.
    dos.bx = paragraphs;
    // Taken before the restoring calls below, which reuse AX.
    uint16_t segment = callDos(allocateFunction) ? dos.ax : 0;

    // The link first: with upper memory unlinked, DOS refuses a strategy that
    // asks for it.
    if (linkKnown) strategyMode(setUpperLink, link);
    if (strategyKnown) strategyMode(setStrategy, strategy);
    return segment;
}

TRANSIENT_CODE bool dosResize(uint16_t segment, uint16_t paragraphs) {
    dos.es = segment;
    dos.bx = paragraphs;
    return callDos(resizeFunction);
}

TRANSIENT_CODE bool dosFree(uint16_t segment) {
    dos.es = segment;
    return callDos(freeFunction);
}

// When the query fails, AX is not looked at and the result is false, so a caller must check known
// to tell unlinked from unsupported.
TRANSIENT_CODE bool dosUpperMemoryLinked(bool& known) {
    known = strategyMode(getUpperLink);
    return known && platform::lowByte(dos.ax) != 0;
}

TRANSIENT_CODE bool dosLinkUpperMemory(bool linked) {
    return strategyMode(setUpperLink, linked ? 1 : 0);
}

TRANSIENT_CODE uint16_t dosFirstMemoryBlock() {
    callDos(listOfListsFunction);
    // DOS returns the list's address in ES:BX, and the word wanted lies two bytes below it.
    return platform::readFarWord(dos.es, static_cast<uint16_t>(dos.bx - 2));
}

TRANSIENT_CODE platform::FarPointer dosInDosAddress() {
    callDos(inDosAddressFunction);
    return {dos.bx, dos.es};
}

TRANSIENT_CODE void dosKeepResident(uint16_t paragraphs, uint8_t exitCode) {
    dos.dx = paragraphs;
    // The exit code travels in AL, the place of a subfunction. Under DOS a successful call ends
    // the program and does not return here.
    callDos(keepFunction, exitCode);
}
