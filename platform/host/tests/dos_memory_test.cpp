// The memory arena as a DOS memory walker reads it: the first control
// block from the list of lists (INT 21h 52h), then block after block
// through simulated memory, after allocating, resizing and freeing.
#include <stdio.h>

#include "platform/host/tests/dos_test_fixture.h"

namespace dostest {
namespace {

class MemoryTest : public DosTest {
protected:
    // Each block as "M 0100 owner 0101 size 0040 COMMAND".
    std::vector<std::string> walk() {
        const Registers lists = dosCall(0x5200);
        uint16_t mcb = pc.readWord(lists.es, static_cast<uint16_t>(lists.bx - 2));
        std::vector<std::string> blocks;
        for (int guard = 0; guard < 64; ++guard) {
            const char signature = static_cast<char>(pc.readByte(mcb, 0));
            const uint16_t owner = pc.readWord(mcb, 1);
            const uint16_t size = pc.readWord(mcb, 3);
            std::string name;
            for (uint16_t at = 8; at < 16 && pc.readByte(mcb, at) != 0; ++at) name += static_cast<char>(pc.readByte(mcb, at));
            char text[64];
            snprintf(text, sizeof text, "%c %04X owner %04X size %04X%s%s", signature, mcb, owner, size,
                     name.empty() ? "" : " ", name.c_str());
            blocks.push_back(text);
            if (signature != 'M') break;
            mcb = static_cast<uint16_t>(mcb + size + 1);
        }
        return blocks;
    }
    uint16_t allocate(uint16_t paragraphs) {
        Registers r{};
        r.bx = paragraphs;
        r = dosCall(0x4800, r);
        EXPECT_FALSE(carry(r));
        return r.ax;
    }
    Registers resize(uint16_t segment, uint16_t paragraphs) {
        Registers r{};
        r.es = segment;
        r.bx = paragraphs;
        return dosCall(0x4A00, r);
    }
    Registers release(uint16_t segment) {
        Registers r{};
        r.es = segment;
        return dosCall(0x4900, r);
    }

