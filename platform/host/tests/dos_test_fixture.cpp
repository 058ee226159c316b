/*
 * Runs INT 21h calls for the tests through one scratch segment, with names at offset 0 and file
 * data at a fixed offset behind them. The handle helpers put their bytes there, go through dosCall
 * and check the carry flag with non-fatal expectations, so a test carries on after a failed call.
 * Each call reuses the same buffers, which is why reads hand back a copy.
 */
#include "platform/host/tests/dos_test_fixture.h"

namespace dostest {

namespace {
// Leaves room for a name of 511 characters and its zero.
constexpr uint16_t dataOffset = 0x0200;  // behind the names at offset 0
}  // namespace

void DosTest::SetUp() {
    // The handlers are globals: one left set could still refer to the locals of a finished test.
    stubs::clearHandlers();
    dos = std::make_unique<host::SimulatedDos>(pc);
}

void DosTest::TearDown() {
    dos.reset();
    stubs::clearHandlers();
}

Registers DosTest::dosCall(uint16_t ax, Registers registers) {
    registers.ax = ax;
    platform::callInterrupt(0x21, registers);
    return registers;
}

void DosTest::putText(uint16_t offset, const std::string& text) {
    // Runs one step past the text to write the zero, so "hi" takes three bytes.
    for (size_t index = 0; index <= text.size(); ++index) {
        pc.writeByte(testSegment, static_cast<uint16_t>(offset + index), index < text.size() ? static_cast<uint8_t>(text[index]) : 0);
    }
}

std::string DosTest::bytesAt(uint16_t offset, uint16_t count) const {
    std::string bytes;
    for (uint16_t index = 0; index < count; ++index) {
        bytes += static_cast<char>(pc.readByte(testSegment, static_cast<uint16_t>(offset + index)));
    }
    return bytes;
}

Registers DosTest::nameCall(uint16_t ax, const std::string& name, Registers registers) {
    putText(0, name);
    registers.ds = testSegment;
    registers.dx = 0;
    return dosCall(ax, registers);
}

uint16_t DosTest::openHandle(const std::string& name, uint8_t mode) {
    const Registers r = nameCall(static_cast<uint16_t>(0x3D00 | mode), name);
    EXPECT_FALSE(carry(r)) << "open " << name << ": error " << r.ax;
    return r.ax;
}

uint16_t DosTest::createHandle(const std::string& name) {
    const Registers r = nameCall(0x3C00, name);
    EXPECT_FALSE(carry(r)) << "create " << name << ": error " << r.ax;
    return r.ax;
}

void DosTest::writeHandle(uint16_t handle, const std::string& bytes) {
    putText(dataOffset, bytes);
    Registers r{};
    r.bx = handle;
    // Leaves out the zero that putText adds.
    r.cx = static_cast<uint16_t>(bytes.size());
    r.ds = testSegment;
    r.dx = dataOffset;
    r = dosCall(0x4000, r);
    EXPECT_FALSE(carry(r));
    EXPECT_EQ(r.ax, bytes.size());
}

std::string DosTest::readHandle(uint16_t handle, uint16_t count) {
    Registers r{};
    r.bx = handle;
    r.cx = count;
    r.ds = testSegment;
    r.dx = dataOffset;
    r = dosCall(0x3F00, r);
    EXPECT_FALSE(carry(r));
    // AX is the count really read: with three bytes left of a line, a request for 10 gives three.
    return bytesAt(dataOffset, r.ax);
}

void DosTest::closeHandle(uint16_t handle) {
    Registers r{};
    r.bx = handle;
    EXPECT_FALSE(carry(dosCall(0x3E00, r)));
}

platform::FarPointer hookVector(uint8_t number, std::function<void(Registers&)> code) {
    host::SimulatedPc& pc = host::SimulatedPc::instance();
    const platform::FarPointer previous = pc.vector(number);
    // The old vector is captured before the new one is set, so the latest hook runs first and the
    // older handler gets the registers as the hook's code left them.
    pc.setVector(number, pc.addNativeHandler([code, previous](Registers& registers) {
        code(registers);
        host::SimulatedPc::instance().callVector(previous, registers);
    }));
    return previous;
}

}  // namespace dostest
