/*
 * Builds expected top rows from text and reads the real one back from the simulated screen, so
 * that both can be compared cell by cell. SetUp clears what an earlier popup left behind and
 * points the engine at a simulated InDOS byte. A tick callback then stores the row and that byte
 * whenever a tick finds the popup active, and tests look at the stored rows once the popup has
 * closed.
 */
#include "engine/tests/popup_fixture.h"

#include <cstdio>

#include "engine/file_commands.h"
#include "engine/parameter_block.h"
#include "engine/status_line.h"
#include "platform/host/stack_switch_host.h"

namespace enginetest {

bool operator==(const Cell& a, const Cell& b) { return a.character == b.character && a.attribute == b.attribute; }

void PrintTo(const Cell& cell, std::ostream* out) {
    char text[24];
    std::snprintf(text, sizeof text, "'%c' %02Xh", cell.character, cell.attribute);
    *out << text;
}

// Text beyond 80 columns is cut off, but the inverse columns index the row directly and must lie
// between 0 and 79.
Row normalRow(const std::string& text, const std::set<int>& inverseColumns) {
    Row row(80, Cell{' ', parameterBlock.normalAttribute});
    for (size_t i = 0; i < text.size() && i < 80; ++i) row[i].character = text[i];
    for (int column : inverseColumns) row[column].attribute = parameterBlock.inverseAttribute;
    return row;
}

void place(Row& row, int column, const std::string& text, uint8_t attribute) {
    for (size_t i = 0; i < text.size(); ++i) row[column + i] = Cell{text[i], attribute};
}

//                                   0         1         2         3
//                                   0123456789012345678901234567890123456789
const std::string idleMenuText =    "   Pause   Record   Clear   Load   Save";
const std::set<int> idleMenuLetters = {3, 11, 20, 28, 35};
const std::string busyMenuText =    "   Pause   Stop";
const std::set<int> busyMenuLetters = {3, 11};
const std::string pausedMenuText =  "   P Resume";
const std::set<int> pausedMenuLetters = {3};

Row screenTopRow() {
    const host::SimulatedPc& pc = host::SimulatedPc::instance();
    Row row;
    for (int column = 0; column < 80; ++column)
        row.push_back(Cell{pc.screenText(0, column, 1)[0], pc.screenAttribute(0, column)});
    return row;
}

// Characters repeat every 26 columns and colours every 7, so no two of the 80 cells are alike and
// a row put back shifted is noticed.
Row paintScreenTopRow() {
    host::SimulatedPc& pc = host::SimulatedPc::instance();
    for (int column = 0; column < 80; ++column)
        pc.writeScreenText(0, column, std::string(1, static_cast<char>('a' + column % 26)),
                           static_cast<uint8_t>(0x10 + column % 7));
    return screenTopRow();
}

// Function 02h takes the row in DH and the column in DL: row 5, column 3 is 0503h. The zeroed BH
// selects page 0.
void setVideoCursor(int row, int column) {
    platform::Registers registers = {};
    registers.ax = 0x0200;
    registers.dx = static_cast<uint16_t>((row << 8) | column);
    platform::callInterrupt(0x10, registers);
}

void PopupTest::SetUp() {
    EngineTest::SetUp();
    resetStatusLine();
    resetFileCommands();
    host::resetStackSwitch();
    snapshots_.clear();
    inDosInPopup.clear();
    inDosFlag = {inDosOffset, inDosSegment};
    setInDos(0);
    engineStack = popupStack;
}

Row PopupTest::topRow() const { return screenTopRow(); }

void PopupTest::setCursor(int row, int column) { setVideoCursor(row, column); }

Row PopupTest::paintTopRow() { return paintScreenTopRow(); }

void PopupTest::snapshotTicksInPopup() {
    onTick([this](uint32_t) {
        if (!popupActive) return;
        snapshots_.push_back(topRow());
        inDosInPopup.push_back(inDos());
    });
}

// Without a snapshot the test is marked failed and an empty row returned, as back() must not be
// called on an empty vector.
Row PopupTest::lastSnapshot() const {
    if (snapshots_.empty()) {
        ADD_FAILURE() << "no tick came while the popup was open";
        return Row();
    }
    return snapshots_.back();
}

int PopupTest::popupsOpened() const { return host::stackSwitchLog().calls; }

}  // namespace enginetest
