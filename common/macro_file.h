// The macro file and the in-memory macro store share one record layout, so
// loading is one read into the store and saving one write out of it.
#pragma once
#include <stdint.h>

constexpr uint16_t paragraphBytes = 16;
constexpr uint16_t macroMagicLength = 6;
extern const char macroMagic[macroMagicLength + 1];  // "KVN1.0", no zero on disk

// The 40 bytes in front of the store image. Fields are little-endian; the
// struct is packed so that it can be read and written as it stands.
struct __attribute__((packed)) MacroFileHeader {
    char magic[macroMagicLength];
    uint16_t storeParagraphs;  // storeBytes / 16 + 1: always 1 to 16 fill bytes
    uint16_t reserved1;
    uint16_t reserved2;
    uint8_t reservedTail[28];
};
static_assert(sizeof(MacroFileHeader) == 40, "macro file header is 40 bytes");

// One macro record starts with this; eventCount event words follow it. A
// record whose scanCode and character are both 0 ends the store.
struct __attribute__((packed)) MacroHeader {
    uint8_t scanCode;
    uint8_t character;
    uint8_t shiftMask;
    uint16_t eventCount;
};
static_assert(sizeof(MacroHeader) == 5, "macro header is 5 bytes");
constexpr uint16_t macroHeaderBytes = sizeof(MacroHeader);

// Event kinds: the high byte of an event word. Keys use 00h to F0h (their
// scan code); F2h to F8h are not assigned.
enum MacroEventKind : uint8_t {
    DelayEvent = 0xFF,
    PauseEvent = 0xFE,
    PrintScreenEvent = 0xFD,
    ShiftStateEvent = 0xFC,
    RepeatEvent = 0xFB,
    MatchScreenEvent = 0xFA,
    DelayAllEvent = 0xF9,
    // Limits its macro to one program: the low byte is the name's length,
    // the name (upper case) follows two characters to a word, first in the
    // low byte, as a match screen keeps its text. Only at a macro's start.
    ProgramEvent = 0xF1,
};
constexpr uint8_t longestProgramName = 8;  // a DOS file name without its extension
constexpr uint8_t highestKeyScanCode = 0xF0;
constexpr uint16_t noKeyEventWord = 0x00FF;  // NoKeyEvent: status reports no key waiting

// The engine addresses its store with 16-bit offsets and reads the body with
// one 16-bit count, so a loadable store has at most this many bytes.
constexpr uint16_t largestStoreBytes = 65519;
constexpr uint16_t largestStoreParagraphs = 4095;
constexpr uint8_t longestMatchText = 255;

inline uint8_t eventKind(uint16_t word) { return static_cast<uint8_t>(word >> 8); }
inline uint8_t eventValue(uint16_t word) { return static_cast<uint8_t>(word & 0xFF); }
inline uint16_t eventWord(uint8_t kind, uint8_t value) { return static_cast<uint16_t>((kind << 8) | value); }

bool checkMagic(const uint8_t* headerBytes);

struct StoreParagraphs {
    uint16_t storeParagraphs;
    uint16_t fillBytes;
};
// storeBytes / 16 + 1, not a rounding up: a 32-byte store gets 16 fill bytes.
StoreParagraphs storeParagraphsFor(uint32_t storeBytes);

// The offset behind the record at offset. A walk starts at 0 and stops at
// the first record whose scanCode and character are both 0.
uint32_t nextMacroRecord(const uint8_t* store, uint32_t offset);
bool isTerminator(const MacroHeader& header);

// Words the event occupies: a match-screen event carries its position and
// text, a program event its name, every other kind is one word.
uint16_t eventWordCount(uint16_t word);

void fillMacroFileHeader(MacroFileHeader& header, uint16_t storeParagraphs);
