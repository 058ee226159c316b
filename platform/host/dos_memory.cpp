// The memory arena of the simulated DOS: a chain of memory control blocks
// in simulated memory from firstMcbSegment up to 640 KiB, each a paragraph
// before its block ('M', or 'Z' for the last; owner PSP, 0 when free;
// size in paragraphs; the owner's name in bytes 8-15). Blocks are given
// by the allocation strategy (INT 21h 58h): first fit from the bottom of the
// lowest hole that is large enough, best fit from the smallest such hole,
// last fit from the top of the highest. Free neighbours are merged as soon
// as a block is freed or shrunk, so a memory walker sees no two free blocks
// in a row.
//
// Upper memory, when a test adds it, is laid out as DOS 5+ does: the last
// conventional block stops one paragraph short of 640 KiB, a system block
// at 9FFFh covers the gap up to the upper region, and the upper region's own
// chain ends with 'Z'. With the link off (the default) the last conventional
// block is the 'Z' and a walker never sees upper memory; 5803h BX=1 turns
// it into an 'M'. Freeing and the process end reach upper blocks either way,
// as DOS's do.
#include "platform/host/simulated_dos.h"

#include <algorithm>

#include "platform/host/dos_replies.h"

namespace host {

namespace {

using platform::highByte;
using platform::lowByte;
using platform::makeWord;

constexpr uint8_t middleBlock = 'M';
constexpr uint8_t lastBlock = 'Z';
constexpr uint16_t freeOwner = 0;
constexpr uint16_t signatureOffset = 0;
constexpr uint16_t ownerOffset = 1;
constexpr uint16_t sizeOffset = 3;
constexpr uint16_t nameOffset = 8;
constexpr uint16_t nameLength = 8;
constexpr uint16_t systemOwner = 0x0008;
constexpr uint16_t upperSeam = arenaEndSegment - 1;  // the system block bridging to upper memory
constexpr int chainLimit = 0x1000;  // more blocks than 640 KiB can hold
constexpr uint16_t fitBits = 0x0003;
constexpr uint16_t bestFit = 0x0001;
constexpr uint16_t lastFit = 0x0002;
constexpr uint16_t upperFirst = 0x0040;
constexpr uint16_t upperOnly = 0x0080;
// Low memory only, upper memory first, upper memory only: the values DOS
// accepts with each fit in the low bits.
constexpr uint16_t upperMemoryBits[] = {0x0000, 0x0040, 0x0080};
constexpr uint8_t getStrategy = 0x00;
constexpr uint8_t setStrategy = 0x01;
constexpr uint8_t getUpperLink = 0x02;
constexpr uint8_t setUpperLink = 0x03;

// A memory control block seen through the simulated memory.
struct ControlBlock {
    ControlBlock(SimulatedPc& pc, uint16_t segment) : pc(pc), segment(segment) {}
    uint8_t signature() const { return pc.readByte(segment, signatureOffset); }
    uint16_t owner() const { return pc.readWord(segment, ownerOffset); }
    uint16_t size() const { return pc.readWord(segment, sizeOffset); }
    uint32_t next() const { return uint32_t{segment} + size() + 1; }
    bool last() const { return signature() == lastBlock; }
    bool free() const { return owner() == freeOwner; }
    void write(uint8_t signature, uint16_t owner, uint16_t size) {
        pc.writeByte(segment, signatureOffset, signature);
        pc.writeWord(segment, ownerOffset, owner);
        pc.writeWord(segment, sizeOffset, size);
    }
    void setOwner(uint16_t owner) { pc.writeWord(segment, ownerOffset, owner); }
    void clearName() {
        for (uint16_t index = 0; index < nameLength; ++index) pc.writeByte(segment, static_cast<uint16_t>(nameOffset + index), 0);
    }

