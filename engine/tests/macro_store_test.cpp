// The macro store: lookups with shift masks, the free-room count, recording
// into the store and removing from it, its allocation through DOS.
#include <gtest/gtest.h>

#include "common/macro_file.h"
#include "engine/macro_store.h"
#include "engine/tests/engine_fixture.h"

namespace enginetest {
namespace {

using MacroStoreTest = EngineTest;

struct FindCase {
    const char* name;
    uint16_t key;
    uint8_t held;
    int expected;  // index of the macro found, -1 for none
};

TEST_F(MacroStoreTest, FindMacroTakesTheFirstMacroWhoseShiftKeysAreAllHeld) {
    const std::vector<Macro> macros = {
        {altX, AltBit, keyWords("alt")},
        {altX, CtrlBit | AltBit, keyWords("ctrlalt")},
        {keyWord('y'), 0, keyWords("any")},
        {keyWord('z'), LeftShiftBit, keyWords("left")},
    };
    const FindCase cases[] = {
        {"ctrl and alt held: the earlier alt macro wins", altX, CtrlBit | AltBit, 0},
        {"alt alone", altX, AltBit, 0},
        {"no shift held", altX, 0, -1},
        {"mask 0 matches with any shift held", keyWord('y'), CtrlBit | RightShiftBit, 2},
        {"right shift is not left shift", keyWord('z'), RightShiftBit, -1},
        {"left shift", keyWord('z'), LeftShiftBit, 3},
        {"unknown key", keyWord('q'), 0, -1},
    };
    storeSize = defaultStoreSize;
    writeStore(macros);
    uint16_t headers[4] = {0};
    for (int i = 1; i < 4; ++i) headers[i] = static_cast<uint16_t>(headers[i - 1] + 5 + 2 * macros[i - 1].events.size());
    uint16_t terminator = static_cast<uint16_t>(headers[3] + 5 + 2 * macros[3].events.size());
    for (const FindCase& c : cases) {
        SCOPED_TRACE(c.name);
        currentShift = c.held;
        bool found = findMacro(static_cast<uint8_t>(c.key), static_cast<uint8_t>(c.key >> 8));
        EXPECT_EQ(found, c.expected >= 0);
        EXPECT_EQ(storeCursor, c.expected >= 0 ? headers[c.expected] : terminator);
    }
}

TEST_F(MacroStoreTest, EmptyStoreFindsNothing) {
    storeSize = defaultStoreSize;
    writeStore({});
    currentShift = 0;
    EXPECT_FALSE(findMacro(0x1B, 0x01));
    EXPECT_EQ(storeCursor, 0);
}

struct FreeCase {
    const char* name;
    uint16_t size;
    uint16_t eventsStored;  // one macro of this many words (0: empty store)
    uint16_t expected;
};

TEST_F(MacroStoreTest, FreeEventsCountsRoomForOneMoreMacroAndNeverWraps) {
    // One macro of n words puts the terminator at 5 + 2n.
    const FreeCase cases[] = {
        {"empty store of 528 bytes", 528, 0, 258},
        {"exactly 14 bytes left", 5 + 2 * 100 + 14, 100, 1},
        {"13 bytes left", 5 + 2 * 100 + 13, 100, 0},
        {"5 bytes left", 5 + 2 * 100 + 5, 100, 0},
        {"terminator at the very end", 5 + 2 * 100 + 2, 100, 0},
    };
    for (const FreeCase& c : cases) {
        SCOPED_TRACE(c.name);
        storeSize = c.size;
        std::vector<Macro> macros;
        if (c.eventsStored) macros.push_back({keyWord('a'), 0, std::vector<uint16_t>(c.eventsStored, keyWord('b'))});
        writeStore(macros);
        computeFreeEvents();
        EXPECT_EQ(freeEvents, c.expected);
    }
}

TEST_F(MacroStoreTest, RecordingAppendsBehindTheLastMacroAndClosesWithANewTerminator) {
    const Macro first = {keyWord('a'), 0, keyWords("xy")};
    install({first});
    uint16_t freeBefore = freeEvents;
    openMacro('b', 0x30, AltBit);
    appendEvent('c', 0x2E);
    appendEvent(5, DelayEvent);
    closeMacro();
    const Macro second = {0x3062, AltBit, {keyWord('c'), delayEvent(5)}};
    EXPECT_EQ(storedMacros(), (std::vector<Macro>{first, second}));
    EXPECT_EQ(storeCursor, 9 + 9);
    EXPECT_EQ(freeBefore, (528 - 9 - 10) / 2 - 1);
    EXPECT_EQ(freeEvents, (528 - 18 - 10) / 2 - 1);
}

TEST_F(MacroStoreTest, ClosingAnEmptyRecordingLeavesTheMacrosAndTheTerminatorWhereTheyWere) {
    const Macro only = {keyWord('a'), 0, keyWords("xy")};
    install({only});
    // Terminator bytes 3 and 4 carry old content: a count a walk could follow.
    pc.writeWord(storeSegment, 12, 0x6655);
    const uint16_t freeBefore = freeEvents;
    openMacro('b', 0x30, CtrlBit);
    closeMacro();
    EXPECT_EQ(storedMacros(), std::vector<Macro>{only});
    EXPECT_EQ(storeCursor, 9);
    EXPECT_EQ(storeBytes(14), (std::vector<uint8_t>{0x1E, 'a', 0, 2, 0, 'x', 0x2D, 'y', 0x15, 0, 0, 0, 0, 0}));
    EXPECT_EQ(freeEvents, freeBefore);
}

// Every terminator the engine writes is five zero bytes, whatever the
// store held there: an old record's mask and count must never be read back.
TEST_F(MacroStoreTest, TheEngineWritesAllFiveBytesOfEveryTerminator) {
    const struct {
        const char* name;
        void (*action)();
        uint16_t terminatorAt;
    } cases[] = {
        {"empty store", clearStore, 0},
        {"recording closed", [] {
             openMacro('b', 0x30, AltBit);
             appendEvent('c', 0x2E);
             closeMacro();
         }, 9 + 7},
        {"empty recording dropped", [] {
             openMacro('b', 0x30, AltBit);
             closeMacro();
         }, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        install({{keyWord('a'), 0, keyWords("xy")}});
        for (uint16_t at = 9; at < 40; ++at) pc.writeByte(storeSegment, at, 0xEE);
        pc.writeByte(storeSegment, 9, 0);
        pc.writeByte(storeSegment, 10, 0);
        c.action();
        for (uint16_t i = 0; i < 5; ++i) EXPECT_EQ(pc.readByte(storeSegment, c.terminatorAt + i), 0) << i;
    }
}

// A record whose count reaches past storeSize (a damaged store, or an
// old terminator's bytes read as a count) ends every walk: nothing is read
// or written past the block, and the walk that looks for the end seals it.
TEST_F(MacroStoreTest, EveryWalkStopsAtARecordThatRunsPastTheStore) {
    const Macro kept = {keyWord('a'), 0, keyWords("ok")};
    const struct {
        const char* name;
        uint16_t count;  // of the second record, at offset 9
    } cases[] = {
        {"past the end", 300},          // 9 + 5 + 600 > 528, zeros behind it
        {"wraps the segment", 0x7FFE},  // 9 + 5 + 0xFFFC wraps to 10
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        install({kept, {keyWord('b'), 0, keyWords("bad")}});
        pc.writeWord(storeSegment, 9 + 3, c.count);
        EXPECT_FALSE(findMacro('q', 0x10));
        EXPECT_EQ(storeCursor, 9);
        EXPECT_TRUE(findMacro('a', 0x1E));
        walkToEnd();
        EXPECT_EQ(storeCursor, 9);
        EXPECT_EQ(storedMacros(), std::vector<Macro>{kept});
        computeFreeEvents();
        EXPECT_EQ(freeEvents, (528 - 9 - 10) / 2 - 1);
    }
}

TEST_F(MacroStoreTest, RemoveMacroMovesTheLaterMacrosDownInOrder) {
    const Macro a = {keyWord('a'), 0, keyWords("one")};
    const Macro b = {keyWord('b'), 0, keyWords("two two")};
    const Macro c = {keyWord('c'), AltBit, keyWords("3")};
    struct {
        const char* name;
        uint16_t key;
        std::vector<Macro> left;
        uint16_t freeAfter;  // 528 bytes, terminator moved from 37 down
    } cases[] = {
        {"first", keyWord('a'), {b, c}, (528 - 26 - 10) / 2 - 1},
        {"middle", keyWord('b'), {a, c}, (528 - 18 - 10) / 2 - 1},
        {"last: only the terminator moves", keyWord('c'), {a, b}, (528 - 30 - 10) / 2 - 1},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        install({a, b, c});
        currentShift = AltBit;
        ASSERT_TRUE(findMacro(static_cast<uint8_t>(test.key), static_cast<uint8_t>(test.key >> 8)));
        removeMacro();
        EXPECT_EQ(storedMacros(), test.left);
        EXPECT_EQ(freeEvents, test.freeAfter);
    }
}

TEST_F(MacroStoreTest, SealStoreCutsARecordThatRunsPastTheBlock) {
    storeSize = 64;
    const Macro kept = {keyWord('a'), 0, keyWords("ok")};
    writeStore({kept, {keyWord('b'), 0, keyWords("fits")}});
    EXPECT_TRUE(sealStore());
    // A header claiming 40 words after the first macro: 9 + 5 + 80 > 64.
    pc.writeWord(storeSegment, 9 + 3, 40);
    EXPECT_FALSE(sealStore());
    EXPECT_EQ(storedMacros(), std::vector<Macro>{kept});
}

// INT 21h 48h as a test DOS answers it: the paragraphs asked for are kept.
struct AllocateCase {
    const char* name;
    uint16_t optionSize;  // -B
    uint16_t fileParagraphs;
    uint16_t expectedSize;
};

// Another program left last fit in upper memory first, upper memory linked:
// the store is still asked for in low memory, first fit, and both settings
// are put back (the link first, since DOS may refuse an upper-memory
// strategy while upper memory is unlinked).
TEST_F(MacroStoreTest, AllocateStoreAsksDosForTheLargerOfOptionAndFilePlusRoom) {
    uint16_t askedParagraphs = 0;
    bool refuse = false;
    uint16_t strategy = 0x0082;
    uint16_t linked = 1;
    std::vector<std::string> calls;
    pc.setVector(0x21, pc.addNativeHandler([&](platform::Registers& registers) {
        const uint8_t function = registers.ax >> 8;
        const uint8_t subfunction = registers.ax & 0xFF;
        registers.flags &= ~platform::carryFlag;
        if (function == 0x58) {
            calls.push_back("58" + std::to_string(subfunction) + " " + std::to_string(registers.bx));
            if (subfunction == 0) registers.ax = strategy;
            if (subfunction == 1) strategy = registers.bx;
            if (subfunction == 2) registers.ax = linked;
            if (subfunction == 3) linked = registers.bx;
            return;
        }
        ASSERT_EQ(function, 0x48);
        calls.push_back("48 strategy " + std::to_string(strategy) + " link " + std::to_string(linked));
        askedParagraphs = registers.bx;
        if (refuse) {
            registers.flags |= platform::carryFlag;
            registers.ax = 8;
        } else {
            registers.ax = 0x3000;
        }
    }));
    const AllocateCase cases[] = {
        {"no file, no option: 528 bytes", 0, 1, 528},
        {"option larger than the file needs", 4000, 1, 4000},
        {"file larger than the option", 600, 10, 672},
        {"the largest file with the usual room", 0, 4063, 65520},
        {"a larger file gets the largest store, with less room", 0, 4064, 65535},
        {"the largest file txt2kvn writes", 0, 4095, 65535},
    };
    for (const AllocateCase& c : cases) {
        SCOPED_TRACE(c.name);
        calls.clear();
        storeSize = c.optionSize;
        EXPECT_EQ(allocateStore(c.fileParagraphs), c.expectedSize);
        EXPECT_EQ(storeSize, c.expectedSize);
        EXPECT_EQ(askedParagraphs, c.expectedSize / 16 + 1);
        EXPECT_EQ(storeStart.segment, 0x3000);
        EXPECT_EQ(storeStart.offset, 0);
        const std::vector<std::string> expected = {"580 0", "582 0", "581 0", "583 0", "48 strategy 0 link 0",
                                                   "583 1", "581 130"};
        EXPECT_EQ(calls, expected);
        EXPECT_EQ(strategy, 0x0082);
        EXPECT_EQ(linked, 1);
    }
    refuse = true;
    storeSize = 0;
    allocateStore(1);
    EXPECT_EQ(storeStart.segment, 0);
    EXPECT_EQ(strategy, 0x0082);
}

}  // namespace
}  // namespace enginetest
