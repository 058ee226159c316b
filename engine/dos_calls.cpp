#include "engine/dos_calls.h"

#include "platform/transient.h"

namespace {

constexpr uint8_t dosInterrupt = 0x21;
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

// DS and ES are our own data unless a call says otherwise: DOS reads names
// and buffers through them.
platform::Registers dosRegisters(uint8_t function, uint8_t subfunction = 0) {
    platform::Registers registers = {};
    registers.ax = platform::makeWord(function, subfunction);
    registers.ds = registers.es = platform::dataSegment();
    return registers;
}

bool callDos(platform::Registers& registers) {
    platform::callInterrupt(dosInterrupt, registers);
    return (registers.flags & platform::carryFlag) == 0;
}

bool openOrCreate(platform::Registers registers, const char* name, DosHandle& handle) {
    registers.dx = platform::nearOffset(name);
    if (!callDos(registers)) return false;
    handle = registers.ax;
    return true;
}

int32_t transfer(uint8_t function, DosHandle handle, platform::FarPointer buffer, uint16_t count) {
    platform::Registers registers = dosRegisters(function);
    registers.bx = handle;
    registers.cx = count;
    registers.ds = buffer.segment;
    registers.dx = buffer.offset;
    if (!callDos(registers)) return -1;
    return registers.ax;
}

bool seek(DosHandle handle, uint8_t origin, uint32_t offset, uint32_t& position) {
    platform::Registers registers = dosRegisters(seekFunction, origin);
    registers.bx = handle;
    registers.cx = static_cast<uint16_t>(offset >> 16);
    registers.dx = static_cast<uint16_t>(offset);
    if (!callDos(registers)) return false;
    position = (static_cast<uint32_t>(registers.dx) << 16) | registers.ax;
    return true;
}

TRANSIENT_CODE void strategyMode(uint8_t subfunction, uint16_t value) {
    platform::Registers registers = dosRegisters(strategyFunction, subfunction);
    registers.bx = value;
    callDos(registers);
}

}  // namespace

platform::FarPointer farAddress(const void* pointer) { return {platform::nearOffset(pointer), platform::dataSegment()}; }

bool dosOpenForReading(const char* name, DosHandle& handle) {
    return openOrCreate(dosRegisters(openFunction, readOnlyAccess), name, handle);
}

bool dosCreate(const char* name, DosHandle& handle) {
    platform::Registers registers = dosRegisters(createFunction);
    registers.cx = normalAttributes;
    return openOrCreate(registers, name, handle);
}

int32_t dosRead(DosHandle handle, platform::FarPointer target, uint16_t count) {
    return transfer(readFunction, handle, target, count);
}

int32_t dosWrite(DosHandle handle, platform::FarPointer source, uint16_t count) {
    // A write of 0 bytes would cut the file at the current position.
    if (count == 0) return 0;
    return transfer(writeFunction, handle, source, count);
}

bool dosSeek(DosHandle handle, uint32_t offset) {
    uint32_t position = 0;
    return seek(handle, seekFromStart, offset, position) && position == offset;
}

bool dosFileLength(DosHandle handle, uint32_t& length) { return seek(handle, seekFromEnd, 0, length); }

bool dosClose(DosHandle handle) {
    platform::Registers registers = dosRegisters(closeFunction);
    registers.bx = handle;
    return callDos(registers);
}

TRANSIENT_CODE uint16_t dosAllocateLow(uint16_t paragraphs) {
    // DOS before 5 knows no 58h subfunctions 2 and 3 and refuses them; the
    // strategy (0 and 1) exists since DOS 3.
    platform::Registers strategy = dosRegisters(strategyFunction, getStrategy);
    bool strategyKnown = callDos(strategy);
    platform::Registers link = dosRegisters(strategyFunction, getUpperLink);
    bool linkKnown = callDos(link);
    strategyMode(setStrategy, firstFitLow);
    if (linkKnown) strategyMode(setUpperLink, upperMemoryUnlinked);

    platform::Registers registers = dosRegisters(allocateFunction);
    registers.bx = paragraphs;
    uint16_t segment = callDos(registers) ? registers.ax : 0;

    // The link first: with upper memory unlinked, DOS refuses a strategy that
    // asks for it.
    if (linkKnown) strategyMode(setUpperLink, platform::lowByte(link.ax));
    if (strategyKnown) strategyMode(setStrategy, strategy.ax);
    return segment;
}

TRANSIENT_CODE bool dosResize(uint16_t segment, uint16_t paragraphs) {
    platform::Registers registers = dosRegisters(resizeFunction);
    registers.es = segment;
    registers.bx = paragraphs;
    return callDos(registers);
}

TRANSIENT_CODE bool dosFree(uint16_t segment) {
    platform::Registers registers = dosRegisters(freeFunction);
    registers.es = segment;
    return callDos(registers);
}

TRANSIENT_CODE bool dosUpperMemoryLinked(bool& known) {
    platform::Registers registers = dosRegisters(strategyFunction, getUpperLink);
    known = callDos(registers);
    return known && platform::lowByte(registers.ax) != 0;
}

TRANSIENT_CODE bool dosLinkUpperMemory(bool linked) {
    platform::Registers registers = dosRegisters(strategyFunction, setUpperLink);
    registers.bx = linked ? 1 : 0;
    return callDos(registers);
}

TRANSIENT_CODE uint16_t dosFirstMemoryBlock() {
    platform::Registers registers = dosRegisters(listOfListsFunction);
    platform::callInterrupt(dosInterrupt, registers);
    return platform::readFarWord(registers.es, static_cast<uint16_t>(registers.bx - 2));
}

TRANSIENT_CODE platform::FarPointer dosInDosAddress() {
    platform::Registers registers = dosRegisters(inDosAddressFunction);
    platform::callInterrupt(dosInterrupt, registers);
    return {registers.bx, registers.es};
}

TRANSIENT_CODE void dosKeepResident(uint16_t paragraphs, uint8_t exitCode) {
    platform::Registers registers = dosRegisters(keepFunction, exitCode);
    registers.dx = paragraphs;
    platform::callInterrupt(dosInterrupt, registers);
}
