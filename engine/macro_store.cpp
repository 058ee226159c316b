#include "engine/engine_state.h"
#include "engine/macro_store.h"

#include "common/macro_file.h"
#include "engine/dos_calls.h"
#include "engine/program_macros.h"
#include "platform/transient.h"

namespace {

// Header of the next macro plus the terminator behind it.
constexpr int32_t recordOverhead = 2 * macroHeaderBytes;

}  // namespace

uint8_t macroScanCode(uint16_t header) { return storeByte(header); }
uint8_t macroCharacter(uint16_t header) { return storeByte(static_cast<uint16_t>(header + 1)); }
uint8_t macroShiftMask(uint16_t header) { return storeByte(static_cast<uint16_t>(header + 2)); }
// A call, not a copy in each of the four walks that read it.
__attribute__((noinline)) uint16_t macroEventCount(uint16_t header) {
    return storeWord(static_cast<uint16_t>(header + 3));
}
// Scan code and character both 0: one word.
bool isTerminatorAt(uint16_t header) { return storeWord(header) == 0; }
uint16_t nextMacroAt(uint16_t header) {
    return static_cast<uint16_t>(header + macroHeaderBytes + 2 * macroEventCount(header));
}

bool isLastRecordAt(uint16_t header) {
    // In 32 bits: a damaged event count must not wrap the walk back to the
    // start of the segment.
    if (uint32_t{header} + macroHeaderBytes > storeSize) return true;  // no room for a header
    if (isTerminatorAt(header)) return true;
    return uint32_t{header} + macroHeaderBytes + 2u * macroEventCount(header) > storeSize;
}

void writeTerminator(uint16_t at) {
    for (uint16_t i = 0; i < macroHeaderBytes; ++i) setStoreByte(static_cast<uint16_t>(at + i), 0);
}

TRANSIENT_CODE uint16_t raiseStoreSize(uint16_t fileParagraphs) {
    // The recording room shrinks where the file leaves less in the largest
    // store a 16-bit offset reaches; a file too big for one segment is
    // refused by the launcher before anything is read.
    constexpr uint32_t largestStoreSize = 0xFFFF;
    uint32_t needed = uint32_t{paragraphBytes} * fileParagraphs + storeRecordingRoom;
    if (needed > largestStoreSize) needed = largestStoreSize;
    if (needed > storeSize) storeSize = static_cast<uint16_t>(needed);
    return storeSize;
}

// (bytes / 16) + 1 paragraphs: always room for the last, partial one.
uint16_t storeParagraphs() { return static_cast<uint16_t>(storeSize / paragraphBytes + 1); }

TRANSIENT_CODE uint16_t allocateStore(uint16_t fileParagraphs) {
    raiseStoreSize(fileParagraphs);
    storeStart = {0, dosAllocateLow(storeParagraphs())};
    return storeSize;
}

TRANSIENT_CODE void clearStore() {
    writeTerminator(0);
    storeCursor = 0;
    computeFreeEvents();
}

bool findMacro(uint8_t character, uint8_t scanCode) {
    // The keyboard interrupt walks the whole store for every key that is no
    // macro's, with interrupts off: the walk between candidates is the
    // platform's tight loop, which stops at the end too. The end is
    // recognised before any comparison: key 0000h (Ctrl+Break) would
    // otherwise match the terminator itself. A header is the scan code,
    // then the character.
    const uint16_t key = platform::makeWord(character, scanCode);
    for (storeCursor = 0;; storeCursor = nextMacroAt(storeCursor)) {
        if (!platform::findKeyRecord(storeStart.segment, storeCursor, storeSize, key)) return false;
        uint8_t mask = macroShiftMask(storeCursor);
        // The program test last: most keys have no macro at all.
        if ((mask & currentShift) == mask && !(programWordsOf(storeCursor) & foreignMacro)) return true;
    }
}

void walkToEnd() {
    storeCursor = 0;
    while (!isLastRecordAt(storeCursor)) storeCursor = nextMacroAt(storeCursor);
    // A record reaching past the store ends it here, so that the next walk
    // and whatever is recorded behind the terminator stay inside the block.
    if (uint32_t{storeCursor} + macroHeaderBytes <= storeSize && !isTerminatorAt(storeCursor))
        writeTerminator(storeCursor);
}

void computeFreeEvents() {
    walkToEnd();
    int32_t used = storeCursor;
    int32_t free = (static_cast<int32_t>(storeSize) - used - recordOverhead) / 2 - 1;
    freeEvents = free < 0 ? 0 : static_cast<uint16_t>(free);
}

void openMacro(uint8_t character, uint8_t scanCode, uint8_t shiftMask) {
    walkToEnd();
    setStoreByte(storeCursor, scanCode);
    setStoreByte(static_cast<uint16_t>(storeCursor + 1), character);
    setStoreByte(static_cast<uint16_t>(storeCursor + 2), shiftMask);
    recordCursor = static_cast<uint16_t>(storeCursor + macroHeaderBytes);
    recordCount = 0;
    delayTicks = 0;
}

void appendEvent(uint8_t value, uint8_t kind) {
    setStoreWord(recordCursor, platform::makeWord(kind, value));
    recordCursor = static_cast<uint16_t>(recordCursor + 2);
    ++recordCount;
}

void closeMacro() {
    if (recordCount == 0) {
        // The empty macro is dropped: its header becomes the terminator again.
        writeTerminator(storeCursor);
        return;
    }
    setStoreWord(static_cast<uint16_t>(storeCursor + 3), recordCount);
    storeCursor = recordCursor;
    writeTerminator(storeCursor);
    computeFreeEvents();
}

void removeMacro() {
    uint16_t removed = storeCursor;
    if (isLastRecordAt(removed)) return;  // no macro here to remove
    uint16_t next = nextMacroAt(removed);
    walkToEnd();
    uint32_t end = uint32_t{storeCursor} + macroHeaderBytes;
    if (end > storeSize) end = storeSize;
    // Lowest address first: the areas overlap and the target lies lower.
    for (uint16_t from = next, to = removed; from < end; ++from, ++to) setStoreByte(to, storeByte(from));
    computeFreeEvents();
}

bool sealStore() { return sealStoreWithin(storeSize); }

bool sealStoreWithin(uint32_t limit) {
    uint32_t header = 0;
    for (;;) {
        uint16_t at = static_cast<uint16_t>(header);
        if (isTerminatorAt(at)) return true;
        uint32_t next = header + macroHeaderBytes + 2u * macroEventCount(at);
        if (next + macroHeaderBytes > limit) {
            writeTerminator(at);
            return false;
        }
        header = next;
    }
}
