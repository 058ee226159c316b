#include "resident/resident_removal.h"

#include "engine/dos_calls.h"
#include "engine/engine_state.h"
#include "engine/installation_check.h"
#include "engine/interrupt_hooks.h"
#include "engine/screen_output.h"
#include "platform/interrupt_entries.h"
#include "platform/transient.h"

namespace {

using platform::HookedInterrupt;

// Memory control blocks: 'M' for one with another behind it, 'Z' for the
// last; the owner's PSP at offset 1, the size in paragraphs at offset 3.
constexpr uint8_t middleBlock = 'M';
constexpr uint8_t lastBlock = 'Z';
constexpr uint16_t ownerOffset = 1;
constexpr uint16_t sizeOffset = 3;
// More than a program can own: the program, its environment and its store.
constexpr uint16_t mostOwnedBlocks = 8;
// A damaged chain must not keep the walk going for ever.
constexpr uint16_t mostBlocksWalked = 2048;

TRANSIENT_CONST const char notResident[] = "KVNRES is not resident.\n";
TRANSIENT_CONST const char interruptOpening[] = "INT ";
TRANSIENT_CONST const char hookedSince[] = "h was hooked by another program after KVNRES: nothing changed.\n";
TRANSIENT_CONST const char busyInInterrupt[] = "KVNRES is busy in an interrupt: nothing changed.\n";
TRANSIENT_CONST const char blocksKept[] = " of its memory blocks.\n";
TRANSIENT_CONST const char removedButKept[] = "KVNRES removed, but DOS kept ";
TRANSIENT_CONST const char removed[] = "KVNRES removed from memory.\n";

TRANSIENT_CODE uint8_t number(HookedInterrupt vector) { return static_cast<uint8_t>(vector); }

TRANSIENT_CODE bool sameAddress(platform::FarPointer a, platform::FarPointer b) {
    return a.offset == b.offset && a.segment == b.segment;
}

// The vectors the copy hooked, in the order they were hooked: the engine's
// five, then the installation check.
struct Hooked {
    HookedInterrupt vector;
    platform::FarPointer previous;
};

TRANSIENT_CODE uint16_t hookedVectors(const ResidentCopy& copy, Hooked (&hooked)[engineHookCount + 1]) {
    uint16_t count = 0;
    uint16_t feed = residentValue(copy, bufferFeed);
    for (const EngineHook& hook : engineHooks)
        if (isHookedWith(hook, feed)) hooked[count++] = {hook.vector, residentValue(copy, *hook.previous)};
    hooked[count++] = {HookedInterrupt::Multiplex, residentValue(copy, previousMultiplex)};
    return count;
}

TRANSIENT_CODE char hexDigit(uint8_t value) { return static_cast<char>(value < 10 ? '0' + value : 'A' + value - 10); }

// The first vector that no longer points at the copy's entry, or null.
TRANSIENT_CODE const Hooked* vectorHookedSince(const ResidentCopy& copy, const Hooked* hooked, uint16_t count) {
    for (uint16_t i = 0; i < count; ++i) {
        uint8_t vector = number(hooked[i].vector);
        if (!sameAddress(platform::getVector(vector), platform::entryAddress(hooked[i].vector, copy.dataSegment)))
            return &hooked[i];
    }
    return nullptr;
}

// Every block the copy owns besides its program block, found before any is
// freed: freeing may merge neighbours and move the headers the walk reads.
// A copy loaded high has blocks in upper memory, which the chain shows only
// while it is linked in; DOS's default is unlinked, so the walk links it
// for itself and puts it back as it found it.
TRANSIENT_CODE uint16_t otherOwnedBlocks(uint16_t owner, uint16_t (&blocks)[mostOwnedBlocks]) {
    bool linkKnown = false;
    bool wasLinked = dosUpperMemoryLinked(linkKnown);
    if (linkKnown && !wasLinked) dosLinkUpperMemory(true);
    uint16_t count = 0;
    uint16_t header = dosFirstMemoryBlock();
    for (uint16_t walked = 0; walked < mostBlocksWalked; ++walked) {
        uint8_t kind = platform::readFarByte(header, 0);
        if (kind != middleBlock && kind != lastBlock) break;
        uint16_t paragraphs = platform::readFarWord(header, sizeOffset);
        uint16_t block = static_cast<uint16_t>(header + 1);
        if (platform::readFarWord(header, ownerOffset) == owner && block != owner && count < mostOwnedBlocks)
            blocks[count++] = block;
        if (kind == lastBlock) break;
        header = static_cast<uint16_t>(header + paragraphs + 1);
    }
    if (linkKnown && !wasLinked) dosLinkUpperMemory(false);
    return count;
}

}  // namespace

TRANSIENT_CODE int removeResidentCopy(const MultiplexSurvey& survey) {
    if (survey.found == CopyFound::None) return refuse(notResident);
    if (survey.found == CopyFound::OtherBuild)
        return refuse(otherBuildMessage);
    const ResidentCopy& copy = survey.copy;

    Hooked hooked[engineHookCount + 1];
    uint16_t count = hookedVectors(copy, hooked);
    if (const Hooked* since = vectorHookedSince(copy, hooked, count)) {
        uint8_t vector = number(since->vector);
        const char digits[] = {hexDigit(vector >> 4), hexDigit(vector & 0x0F), 0};
        return refuse(interruptOpening, digits, hookedSince);
    }
    if (const char* refusal = claimResidentEngine(copy)) return refuse(refusal);
    if (!platform::entriesIdleIn(copy.dataSegment)) {
        releaseResidentEngine(copy);
        return refuse(busyInInterrupt);
    }

    // In the reverse order of hooking: the installation check first, so that
    // nothing finds a copy half taken out. Each is one DOS call: an
    // interrupt between two of them meets a whole engine still chained in.
    for (uint16_t i = count; i-- > 0;) {
        platform::disableInterrupts();
        platform::setVector(number(hooked[i].vector), hooked[i].previous);
        platform::enableInterrupts();
    }
    // Nothing calls into the copy any more; its claim goes before its memory.
    releaseResidentEngine(copy);

    // The program block is the PSP's own, freed by its segment whatever the
    // walk saw: that is the one block a removal must not leave behind.
    uint16_t blocks[mostOwnedBlocks];
    uint16_t owned = otherOwnedBlocks(copy.programSegment, blocks);
    uint16_t kept = 0;
    for (uint16_t i = 0; i < owned; ++i)
        if (!dosFree(blocks[i])) ++kept;
    if (!dosFree(copy.programSegment)) ++kept;
    if (kept != 0) return refuse(removedButKept, decimalText(kept), blocksKept);
    printString(removed);
    return 0;
}
