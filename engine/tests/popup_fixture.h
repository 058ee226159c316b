// The engine with its popup: an InDOS byte in simulated memory, the top
// row read back cell by cell, and snapshots of it taken at timer ticks
// while the popup is open (the popup waits for keys with ticks coming).
#pragma once
#include <stdint.h>

#include <set>
#include <string>
#include <vector>

#include "engine/tests/engine_fixture.h"

namespace enginetest {

struct Cell {
    char character;
    uint8_t attribute;
};
bool operator==(const Cell& a, const Cell& b);
void PrintTo(const Cell& cell, std::ostream* out);

using Row = std::vector<Cell>;

// 80 cells from text (blank-padded), in normalAttribute but for the
// columns listed, which are in inverseAttribute.
Row normalRow(const std::string& text, const std::set<int>& inverseColumns = {});
// text laid over row from column on, in the given attribute.
void place(Row& row, int column, const std::string& text, uint8_t attribute);

// The top row of the screen now, cell by cell.
Row screenTopRow();
// Fills row 0 with a pattern of characters and colours of the program.
Row paintScreenTopRow();
// The cursor of page 0, through the video BIOS (where programs echo).
void setVideoCursor(int row, int column);

// Texts and columns the users see.
extern const std::string idleMenuText;
extern const std::set<int> idleMenuLetters;
extern const std::string busyMenuText;
extern const std::set<int> busyMenuLetters;
extern const std::string pausedMenuText;
extern const std::set<int> pausedMenuLetters;

class PopupTest : public EngineTest {
protected:
    static constexpr uint16_t inDosSegment = 0x0060;
    static constexpr uint16_t inDosOffset = 0x0010;
    static constexpr platform::FarPointer popupStack = {0x0F00, 0x1234};

    void SetUp() override;

    void setInDos(uint8_t value) { pc.writeByte(inDosSegment, inDosOffset, value); }
    uint8_t inDos() const { return pc.readByte(inDosSegment, inDosOffset); }

    Row topRow() const;
    // The cursor of page 0, through the video BIOS.
    void setCursor(int row, int column);
    // Fills row 0 with a pattern of characters and colours of the program.
    Row paintTopRow();

    // From now on every tick inside the popup records the top row and the
    // InDOS byte (call before install). snapshots() holds one per tick.
    void snapshotTicksInPopup();
    const std::vector<Row>& snapshots() const { return snapshots_; }
    Row lastSnapshot() const;
    std::vector<uint8_t> inDosInPopup;
    // Popups opened so far (stack switches onto engineStack).
    int popupsOpened() const;

private:
    std::vector<Row> snapshots_;
};

}  // namespace enginetest
