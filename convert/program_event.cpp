#include "convert/program_event.h"

#include "common/text.h"

namespace {

// What DOS allows in a file name, near enough: the visible characters but
// the dot before an extension (and ">", which ends the name in a listing).
bool isNameCharacter(uint8_t c) { return c > ' ' && c < 0x7F && c != '.' && c != '>'; }

}  // namespace

bool programNameOf(const uint16_t* words, uint16_t count, ProgramName& name) {
    uint8_t length = eventValue(words[0]);
    if (eventKind(words[0]) != ProgramEvent || length == 0 || length > longestProgramName ||
        count != eventWordCount(words[0]))
        return false;
    name.length = length;
    for (uint16_t i = 0; i < length; ++i) {
        uint16_t pair = words[1 + i / 2];
        char c = static_cast<char>(i % 2 ? pair >> 8 : pair & 0xFF);
        // Lower case neither: txt2kvn stores upper case.
        if (!isNameCharacter(static_cast<uint8_t>(c)) || (c >= 'a' && c <= 'z')) return false;
        name.text[i] = c;
    }
    return length % 2 == 0 || (words[count - 1] >> 8) == 0;  // an odd name is padded with 0
}

uint16_t formatProgramItem(const ProgramName& name, char* item) {
    uint16_t used = 0;
    static const char prefix[] = "<Program:";
    for (const char* p = prefix; *p != '\0'; ++p) item[used++] = *p;
    for (uint16_t i = 0; i < name.length; ++i) item[used++] = name.text[i];
    item[used++] = '>';
    item[used] = '\0';
    return used;
}
