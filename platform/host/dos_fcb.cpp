// INT 21h 29h: a file name parsed into an FCB, as MS-DOS parses it, and the
// two FCBs a shell fills from a program's command tail before it runs it.
#include <string.h>

#include "platform/host/simulated_dos.h"

namespace host {

namespace {

using platform::highByte;
using platform::lowByte;
using platform::makeWord;

// AL bits of function 29h.
constexpr uint8_t skipSeparators = 0x01;
constexpr uint8_t keepDrive = 0x02;
constexpr uint8_t keepName = 0x04;
constexpr uint8_t keepExtension = 0x08;
// AL on return.
constexpr uint8_t noWildcards = 0x00;
constexpr uint8_t hasWildcards = 0x01;
constexpr uint8_t invalidDrive = 0xFF;

constexpr uint16_t nameField = 1;
constexpr uint16_t nameLength = 8;
constexpr uint16_t extensionField = 9;
constexpr uint16_t extensionLength = 3;
constexpr uint8_t lastDriveNumber = 3;  // C:, counted from A: = 1

bool isBlank(uint8_t c) { return c == ' ' || c == '\t'; }
// Skipped once in front of a name when AL bit 0 is set.
bool isLeadingSeparator(uint8_t c) { return c != 0 && strchr(":.;,=+", c) != nullptr; }
// End a name: control characters, blanks and MS-DOS's terminator set.
bool isTerminator(uint8_t c) { return c <= ' ' || strchr(".\"/\\[]:|<>+=;,", c) != nullptr; }
uint8_t upper(uint8_t c) { return (c >= 'a' && c <= 'z') ? static_cast<uint8_t>(c - 'a' + 'A') : c; }

}  // namespace

// One field (name or extension) from DS:at into ES:DI+field. Characters
// past the field's width are skipped; "*" fills the rest with "?". An empty
// field is left as it was when keep is set, blanked otherwise.
uint16_t SimulatedDos::parseFcbField(const Registers& r, uint16_t at, uint16_t field, uint16_t width, bool keep,
                                     bool& wildcards) {
    std::string text;
    bool star = false;
    for (uint8_t c; !isTerminator(c = pc_.readByte(r.ds, at)); ++at) {
        if (star || text.size() >= width) continue;
        if (c == '*') {
            star = wildcards = true;
            text.append(width - text.size(), '?');
            continue;
        }
        if (c == '?') wildcards = true;
        text.push_back(static_cast<char>(upper(c)));
    }
    if (text.empty() && keep) return at;
    text.resize(width, ' ');
    for (uint16_t i = 0; i < width; ++i)
        pc_.writeByte(r.es, static_cast<uint16_t>(r.di + field + i), static_cast<uint8_t>(text[i]));
    return at;
}

void SimulatedDos::parseFileName(Registers& r) {
    const uint8_t options = lowByte(r.ax);
    uint16_t at = r.si;
    if (options & skipSeparators) {
        while (isBlank(pc_.readByte(r.ds, at))) ++at;
        if (isLeadingSeparator(pc_.readByte(r.ds, at))) ++at;
        while (isBlank(pc_.readByte(r.ds, at))) ++at;
    }
    uint8_t result = noWildcards;
    const uint8_t letter = upper(pc_.readByte(r.ds, at));
    if (letter >= 'A' && letter <= 'Z' && pc_.readByte(r.ds, static_cast<uint16_t>(at + 1)) == ':') {
        const uint8_t drive = static_cast<uint8_t>(letter - 'A' + 1);
        if (drive > lastDriveNumber) result = invalidDrive;
        pc_.writeByte(r.es, r.di, drive);
        at = static_cast<uint16_t>(at + 2);
    } else if (!(options & keepDrive)) {
        pc_.writeByte(r.es, r.di, 0);  // the default drive
    }
    bool wildcards = false;
    at = parseFcbField(r, at, nameField, nameLength, options & keepName, wildcards);
    if (pc_.readByte(r.ds, at) == '.') {
        at = parseFcbField(r, static_cast<uint16_t>(at + 1), extensionField, extensionLength, options & keepExtension,
                           wildcards);
    } else if (!(options & keepExtension)) {
        for (uint16_t i = 0; i < extensionLength; ++i)
            pc_.writeByte(r.es, static_cast<uint16_t>(r.di + extensionField + i), ' ');
    }
    if (result != invalidDrive && wildcards) result = hasWildcards;
    r.si = at;
    r.ax = makeWord(highByte(r.ax), result);
}

void SimulatedDos::parseShellFcbs(uint16_t tailSegment, uint16_t tailOffset, uint16_t fcbSegment,
                                  uint16_t firstFcbOffset, uint16_t secondFcbOffset) {
    Registers r{};
    r.ax = makeWord(0x29, skipSeparators);
    r.ds = tailSegment;
    r.si = static_cast<uint16_t>(tailOffset + 1);
    r.es = fcbSegment;
    r.di = firstFcbOffset;
    parseFileName(r);
    r.ax = makeWord(0x29, skipSeparators);
    r.di = secondFcbOffset;
    parseFileName(r);
}

}  // namespace host