    const std::string shellBlock = "M 0100 owner 0101 size 0040 COMMAND";
    const std::string shellEnvironment = "M 0141 owner 0101 size 0020";
};

TEST_F(MemoryTest, TheChainAfterAllocateResizeAndFree) {
    EXPECT_EQ(walk(), (std::vector<std::string>{shellBlock, shellEnvironment, "Z 0162 owner 0000 size 9E9D"}));

    const uint16_t first = allocate(0x100);
    const uint16_t second = allocate(0x200);
    EXPECT_EQ(first, 0x0163);
    EXPECT_EQ(second, 0x0264);
    EXPECT_EQ(walk(), (std::vector<std::string>{shellBlock, shellEnvironment, "M 0162 owner 0101 size 0100",
                                                "M 0263 owner 0101 size 0200", "Z 0464 owner 0000 size 9B9B"}));

    // Freed, the first leaves a hole that the next small request fills
    // from its start (first fit).
    EXPECT_FALSE(carry(release(first)));
    const uint16_t third = allocate(0x80);
    EXPECT_EQ(third, first);
    EXPECT_EQ(walk(), (std::vector<std::string>{shellBlock, shellEnvironment, "M 0162 owner 0101 size 0080",
                                                "M 01E3 owner 0000 size 007F", "M 0263 owner 0101 size 0200",
                                                "Z 0464 owner 0000 size 9B9B"}));

    // Shrinking merges the cut-off tail with the free block behind it;
    // growing takes the free block behind, exactly or not at all.
    EXPECT_FALSE(carry(resize(second, 0x100)));
    EXPECT_FALSE(carry(resize(third, 0x100)));
    const Registers tooFar = resize(third, 0x101);
    EXPECT_TRUE(carry(tooFar));
    EXPECT_EQ(tooFar.ax, static_cast<uint16_t>(DosError::NotEnoughMemory));
    EXPECT_EQ(tooFar.bx, 0x100);
    EXPECT_EQ(walk(), (std::vector<std::string>{shellBlock, shellEnvironment, "M 0162 owner 0101 size 0100",
                                                "M 0263 owner 0101 size 0100", "Z 0364 owner 0000 size 9C9B"}));

    // Everything freed: one free block again, whatever the order.
    EXPECT_FALSE(carry(release(third)));
    EXPECT_FALSE(carry(release(second)));
    EXPECT_EQ(walk(), (std::vector<std::string>{shellBlock, shellEnvironment, "Z 0162 owner 0000 size 9E9D"}));
    EXPECT_EQ(dos->largestFreeBlock(), 0x9E9D);
    EXPECT_EQ(dos->memoryChain().size(), 3u);
}

TEST_F(MemoryTest, RefusalsGiveTheErrorAndTheLargestBlock) {
    Registers r{};
    r.bx = 0xFFFF;  // the usual way to ask how much there is
    r = dosCall(0x4800, r);
    EXPECT_TRUE(carry(r));
    EXPECT_EQ(r.ax, static_cast<uint16_t>(DosError::NotEnoughMemory));
    EXPECT_EQ(r.bx, 0x9E9D);

    const uint16_t block = allocate(0x10);
    const uint16_t behind = allocate(0x10);
    const Registers blocked = resize(block, 0x11);  // the block behind is in use
    EXPECT_TRUE(carry(blocked));
    EXPECT_EQ(blocked.bx, 0x10);

    for (uint16_t notABlock : {uint16_t{0x5000}, static_cast<uint16_t>(block + 1), uint16_t{0}}) {
        const Registers refused = release(notABlock);
        EXPECT_TRUE(carry(refused)) << std::hex << notABlock;
        EXPECT_EQ(refused.ax, static_cast<uint16_t>(DosError::InvalidBlock));
        EXPECT_EQ(resize(notABlock, 1).ax, static_cast<uint16_t>(DosError::InvalidBlock));
    }

    // A program that writes over a control block breaks the chain: DOS
    // reports it on the next memory call.
    pc.writeByte(static_cast<uint16_t>(behind - 1), 0, 'X');
    r.bx = 1;
    const Registers broken = dosCall(0x4800, r);
    EXPECT_TRUE(carry(broken));
    EXPECT_EQ(broken.ax, static_cast<uint16_t>(DosError::ArenaTrashed));
    EXPECT_EQ(release(block).ax, static_cast<uint16_t>(DosError::ArenaTrashed));
}

TEST_F(MemoryTest, AProgramThatBreaksTheChainHaltsDosWhenItEnds) {
    dos->installProgram("C:\\WILD.COM", [&](const ProgramContext& context) {
        // Past the end of its own block, over the next control block.
        const uint16_t size = pc.readWord(static_cast<uint16_t>(context.psp - 1), 3);
        pc.writeWord(static_cast<uint16_t>(context.psp + size), 0, 0xFFFF);
        return 0;
    });
    EXPECT_THROW(dos->runProgram("WILD"), host::MachineFault);
}

// Where a request lands under each strategy, with three holes of 0x40,
// 0x20 and 0x30 paragraphs below the free rest of memory.
TEST_F(MemoryTest, TheAllocationStrategyChoosesTheHole) {
    const uint16_t sizes[] = {0x40, 0x20, 0x30};
    uint16_t holes[3];
    for (int i = 0; i < 3; ++i) {
        holes[i] = allocate(sizes[i]);
        allocate(0x10);  // a wall behind each hole
    }
    for (uint16_t hole : holes) EXPECT_FALSE(carry(release(hole)));
    const uint16_t top = static_cast<uint16_t>(host::arenaEndSegment - 0x18);  // last fit takes the top paragraphs

    struct Case {
        uint16_t strategy;
        uint16_t expected;
    };
    const Case cases[] = {
        {0x00, holes[0]},                       // first fit: the lowest hole
        {0x01, holes[1]},                       // best fit: the smallest that fits
        {0x02, top},                            // last fit: the top of the highest
        {0x80, holes[0]},                       // upper memory only, none there: low as first fit
        {0x42, top},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.strategy);
        Registers set{};
        set.bx = c.strategy;
        ASSERT_FALSE(carry(dosCall(0x5801, set)));
        EXPECT_EQ(dosCall(0x5800).ax, c.strategy);
        const uint16_t block = allocate(0x18);
        EXPECT_EQ(block, c.expected);
        EXPECT_FALSE(carry(release(block)));
    }

