// The configurator on a freshly reset simulated PC, in a scratch folder of
// its own (it opens kvnres.exe and kvnrun.exe in the current directory).
//
// The simulated PC has no DOS yet, so the fixture answers the INT 21h calls
// kvncfg makes itself: 48h (memory block), 62h (PSP, with an environment
// holding COMSPEC) and 4B00h (recorded, not run). Any other DOS call fails
// the test. A hook on INT 16h captures the screen each time the program
// takes a key, i.e. the screen the user saw when pressing it.
#pragma once
#include <stdint.h>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/parameter_block.h"
#include "platform/host/simulated_pc.h"

namespace configtest {

using host::Key;

constexpr uint8_t shippedNormal = 0x70;
constexpr uint8_t shippedInverse = 0x1E;
constexpr int fieldRow = 5;
constexpr char filler = static_cast<char>(0xB0);

// The text screen (page 0) as the user saw it.
struct Screen {
    std::string characters[25];
    std::string attributes[25];
    // Counters when the screen was captured: the difference between two
    // screens tells which output path drew the second one.
    int statusPortReads = 0;
    int videoInterrupts = 0;

    std::string row(int r) const { return characters[r]; }
    std::string text(int r, int column, int length) const { return characters[r].substr(column, length); }
    uint8_t attribute(int r, int column) const { return static_cast<uint8_t>(attributes[r][column]); }
    // One letter per cell: n normal, i inverse, '-' anything else.
    std::string marks(int r, int column, int length, uint8_t normal, uint8_t inverse) const;
    // The question text of row 2 without the blanks around it.
    std::string question() const;
};

Screen captureScreen(host::SimulatedPc& pc);
std::string trimmed(const std::string& text);

// A program the configurator ran (INT 21h 4B00h).
struct ProgramRun {
    std::string program;
    std::string commandTail;  // without the length byte and the CR
    uint8_t videoMode;        // at the moment of the call
    int videoCallsBefore;     // INT 10h calls made in this run before it
};

// 16 bytes of a parameter block.
std::vector<uint8_t> blockBytes(uint8_t videoMethod, uint8_t normal, uint8_t inverse, uint8_t check, uint8_t extended);
std::vector<uint8_t> shippedBlockBytes();
// A file of size bytes that looks like a program (no '$' anywhere) with
// the block at offset.
std::vector<uint8_t> executableWithBlock(size_t size, size_t offset, const std::vector<uint8_t>& block);

class ConfigTest : public ::testing::Test {
protected:
    static constexpr uint16_t pspSegment = 0x0800;
    static constexpr uint16_t environmentSegment = 0x0900;
    static constexpr uint16_t bufferSegment = 0x2000;

    void SetUp() override;
    void TearDown() override;

    // Runs kvncfg with these arguments (argv[0] is "kvncfg"); the keys
    // must be on the script already.
    int run(const std::vector<std::string>& arguments = {});

    // Keys as the user types them.
    void enter() { pc.tapKey(Key::Enter); }
    void escape() { pc.tapKey(Key::Esc); }
    void down(int times = 1);
    void up(int times = 1);
    void type(const std::string& text) { pc.type(text); }
    void enters(int times);

    // Files in the scratch folder.
    void writeFile(const std::string& name, const std::vector<uint8_t>& bytes);
    std::vector<uint8_t> readFile(const std::string& name) const;
    bool fileExists(const std::string& name) const;
    std::string path(const std::string& name) const { return folder + "/" + name; }

    // The screen when the program took key number index (from 0).
    const Screen& screenAtKey(size_t index) const;
    // Runs action just before the program takes key number index.
    void beforeKey(size_t index, std::function<void()> action) { keyActions[index] = std::move(action); }
    // The environment the program finds ("NAME=value" strings).
    void setEnvironment(const std::vector<std::string>& strings);

    host::SimulatedPc& pc = host::SimulatedPc::instance();
    std::vector<Screen> screens;
    std::vector<ProgramRun> programsRun;
    int allocations = 0;
    bool refuseAllocation = false;
    std::string folder;

private:
    void dosService(platform::Registers& registers);
    void keyboardHook(platform::Registers& registers);
    std::string farString(uint16_t segment, uint16_t offset) const;

    std::string previousDirectory;
    int videoCallsAtStart = 0;
    platform::FarPointer biosKeyboard = {};
    std::map<size_t, std::function<void()>> keyActions;
};

}  // namespace configtest
