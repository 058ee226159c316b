// The macro store: one DOS memory block holding macro records back to back
// in the file layout, closed by a terminator record. All positions are
// 16-bit offsets within the block's segment.
#pragma once
#include <stdint.h>

#include "engine/engine_state.h"
#include "platform/machine.h"

// Room kept behind a loaded file so that a few macros can still be recorded.
constexpr uint16_t storeRecordingRoom = 512;

inline uint8_t storeByte(uint16_t offset) { return platform::readFarByte(storeStart.segment, offset); }
inline uint16_t storeWord(uint16_t offset) { return platform::readFarWord(storeStart.segment, offset); }
inline void setStoreByte(uint16_t offset, uint8_t value) { platform::writeFarByte(storeStart.segment, offset, value); }
inline void setStoreWord(uint16_t offset, uint16_t value) { platform::writeFarWord(storeStart.segment, offset, value); }

// Fields of the record header at offset.
uint8_t macroScanCode(uint16_t header);
uint8_t macroCharacter(uint16_t header);
uint8_t macroShiftMask(uint16_t header);
uint16_t macroEventCount(uint16_t header);
bool isTerminatorAt(uint16_t header);
uint16_t nextMacroAt(uint16_t header);
// Where every walk of the store stops: the terminator, a place with no room
// left for a header before storeSize, or a record whose events would run
// past storeSize.
bool isLastRecordAt(uint16_t header);
// All five bytes of a terminator record, zero.
void writeTerminator(uint16_t at);

// Raises storeSize to what a file of fileParagraphs needs plus the recording
// room (less room where that passes 65,535 bytes), then asks DOS for the block; storeStart is null when DOS refuses.
// fileParagraphs is 1 when no file is loaded. Returns storeSize.
uint16_t allocateStore(uint16_t fileParagraphs);
// The size rule alone, for a caller that supplies the block itself.
uint16_t raiseStoreSize(uint16_t fileParagraphs);
// The paragraphs of memory a store of storeSize bytes takes.
uint16_t storeParagraphs();
// Writes the terminator record at the start of the store: an empty store.
void clearStore();

// The first macro in store order on this key whose shift bits are all held
// in currentShift and that may play in the foreground program. Leaves
// storeCursor at the macro, or at the last record (the terminator, or a
// record that runs past the store).
bool findMacro(uint8_t character, uint8_t scanCode);
void walkToEnd();
void computeFreeEvents();

// Recording: nothing may walk or change the store between openMacro and
// closeMacro, since the open macro has no terminator behind it.
void openMacro(uint8_t character, uint8_t scanCode, uint8_t shiftMask);
void appendEvent(uint8_t value, uint8_t kind);
void closeMacro();

// Removes the macro at storeCursor; the macros behind it move down.
void removeMacro();

// Cuts the store at the first record that would run past storeSize (with
// room for the terminator behind it), so that every walk ends inside the
// block. For the loaders, whose files may be truncated or inconsistent.
// Returns true when nothing had to be cut.
bool sealStore();
// The same within the first limit bytes: a loader passes the bytes it read,
// so that no record reaches into what the store held before.
bool sealStoreWithin(uint32_t limit);
