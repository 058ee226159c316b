/*
 * Recognises and fills the file header, sizes the store in paragraphs and steps through its
 * records; a walk tests each record with isTerminator before nextMacroRecord passes it.
 */
#include "common/macro_file.h"

const char macroMagic[macroMagicLength + 1] = "KVN1.0";

bool checkMagic(const uint8_t* headerBytes) {
    for (uint16_t i = 0; i < macroMagicLength; ++i)
        if (headerBytes[i] != static_cast<uint8_t>(macroMagic[i])) return false;
    return true;
}

StoreParagraphs storeParagraphsFor(uint32_t storeBytes) {
    // 65,519 bytes give 4,094 + 1 = 4,095 paragraphs and 1 fill byte.
    uint32_t paragraphs = storeBytes / paragraphBytes + 1;
    return {static_cast<uint16_t>(paragraphs), static_cast<uint16_t>(paragraphs * paragraphBytes - storeBytes)};
}

uint32_t nextMacroRecord(const uint8_t* store, uint32_t offset) {
    uint16_t eventCount = static_cast<uint16_t>(store[offset + 3] | (store[offset + 4] << 8));
    return offset + macroHeaderBytes + 2u * eventCount;
}

bool isTerminator(const MacroHeader& header) { return header.scanCode == 0 && header.character == 0; }

uint16_t eventWordCount(uint16_t word) {
    // The inner + 1 rounds an odd text up to a whole word: FA05h takes 2 + 3 = 5 words.
    if (eventKind(word) == MatchScreenEvent) return static_cast<uint16_t>(2 + (eventValue(word) + 1) / 2);
    if (eventKind(word) == ProgramEvent) return static_cast<uint16_t>(1 + (eventValue(word) + 1) / 2);
    return 1;
}

void fillMacroFileHeader(MacroFileHeader& header, uint16_t storeParagraphs) {
    uint8_t* bytes = reinterpret_cast<uint8_t*>(&header);
    // Clearing must come first: it zeroes the reserved fields and would wipe the magic.
    for (uint16_t i = 0; i < sizeof(MacroFileHeader); ++i) bytes[i] = 0;
    for (uint16_t i = 0; i < macroMagicLength; ++i) header.magic[i] = macroMagic[i];
    header.storeParagraphs = storeParagraphs;
}
