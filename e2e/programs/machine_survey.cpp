// SURVEY.EXE: looks at the machine for the engine's end-to-end tests and
// writes what it sees into a file.
//
//   SURVEY VECTORS file   the vectors 09h, 13h, 16h, 1Ch, 28h: "09 SSSS:OOOO"
//   SURVEY MEMORY file    the DOS memory block chain, one block a line:
//                         "SSSS owner OOOO paragraphs N name NAME"
//   SURVEY UPPER file     the same with upper memory linked into the chain
//                         for the walk (the link as found afterwards): the
//                         blocks past the top of conventional memory too
//   SURVEY STACKS file    in every block that holds the measuring build's
//                         stack marks ("KVNSTACK"): "SSSS" and its ten
//                         words (the six interrupt entries, the popup's
//                         depth, its stack top, the program stack's top,
//                         the broken canaries)
//   SURVEY ENV file       this program's environment, one string a line
//   SURVEY HOG n          stays resident with all free memory but n
//                         paragraphs taken, for the "Not enough memory" path
//   SURVEY NOPRINTER      stays resident (its PSP only) as an INT 5 that
//                         ends every print screen as a BIOS does whose
//                         printer is missing: status FFh at 0050:0000
#include "platform/console.h"
#include "platform/file_io.h"
#include "platform/machine.h"
#include "program_support.h"

#include <stdint.h>

