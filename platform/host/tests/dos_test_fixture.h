// A simulated DOS on a freshly reset PC, with a buffer of the test's own
// in simulated memory for names and data, and short ways to call INT 21h.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/host/simulated_dos.h"
#include "platform/host/tests/engine_handler_stubs.h"

namespace dostest {

using host::DosError;
using host::MemoryBlock;
using host::ProgramContext;
using host::ProgramEnd;
using host::ProgramResult;
using platform::Registers;

// Option-ROM space that neither DOS nor the BIOS of the simulation uses.
constexpr uint16_t testSegment = 0xC000;

class DosTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // INT 21h with AX and the rest of the registers as given.
    Registers dosCall(uint16_t ax, Registers registers = {});
    bool carry(const Registers& registers) const { return (registers.flags & platform::carryFlag) != 0; }
    // Text into the test's buffer (zero-terminated), bytes out of it.
    void putText(uint16_t offset, const std::string& text);
    std::string bytesAt(uint16_t offset, uint16_t count) const;
    // The DOS name call: AX with DS:DX at a name put at offset 0.
    Registers nameCall(uint16_t ax, const std::string& name, Registers registers = {});
    // A handle opened or created, or the test fails.
    uint16_t openHandle(const std::string& name, uint8_t mode = 0);
    uint16_t createHandle(const std::string& name);
    void writeHandle(uint16_t handle, const std::string& bytes);
    std::string readHandle(uint16_t handle, uint16_t count);
    void closeHandle(uint16_t handle);

    host::SimulatedPc& pc = host::SimulatedPc::instance();
    std::unique_ptr<host::SimulatedDos> dos;
};

// A hook on an interrupt vector that a test puts in place and that runs
// its code, then chains to the old handler.
platform::FarPointer hookVector(uint8_t number, std::function<void(Registers&)> code);

}  // namespace dostest
