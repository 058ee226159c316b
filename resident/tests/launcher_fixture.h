// kvnres and kvnrun as programs of the simulated DOS, with a sandbox folder
// for drive C:, a program that stands for the user's application, and the
// means to look at what the launchers left behind: vectors, the store, the
// console transcript, the files.
#pragma once
#include <stdint.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/tests/engine_fixture.h"
#include "engine/tests/popup_fixture.h"
#include "platform/host/simulated_app.h"
#include "platform/host/simulated_dos.h"

namespace launchertest {

using enginetest::Macro;
using host::Key;

// A macro file as txt2kvn and Save write it.
std::string macroFileBytes(const std::vector<Macro>& macros);
std::string macroFileHeader(uint16_t storeParagraphs, const std::string& magic = "KVN1.0");

// The five vectors the engine hooks, in hooking order.
constexpr uint8_t engineVectors[] = {0x09, 0x13, 0x16, 0x1C, 0x28};
using VectorSet = std::vector<platform::FarPointer>;

class LauncherTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // kvnres with this command tail; the result of the run.
    host::ProgramResult runResident(const std::string& arguments);

    VectorSet vectors() const;
    bool hookedByEngine(uint8_t vector) const;

    std::vector<Macro> storedMacros() const;
    // The memory chain as "segment owner paragraphs" lines, to compare.
    std::string memoryLayout() const;
    // The application: EDIT.COM reads lines (StatusThenRead) and echoes
    // them until the script runs out or it has read `lines` lines.
    void installEditor(int lines = 1);
    std::vector<std::string> editorLines;
    std::string editorArguments;  // its command tail

    // DOS faults the tests make: no memory block for anyone (48h, and no
    // block grows with 4Ah), and
    // writes to files (40h on handles above 4) that stop after this many
    // bytes, as on a full disk (-1: off).
    bool refuseAllocation = false;
    int32_t diskRoomLeft = -1;

    // The top row at every tick while the popup is open (the popup waits
    // for keys with ticks coming), and the top row now.
    const std::vector<enginetest::Row>& popupRows() const { return popupRows_; }
    enginetest::Row topRow() const;
    enginetest::Row paintTopRow();
    // The cursor of page 0, through the video BIOS (where programs echo).
    void setCursor(int row, int column);
    int popupsOpened() const;

    // Pops the menu up with Ctrl+Alt+M.
    void pressMenuHotKey() { pc.tapKey(Key::M, {Key::LeftCtrl, Key::LeftAlt}); }

    host::SimulatedPc& pc = host::SimulatedPc::instance();
    std::unique_ptr<host::SimulatedDos> dos;

private:
    void watchDos(platform::Registers& registers, platform::FarPointer dosEntry);

    std::vector<enginetest::Row> popupRows_;
};

bool sameVector(platform::FarPointer a, platform::FarPointer b);
// A text as the console's transcript holds it: each line end as CR LF.
std::string asDosText(const std::string& text);

}  // namespace launchertest