    SimulatedPc& pc;
    uint16_t segment;
};

// Cuts a block to paragraphs, the rest becoming a free block behind it.
void split(ControlBlock block, uint16_t paragraphs) {
    const uint16_t size = block.size();
    if (size <= paragraphs) return;
    ControlBlock rest(block.pc, static_cast<uint16_t>(block.segment + 1 + paragraphs));
    rest.write(block.signature(), freeOwner, static_cast<uint16_t>(size - paragraphs - 1));
    rest.clearName();
    block.write(middleBlock, block.owner(), paragraphs);
}

}  // namespace

void SimulatedDos::resetArena() {
    upperMemoryStart_ = upperMemoryEnd_ = 0;
    ControlBlock first(pc_, firstMcbSegment);
    first.write(lastBlock, freeOwner, static_cast<uint16_t>(arenaEndSegment - firstMcbSegment - 1));
    first.clearName();
}

void SimulatedDos::addUpperMemory(uint16_t start, uint16_t end) {
    uint16_t segment = firstMcbSegment;
    while (!ControlBlock(pc_, segment).last()) segment = static_cast<uint16_t>(ControlBlock(pc_, segment).next());
    ControlBlock last(pc_, segment);
    if (!last.free() || last.next() != arenaEndSegment || start <= arenaEndSegment || end <= start + 1) {
        throw MachineFault("upper memory needs a free last block up to 640 KiB and a region above it");
    }
    last.write(lastBlock, freeOwner, static_cast<uint16_t>(last.size() - 1));
    ControlBlock(pc_, upperSeam).write(middleBlock, systemOwner, static_cast<uint16_t>(start - upperSeam - 1));
    ControlBlock upper(pc_, start);
    upper.write(lastBlock, freeOwner, static_cast<uint16_t>(end - start - 1));
    upper.clearName();
    upperMemoryStart_ = start;
    upperMemoryEnd_ = end;
    if (upperMemoryLinked_) linkUpperMemory(true);
}

void SimulatedDos::linkUpperMemory(bool linked) {
    upperMemoryLinked_ = linked;
    if (upperMemoryEnd_ == 0) return;
    uint16_t segment = firstMcbSegment;
    for (int count = 0; count < chainLimit; ++count) {
        ControlBlock block(pc_, segment);
        if (block.next() == upperSeam) {
            pc_.writeByte(segment, signatureOffset, linked ? middleBlock : lastBlock);
            return;
        }
        segment = static_cast<uint16_t>(block.next());
    }
}

uint16_t SimulatedDos::chainEnd() const {
    if (upperMemoryEnd_ == 0) return arenaEndSegment;
    return upperMemoryLinked_ ? upperMemoryEnd_ : upperSeam;
}

uint16_t SimulatedDos::nextInArena(uint16_t segment) const {
    const ControlBlock block(pc_, segment);
    if (!block.last()) return static_cast<uint16_t>(block.next());
    if (upperMemoryEnd_ != 0 && block.next() == upperSeam) return upperSeam;
    return 0;
}

bool SimulatedDos::chainIntact() const {
    uint16_t segment = firstMcbSegment;
    for (int count = 0; count < chainLimit; ++count) {
        const ControlBlock block(pc_, segment);
        if (block.signature() != middleBlock && block.signature() != lastBlock) return false;
        if (block.next() > chainEnd()) return false;
        if (block.last()) return block.next() == chainEnd();
        segment = static_cast<uint16_t>(block.next());
    }
    return false;
}

int SimulatedDos::findControlBlock(uint16_t mcb) const {
    uint16_t segment = firstMcbSegment;
    for (int index = 0; index < chainLimit && segment != 0; ++index) {
        if (segment == mcb) return index;
        segment = nextInArena(segment);
    }
    return -1;
}

void SimulatedDos::coalesceFreeBlocks() {
    uint16_t segment = firstMcbSegment;
    for (int count = 0; count < chainLimit && segment != 0; ++count) {
        ControlBlock block(pc_, segment);
        while (block.free() && !block.last()) {
            const ControlBlock next(pc_, static_cast<uint16_t>(block.next()));
            if (!next.free()) break;
            block.write(next.signature(), freeOwner, static_cast<uint16_t>(block.size() + next.size() + 1));
        }
        segment = nextInArena(segment);
    }
}

uint16_t SimulatedDos::allocateBlock(uint16_t paragraphs, uint16_t owner, DosError& error, uint16_t& largest) {
    largest = 0;
    if (!chainIntact()) {
        error = DosError::ArenaTrashed;
        return 0;
    }
    coalesceFreeBlocks();
    const uint16_t fit = allocationStrategy_ & fitBits;
    uint16_t found = 0;
    uint16_t foundSize = 0;
    auto search = [&](uint16_t from) {
        for (uint16_t segment = from;;) {
            const ControlBlock block(pc_, segment);
            if (block.free()) {
                largest = std::max(largest, block.size());
                const bool fits = block.size() >= paragraphs;
                const bool better = found == 0 || fit == lastFit || (fit == bestFit && block.size() < foundSize);
                if (fits && better) {
                    found = segment;
                    foundSize = block.size();
                }
            }
            if (block.last()) break;
            segment = static_cast<uint16_t>(block.next());
        }
    };
    // Upper memory only, or first, when the strategy asks and the link is on.
    const bool upperAsked = upperMemoryLinked_ && upperMemoryEnd_ != 0;
    if (upperAsked && (allocationStrategy_ & (upperFirst | upperOnly)) != 0) search(upperMemoryStart_);
    if (found == 0 && !(upperAsked && (allocationStrategy_ & upperOnly) != 0)) search(firstMcbSegment);
    if (found == 0) {
        error = DosError::NotEnoughMemory;
        return 0;
    }
    if (fit == lastFit && foundSize > paragraphs) {
        // The top of the hole: the hole keeps its control block and shrinks.
        const uint16_t rest = static_cast<uint16_t>(foundSize - paragraphs - 1);
        split(ControlBlock(pc_, found), rest);
        found = static_cast<uint16_t>(found + 1 + rest);
    }
    ControlBlock block(pc_, found);
    split(block, paragraphs);
    block.setOwner(owner);
    block.clearName();
    error = DosError::None;
    return static_cast<uint16_t>(found + 1);
}

DosError SimulatedDos::freeBlock(uint16_t segment) {
    if (!chainIntact()) return DosError::ArenaTrashed;
    const uint16_t mcb = static_cast<uint16_t>(segment - 1);
    if (findControlBlock(mcb) < 0) return DosError::InvalidBlock;
    ControlBlock(pc_, mcb).setOwner(freeOwner);
    coalesceFreeBlocks();
    return DosError::None;
}

DosError SimulatedDos::resizeBlock(uint16_t segment, uint16_t paragraphs, uint16_t& largest) {
    largest = 0;
    if (!chainIntact()) return DosError::ArenaTrashed;
    const uint16_t mcb = static_cast<uint16_t>(segment - 1);
    if (findControlBlock(mcb) < 0) return DosError::InvalidBlock;
    coalesceFreeBlocks();
    ControlBlock block(pc_, mcb);
    if (paragraphs <= block.size()) {
        split(block, paragraphs);
        coalesceFreeBlocks();
        return DosError::None;
    }
    // Growing takes the free block behind. When that is not enough, DOS
    // 2 to 6 still grows the block as far as it can before it reports the
    // failure: a caller that ignores the error (the keep call does) holds
    // everything up to the next block in use.
    uint32_t available = block.size();
    uint8_t signature = block.signature();
    if (!block.last()) {
        const ControlBlock next(pc_, static_cast<uint16_t>(block.next()));
        if (next.free()) {
            available += next.size() + 1;
            signature = next.signature();
        }
    }
    block.write(signature, block.owner(), static_cast<uint16_t>(available));
    if (paragraphs > available) {
        largest = static_cast<uint16_t>(available);
        return DosError::NotEnoughMemory;
    }
    split(block, paragraphs);
    return DosError::None;
}

void SimulatedDos::freeProcessMemory(uint16_t psp) {
    if (!chainIntact()) {
        throw MachineFault("the memory control block chain is destroyed: DOS halts with a memory allocation error");
    }
    for (uint16_t segment = firstMcbSegment; segment != 0; segment = nextInArena(segment)) {
        ControlBlock block(pc_, segment);
        if (block.owner() == psp) block.setOwner(freeOwner);
    }
    coalesceFreeBlocks();
}

void SimulatedDos::setBlockName(uint16_t segment, const std::string& name) {
    if (kernel_ == DosKernel::Dos3) return;  // names came with DOS 4; the bytes keep what they held
    const uint16_t mcb = static_cast<uint16_t>(segment - 1);
    for (uint16_t index = 0; index < nameLength; ++index) {
        const uint8_t byte = index < name.size() ? static_cast<uint8_t>(name[index]) : 0;
        pc_.writeByte(mcb, static_cast<uint16_t>(nameOffset + index), byte);
    }
}

void SimulatedDos::setBlockOwner(uint16_t segment, uint16_t owner) {
    ControlBlock(pc_, static_cast<uint16_t>(segment - 1)).setOwner(owner);
}

std::vector<MemoryBlock> SimulatedDos::memoryChain() const {
    std::vector<MemoryBlock> chain;
    uint16_t segment = firstMcbSegment;
    for (int count = 0; count < chainLimit; ++count) {
        const ControlBlock block(pc_, segment);
        if (block.signature() != middleBlock && block.signature() != lastBlock) break;
        MemoryBlock entry{segment, static_cast<char>(block.signature()), block.owner(), block.size(), ""};
        for (uint16_t index = 0; index < nameLength; ++index) {
            const uint8_t byte = pc_.readByte(segment, static_cast<uint16_t>(nameOffset + index));
            if (byte == 0) break;
            entry.name += static_cast<char>(byte);
        }
        chain.push_back(entry);
        if (block.last() || block.next() > chainEnd()) break;
        segment = static_cast<uint16_t>(block.next());
    }
    return chain;
}

uint16_t SimulatedDos::largestFreeBlock() const {
    uint16_t largest = 0;
    for (const MemoryBlock& block : memoryChain()) {
        if (block.owner == freeOwner) largest = std::max(largest, block.paragraphs);
    }
    return largest;
}

// ---- INT 21h 48h, 49h, 4Ah.

void SimulatedDos::allocateMemory(Registers& r) {
    DosError error = DosError::None;
    uint16_t largest = 0;
    const uint16_t segment = allocateBlock(r.bx, currentPsp_, error, largest);
    if (error != DosError::None) {
        fail(r, error);
        r.bx = largest;
        return;
    }
    r.ax = segment;
    succeed(r);
}

void SimulatedDos::freeMemory(Registers& r) {
    const DosError error = freeBlock(r.es);
    if (error != DosError::None) return fail(r, error);
    succeed(r);
}

void SimulatedDos::resizeMemory(Registers& r) {
    uint16_t largest = 0;
    const DosError error = resizeBlock(r.es, r.bx, largest);
    if (error != DosError::None) {
        fail(r, error);
        if (error == DosError::NotEnoughMemory) r.bx = largest;
        return;
    }
    succeed(r);
}

void SimulatedDos::strategyCall(Registers& r) {
    switch (lowByte(r.ax)) {
    case getStrategy:
        r.ax = allocationStrategy_;
        return succeed(r);
    case setStrategy:
        for (uint16_t upper : upperMemoryBits) {
            if ((r.bx & ~fitBits) == upper && (r.bx & fitBits) <= lastFit) {
                allocationStrategy_ = r.bx;
                return succeed(r);
            }
        }
        return fail(r, DosError::InvalidFunction);
    case getUpperLink:
        r.ax = makeWord(highByte(r.ax), upperMemoryLinked_ ? 1 : 0);
        return succeed(r);
    case setUpperLink:
        if (r.bx > 1) return fail(r, DosError::InvalidFunction);
        linkUpperMemory(r.bx == 1);
        return succeed(r);
    default:
        return fail(r, DosError::InvalidFunction);
    }
}

}  // namespace host
