/*
 * Checks the macro file arithmetic on fixed inputs, with no file or DOS behind it: store sizes in
 * paragraphs, event lengths in words, the magic, the step between records and the header bytes.
 */
#include <gtest/gtest.h>

#include "common/macro_file.h"

namespace {

TEST(StoreParagraphsFor, AlwaysLeavesOneToSixteenFillBytes) {
    struct Case {
        uint32_t storeBytes;
        uint16_t paragraphs;
        uint16_t fill;
    };
    // An exact multiple of 16 still gets another paragraph: 32 bytes take 3, and 48 - 32 leaves 16
    // fill bytes, never 0.
    for (Case c : {Case{5, 1, 11}, Case{31, 2, 1}, Case{32, 3, 16}, Case{33, 3, 15}, Case{65519, 4095, 1}}) {
        StoreParagraphs result = storeParagraphsFor(c.storeBytes);
        EXPECT_EQ(result.storeParagraphs, c.paragraphs) << c.storeBytes;
        EXPECT_EQ(result.fillBytes, c.fill) << c.storeBytes;
    }
}

TEST(EventWordCount, CountsMatchScreenTextWords) {
    EXPECT_EQ(eventWordCount(0xFA05), 5);  // 2 + (5 + 1) / 2
    EXPECT_EQ(eventWordCount(0xFA04), 4);
    EXPECT_EQ(eventWordCount(0xF107), 5);  // 1 + (7 + 1) / 2: the name of a program event
    EXPECT_EQ(eventWordCount(0xF108), 5);
    // The largest length byte: 2 + (255 + 1) / 2, a sum that would wrap to 0 in eight bits.
    EXPECT_EQ(eventWordCount(0xFAFF), 130);
    EXPECT_EQ(eventWordCount(0x1E61), 1);
    EXPECT_EQ(eventWordCount(0xFB05), 1);
    EXPECT_EQ(eventWordCount(0xFE02), 1);
}

TEST(CheckMagic, ComparesSixBytesExactly) {
    EXPECT_TRUE(checkMagic(reinterpret_cast<const uint8_t*>("KVN1.0")));
    EXPECT_TRUE(checkMagic(reinterpret_cast<const uint8_t*>("KVN1.0 and more")));
    EXPECT_FALSE(checkMagic(reinterpret_cast<const uint8_t*>("kvn1.0")));
    EXPECT_FALSE(checkMagic(reinterpret_cast<const uint8_t*>("KVN1.1")));
}

TEST(NextMacroRecord, WalksToTheTerminator) {
    // F1 with two words, then Alt+X with none, then the terminator.
    const uint8_t store[] = {0x3B, 0x00, 0x00, 2, 0, 0x61, 0x1E, 0x62, 0x30, 0x2D, 0x00, 0x08, 0, 0, 0, 0, 0, 0, 0};
    // A five-byte header plus two words of two bytes: 5 + 4 = 9. The empty record then adds only
    // its header, giving 14.
    uint32_t offset = nextMacroRecord(store, 0);
    EXPECT_EQ(offset, 9u);
    offset = nextMacroRecord(store, offset);
    EXPECT_EQ(offset, 14u);
    const MacroHeader* end = reinterpret_cast<const MacroHeader*>(store + offset);
    EXPECT_TRUE(isTerminator(*end));
}

TEST(FillMacroFileHeader, WritesMagicParagraphsAndZeros) {
    MacroFileHeader header;
    fillMacroFileHeader(header, 0x0102);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&header);
    EXPECT_TRUE(checkMagic(bytes));
    // Unequal bytes in 0x0102 show the order: low byte first.
    EXPECT_EQ(bytes[6], 0x02);
    EXPECT_EQ(bytes[7], 0x01);
    for (int i = 8; i < 40; ++i) EXPECT_EQ(bytes[i], 0) << i;
}

}  // namespace