namespace {

using testprogram::sameText;

constexpr uint8_t hookedVectors[] = {0x09, 0x13, 0x16, 0x1C, 0x28, 0x2F};
constexpr uint8_t dosInterrupt = 0x21;
constexpr uint8_t listOfListsFunction = 0x52;
constexpr uint8_t allocateFunction = 0x48;
constexpr uint8_t strategyFunction = 0x58;
constexpr uint8_t getUpperLink = 0x02;
constexpr uint8_t setUpperLink = 0x03;
constexpr uint16_t blockHeaderParagraphs = 1;
constexpr int blockLimit = 200;
const char stackMarker[] = "KVNSTACK";
constexpr uint16_t stackMarkerLength = 8;
constexpr int stackMarkWords = 10;

char text[8192];
char* at = text;

void put(const char* piece) {
    while (*piece != 0 && at < text + sizeof text) *at++ = *piece++;
}

void putHex(uint32_t value, int digits) {
    char piece[9];
    for (int i = digits - 1; i >= 0; --i) {
        piece[i] = "0123456789ABCDEF"[value & 0xF];
        value >>= 4;
    }
    piece[digits] = 0;
    put(piece);
}

void putDecimal(uint32_t value) {
    char piece[11];
    int i = 10;
    piece[i] = 0;
    do {
        piece[--i] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    put(piece + i);
}

uint16_t firstBlock() {
    platform::Registers registers = {};
    registers.ax = platform::makeWord(listOfListsFunction, 0);
    registers.ds = registers.es = platform::dataSegment();
    platform::callInterrupt(dosInterrupt, registers);
    return platform::readFarWord(registers.es, static_cast<uint16_t>(registers.bx - 2));
}

void listVectors() {
    for (uint8_t number : hookedVectors) {
        putHex(number, 2);
        put(" ");
        putHex(platform::readFarWord(0, static_cast<uint16_t>(number * 4 + 2)), 4);
        put(":");
        putHex(platform::readFarWord(0, static_cast<uint16_t>(number * 4)), 4);
        put("\r\n");
    }
}

// Calls visit(header segment) for each block of the chain, up to the 'Z'.
template <typename Visit>
void walkBlocks(Visit visit) {
    uint16_t block = firstBlock();
    for (int i = 0; i < blockLimit; ++i) {
        uint8_t kind = platform::readFarByte(block, 0);
        if (kind != 'M' && kind != 'Z') return;
        visit(block);
        if (kind == 'Z') return;
        block = static_cast<uint16_t>(block + blockHeaderParagraphs + platform::readFarWord(block, 3));
    }
}

void listBlock(uint16_t block) {
    putHex(block, 4);
    put(" owner ");
    putHex(platform::readFarWord(block, 1), 4);
    put(" paragraphs ");
    putDecimal(platform::readFarWord(block, 3));
    put(" name ");
    for (uint16_t i = 8; i < 16; ++i) {
        char c = static_cast<char>(platform::readFarByte(block, i));
        if (c <= ' ' || c > '~') break;
        char piece[2] = {c, 0};
        put(piece);
    }
    put("\r\n");
}

// 5802h/5803h; false where DOS has no upper memory to link.
bool upperLink(uint8_t subfunction, uint16_t& linked) {
    platform::Registers registers = {};
    registers.ax = platform::makeWord(strategyFunction, subfunction);
    registers.bx = linked;
    registers.ds = registers.es = platform::dataSegment();
    platform::callInterrupt(dosInterrupt, registers);
    if (subfunction == getUpperLink) linked = platform::lowByte(registers.ax);
    return (registers.flags & platform::carryFlag) == 0;
}

void listWholeChain() {
    uint16_t found = 0;
    bool known = upperLink(getUpperLink, found);
    uint16_t linked = 1;
    if (known) upperLink(setUpperLink, linked);
    walkBlocks(listBlock);
    if (known) upperLink(setUpperLink, found);
}

bool markerAt(uint16_t segment, uint16_t offset) {
    for (uint16_t i = 0; i < stackMarkerLength; ++i)
        if (platform::readFarByte(segment, static_cast<uint16_t>(offset + i)) != static_cast<uint8_t>(stackMarker[i]))
            return false;
    return true;
}

void findStackMarks(uint16_t block) {
    uint16_t segment = static_cast<uint16_t>(block + blockHeaderParagraphs);
    uint32_t bytes = static_cast<uint32_t>(platform::readFarWord(block, 3)) * 16;
    if (bytes > 0xFFF0) bytes = 0xFFF0;
    if (segment == platform::dataSegment()) return;  // our own text buffer holds no marks
    for (uint32_t offset = 0; offset + stackMarkerLength + 2 * stackMarkWords <= bytes; offset += 2) {
        if (!markerAt(segment, static_cast<uint16_t>(offset))) continue;
        putHex(segment, 4);
        for (int w = 0; w < stackMarkWords; ++w) {
            put(" ");
            putDecimal(platform::readFarWord(segment, static_cast<uint16_t>(offset + stackMarkerLength + 2 * w)));
        }
        put("\r\n");
    }
}

extern "C" const uint16_t pspEnvironmentSegment;  // link.ld

void listEnvironment() {
    uint16_t segment = pspEnvironmentSegment;
    for (uint16_t at = 0; segment != 0 && at < 0x8000 && platform::readFarByte(segment, at) != 0; ++at) {
        for (; at < 0x8000; ++at) {
            char c = static_cast<char>(platform::readFarByte(segment, at));
            if (c == 0) break;
            char piece[2] = {c, 0};
            put(piece);
        }
        put("\r\n");
    }
}

// The largest free block, less what is to stay free, is allocated and kept
// with the program when it stays resident.
int hogMemory(uint16_t leaveFree) {
    platform::Registers registers = {};
    registers.ax = platform::makeWord(allocateFunction, 0);
    registers.bx = 0xFFFF;  // refused: BX says how much there is
    registers.ds = registers.es = platform::dataSegment();
    platform::callInterrupt(dosInterrupt, registers);
    uint16_t largest = registers.bx;
    if (largest > leaveFree + blockHeaderParagraphs) {
        registers = {};
        registers.ax = platform::makeWord(allocateFunction, 0);
        registers.bx = static_cast<uint16_t>(largest - leaveFree - blockHeaderParagraphs);
        registers.ds = registers.es = platform::dataSegment();
        platform::callInterrupt(dosInterrupt, registers);
    }
    return testprogram::keepResident(testprogram::wholeProgramParagraphs());
}

// The print screen of a BIOS whose printer never answers, as machine code
// in the command tail of the PSP, which nothing reads once the program
// runs: push ds; push ax; mov ax, 50h; mov ds, ax; mov byte [0], 0FFh;
// pop ax; pop ds; iret.
const uint8_t failingPrintScreen[] = {0x1E, 0x50, 0xB8, 0x50, 0x00, 0x8E, 0xD8, 0xC6,
                                      0x06, 0x00, 0x00, 0xFF, 0x58, 0x1F, 0xCF};
constexpr uint16_t commandTailOffset = 0x80;
constexpr uint8_t printScreenVector = 0x05;
constexpr uint16_t pspParagraphs = 0x10;

int standInForAMissingPrinter() {
    uint16_t psp = platform::dataSegment();  // tiny model: the PSP is our segment
    platform::copyToFar(psp, commandTailOffset, failingPrintScreen, sizeof failingPrintScreen);
    platform::disableInterrupts();
    platform::setVector(printScreenVector, platform::FarPointer{commandTailOffset, psp});
    platform::enableInterrupts();
    return testprogram::keepResident(pspParagraphs);
}

bool writeText(const char* name) { return testprogram::writeWholeFile(name, text, static_cast<uint32_t>(at - text)); }

}  // namespace

int programMain(int argc, char** argv) {
    if (argc == 2 && sameText(argv[1], "NOPRINTER")) return standInForAMissingPrinter();
    if (argc == 3) {
        if (sameText(argv[1], "VECTORS")) {
            listVectors();
            return writeText(argv[2]) ? 0 : 1;
        }
        if (sameText(argv[1], "MEMORY")) {
            walkBlocks(listBlock);
            return writeText(argv[2]) ? 0 : 1;
        }
        if (sameText(argv[1], "UPPER")) {
            listWholeChain();
            return writeText(argv[2]) ? 0 : 1;
        }
        if (sameText(argv[1], "STACKS")) {
            walkBlocks(findStackMarks);
            return writeText(argv[2]) ? 0 : 1;
        }
        if (sameText(argv[1], "ENV")) {
            listEnvironment();
            return writeText(argv[2]) ? 0 : 1;
        }
        if (sameText(argv[1], "HOG")) return hogMemory(static_cast<uint16_t>(testprogram::parseNumber(argv[2], 10)));
    }
    platform::writeConsoleText("Usage:  SURVEY VECTORS|MEMORY|UPPER|STACKS|ENV file, SURVEY HOG paragraphs, SURVEY NOPRINTER\n");
    return 1;
}
