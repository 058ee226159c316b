/*
 * Gives each launcher test a simulated PC and DOS in their starting state, builds macro files byte
 * by byte and reads back what a run left behind. SetUp puts two handlers in front of the machine's
 * own: one on INT 21h that can fake DOS faults, one on the timer that records the popup's top row.
 * The engine's variables are shared by the whole test process, so they are reset there too.
 */
#include "resident/tests/launcher_fixture.h"

#include <algorithm>

#include "common/macro_file.h"
#include "engine/engine_state.h"
#include "engine/file_commands.h"
#include "engine/installation_check.h"
#include "engine/parameter_block.h"
#include "engine/screen_output.h"
#include "engine/status_line.h"
#include "platform/host/stack_switch_host.h"
#include "platform/interrupt_entries.h"
#include "resident/resident_startup.h"

namespace launchertest {

namespace {

// Copied before any test runs; SetUp restores it, since a run may change the block.
const ParameterBlock shippedParameters = parameterBlock;

void appendWord(std::string& bytes, uint16_t word) {
    bytes.push_back(static_cast<char>(word & 0xFF));
    bytes.push_back(static_cast<char>(word >> 8));
}

}  // namespace

// The magic, the paragraph count as a word (at offset 6 behind a six-character magic), then zeros
// up to 40 bytes.
std::string macroFileHeader(uint16_t storeParagraphs, const std::string& magic) {
    std::string header = magic;
    appendWord(header, storeParagraphs);
    header.resize(40, '\0');
    return header;
}

// Each record is the key with its high byte first, the shift mask, the event count and the events,
// these words low byte first. Five zero bytes end the list.
std::string macroFileBytes(const std::vector<Macro>& macros) {
    std::string store;
    for (const Macro& macro : macros) {
        store.push_back(static_cast<char>(macro.key >> 8));
        store.push_back(static_cast<char>(macro.key & 0xFF));
        store.push_back(static_cast<char>(macro.shiftMask));
        appendWord(store, static_cast<uint16_t>(macro.events.size()));
        for (uint16_t word : macro.events) appendWord(store, word);
    }
    store.append(5, '\0');
    // The fill brings the store to whole paragraphs: an empty list has 5 bytes and gets 11 more,
    // while a macro of 3 events makes 5 + 6 + 5 = 16 bytes and still takes 2 paragraphs.
    StoreParagraphs size = storeParagraphsFor(store.size());
    store.append(size.fillBytes, '\0');
    return macroFileHeader(size.storeParagraphs) + store;
}

bool sameVector(platform::FarPointer a, platform::FarPointer b) {
    return a.offset == b.offset && a.segment == b.segment;
}

std::string asDosText(const std::string& text) {
    std::string dosText;
    for (char c : text) {
        if (c == '\n') dosText += '\r';
        dosText += c;
    }
    return dosText;
}

// Tests also call this inside their loops to start a case afresh, so anything a run can change has
// to be reset here.
void LauncherTest::SetUp() {
    pc.clearResetSteps();
    dos.reset();  // the old DOS's destructor resets the machine: first
    dos = std::make_unique<host::SimulatedDos>(pc);
    resetEngineState();
    resetInstallationCheck();
    resetScreenState();
    resetStatusLine();
    resetFileCommands();
    parameterBlock = shippedParameters;
    host::resetStackSwitch();
    popupRows_.clear();
    editorLines.clear();
    refuseAllocation = false;
    diskRoomLeft = -1;
    dos->installProgram("C:\\KVNRES.EXE", host::programMainEntry(residentMain));

    platform::FarPointer dosEntry = pc.vector(0x21);
    pc.setVector(0x21, pc.addNativeHandler([this, dosEntry](platform::Registers& registers) {
        watchDos(registers, dosEntry);
    }));
    // Hooked before any engine: the engine's timer handler chains to this.
    platform::FarPointer timer = pc.vector(0x1C);
    // The earlier handler runs first; a row is then kept only while the popup is open, so the last
    // one shows the popup's final tick.
    pc.setVector(0x1C, pc.addNativeHandler([this, timer](platform::Registers& registers) {
        pc.callVector(timer, registers);
        if (popupActive) popupRows_.push_back(topRow());
    }));
}

// Makes the faults asked for, passes everything else on.
void LauncherTest::watchDos(platform::Registers& registers, platform::FarPointer dosEntry) {
    uint8_t function = platform::highByte(registers.ax);
    // Growth too: kvnres grows its own block for the store.
    bool growth = function == 0x4A && registers.bx > pc.readWord(static_cast<uint16_t>(registers.es - 1), 3);
    // The word at offset 3 of the memory control block, one segment below the block, is its
    // present size; a 4Ah call that shrinks a block still reaches DOS.
    if ((function == 0x48 || growth) && refuseAllocation) {
        registers.ax = 0x0008;  // not enough memory
        registers.bx = 0;
        registers.flags |= platform::carryFlag;
        return;
    }
    // Handles 0 to 4 are the standard devices, so console messages use up no disk room.
    if (function == 0x40 && registers.bx > 4 && diskRoomLeft >= 0) {
        uint16_t wanted = registers.cx;
        // DOS gets the shortened count and reports it in AX, without an error. With 50 bytes left,
        // a write of 40 leaves 10, and a following write of 18 stores only 10.
        registers.cx = static_cast<uint16_t>(std::min<int32_t>(wanted, diskRoomLeft));
        pc.callVector(dosEntry, registers);
        if (!(registers.flags & platform::carryFlag)) diskRoomLeft -= registers.ax;
        return;
    }
    pc.callVector(dosEntry, registers);
}

enginetest::Row LauncherTest::topRow() const { return enginetest::screenTopRow(); }

enginetest::Row LauncherTest::paintTopRow() { return enginetest::paintScreenTopRow(); }

void LauncherTest::setCursor(int row, int column) { enginetest::setVideoCursor(row, column); }

int LauncherTest::popupsOpened() const { return host::stackSwitchLog().calls; }

// The handlers hold a pointer to this fixture, while the PC is a single instance that outlives it;
// destroying the DOS resets that machine first.
void LauncherTest::TearDown() { dos.reset(); }

host::ProgramResult LauncherTest::runResident(const std::string& arguments) {
    return dos->runProgram("KVNRES", arguments);
}

VectorSet LauncherTest::vectors() const {
    VectorSet set;
    for (uint8_t vector : engineVectors) set.push_back(pc.vector(vector));
    return set;
}

// True only while the vector points directly at the engine's entry; a later program that hooks it
// and chains on makes this false.
bool LauncherTest::hookedByEngine(uint8_t vector) const {
    return sameVector(pc.vector(vector), platform::hookEntry(static_cast<platform::HookedInterrupt>(vector)));
}

std::vector<Macro> LauncherTest::storedMacros() const {
    if (storeStart.segment == 0) {
        ADD_FAILURE() << "no store";
        return {};
    }
    return enginetest::macrosInStore(storeStart.segment);
}

std::string LauncherTest::memoryLayout() const {
    std::string layout;
    for (const host::MemoryBlock& block : dos->memoryChain())
        layout += std::to_string(block.mcb) + " " + std::to_string(block.owner) + " " +
                  std::to_string(block.paragraphs) + "\n";
    return layout;
}

void LauncherTest::installEditor(int lines) {
    dos->installProgram("C:\\EDIT.COM", [this, lines](const host::ProgramContext& context) {
        editorArguments = context.commandTail;
        host::SimulatedApp app(host::ReadStyle::StatusThenRead);
        for (int i = 0; i < lines; ++i) {
            std::string line;
            bool complete = app.readLine(line);
            // An unfinished line is kept before the loop ends, so a macro typing "xyz" without
            // Enter still shows up as "xyz".
            editorLines.push_back(line);
            if (!complete) break;
        }
        return 0;
    });
}

}  // namespace launchertest