    for (uint16_t invalid : {0x0003, 0x0020, 0x00C0, 0x0102}) {
        Registers set{};
        set.bx = invalid;
        const Registers refused = dosCall(0x5801, set);
        EXPECT_TRUE(carry(refused)) << invalid;
        EXPECT_EQ(refused.ax, static_cast<uint16_t>(DosError::InvalidFunction));
    }
    EXPECT_EQ(dos->allocationStrategy(), 0x42);  // the last valid one stays

    Registers link{};
    link.bx = 1;
    EXPECT_FALSE(carry(dosCall(0x5803, link)));
    EXPECT_EQ(dosCall(0x5802).ax & 0xFF, 1);
    link.bx = 2;
    EXPECT_TRUE(carry(dosCall(0x5803, link)));
    EXPECT_TRUE(dos->upperMemoryLinked());

    // Machine-wide until the next reset.
    dos->reset();
    EXPECT_EQ(dos->allocationStrategy(), 0);
    EXPECT_FALSE(dos->upperMemoryLinked());
}

// DOS 2 to 6 grow a block as far as they can before they report that the
// request was too large: a caller that ignores the error keeps it all.
TEST_F(MemoryTest, AFailedGrowthStillTakesTheFreeBlockBehind) {
    const uint16_t block = allocate(0x10);
    const uint16_t behind = allocate(0x20);
    allocate(0x10);  // a wall behind the hole
    EXPECT_FALSE(carry(release(behind)));

    const Registers tooFar = resize(block, 0x100);
    EXPECT_TRUE(carry(tooFar));
    EXPECT_EQ(tooFar.ax, static_cast<uint16_t>(DosError::NotEnoughMemory));
    EXPECT_EQ(tooFar.bx, 0x10 + 0x20 + 1);
    EXPECT_EQ(pc.readWord(static_cast<uint16_t>(block - 1), 3), 0x31);
    EXPECT_EQ(walk()[3], "M 0194 owner 0101 size 0010");  // the wall, right behind the grown block
}

// Upper memory as DOS 5+ links it: hidden behind the 'Z' block until 5803h
// BX=1, given by an upper-only strategy only while linked, and freed by its
// segment either way.
TEST_F(MemoryTest, UpperMemoryIsSeenOnlyWhileLinkedButFreedEitherWay) {
    dos->addUpperMemory(0xC800, 0xD000);
    const std::vector<std::string> low = {shellBlock, shellEnvironment, "Z 0162 owner 0000 size 9E9C"};
    EXPECT_EQ(walk(), low);

    Registers link{};
    link.bx = 1;
    ASSERT_FALSE(carry(dosCall(0x5803, link)));
    EXPECT_EQ(walk(), (std::vector<std::string>{shellBlock, shellEnvironment, "M 0162 owner 0000 size 9E9C",
                                                "M 9FFF owner 0008 size 2800", "Z C800 owner 0000 size 07FF"}));

    Registers strategy{};
    strategy.bx = 0x0080;  // upper memory only, first fit
    ASSERT_FALSE(carry(dosCall(0x5801, strategy)));
    const uint16_t high = allocate(0x100);
    EXPECT_EQ(high, 0xC801);
    Registers tooLarge{};
    tooLarge.bx = 0x800;
    tooLarge = dosCall(0x4800, tooLarge);
    EXPECT_TRUE(carry(tooLarge)) << "upper memory only: low memory is not used";
    EXPECT_EQ(tooLarge.bx, 0x06FE);
    strategy.bx = 0x0040;  // upper memory first
    ASSERT_FALSE(carry(dosCall(0x5801, strategy)));
    EXPECT_LT(allocate(0x800), 0xA000) << "upper memory first: low memory when it does not fit";

    link.bx = 0;
    ASSERT_FALSE(carry(dosCall(0x5803, link)));
    EXPECT_EQ(walk().back().substr(0, 1), "Z");
    EXPECT_LT(allocate(0x10), 0xA000) << "unlinked: the strategy's upper bits do nothing";
    EXPECT_FALSE(carry(release(high))) << "freed with the link off";
    link.bx = 1;
    ASSERT_FALSE(carry(dosCall(0x5803, link)));
    EXPECT_EQ(walk().back(), "Z C800 owner 0000 size 07FF");
}

}  // namespace
}  // namespace dostest
