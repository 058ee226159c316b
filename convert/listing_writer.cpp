#include "convert/listing_writer.h"

#include <string.h>

#include "common/key_names.h"
#include "common/macro_file.h"
#include "common/text.h"
#include "common/text_format.h"
#include "convert/backup_file.h"
#include "convert/buffered_file.h"
#include "convert/console_messages.h"
#include "convert/file_names.h"
#include "convert/program_event.h"
#include "convert/raw_key.h"

namespace {

constexpr uint16_t itemCapacity = 320;  // the longest item is a match screen with 255 characters
constexpr uint32_t lineBufferBytes = 1024;

// The output line. Its text streams to the file when it outgrows the buffer;
// only its length and its last character matter afterwards, so any line
// limit works without a buffer of that size.
struct OutputLine {
    char text[lineBufferBytes];
    uint32_t buffered;  // characters still in text
    uint32_t length;    // characters in the whole line
};

enum ItemClass : int8_t { NoItemYet = 0, OneCharacterItem = 1, LongerItem = -1 };

struct ListingState {
    OutputFile listing;
    InputFile macros;
    OutputLine line;
    int8_t itemClass;
    ListingSettings settings;
};

ListingState state;

void emptyLine() { state.line.buffered = state.line.length = 0; }

// The line's text and one line feed. Under the trailing-space rule a final
// blank becomes "<Space>", which txt2kvn reads as the same key.
void writeLine(bool trailingSpaceRule) {
    OutputLine& line = state.line;
    if (trailingSpaceRule && line.buffered > 0 && line.text[line.buffered - 1] == ' ') {
        writeBytes(state.listing, line.text, line.buffered - 1);
        writeString(state.listing, "<Space>");
    } else {
        writeBytes(state.listing, line.text, line.buffered);
    }
    writeByte(state.listing, '\n');
    emptyLine();
}

void appendToLine(const char* item, uint32_t length) {
    OutputLine& line = state.line;
    line.length += length;
    // Most items of typed text are one character: no copy loop for them.
    if (length == 1 && line.buffered < lineBufferBytes) {
        line.text[line.buffered++] = *item;
        return;
    }
    while (length > 0) {
        if (line.buffered == lineBufferBytes) {
            // Keep the last character back for the trailing-space rule.
            writeBytes(state.listing, line.text, lineBufferBytes - 1);
            line.text[0] = line.text[lineBufferBytes - 1];
            line.buffered = 1;
        }
        uint32_t piece = lineBufferBytes - line.buffered;
        if (piece > length) piece = length;
        memcpy(line.text + line.buffered, item, piece);
        line.buffered += piece;
        item += piece;
        length -= piece;
    }
}

void addItem(const char* item, uint32_t length) {
    if (state.settings.separateText) {
        if (length == 1) {
            if (state.itemClass == LongerItem) writeLine(false);
            state.itemClass = OneCharacterItem;
        } else {
            if (state.itemClass == OneCharacterItem) writeLine(true);
            state.itemClass = LongerItem;
        }
    }
    if (state.line.length + length > state.settings.lineLimit) {
        writeLine(true);
        state.itemClass = NoItemYet;
    }
    appendToLine(item, length);
}

// One event as the listing shows it.
struct ListedEvent {
    uint16_t word;
    uint16_t position;                       // match screen: row - 1 low, column - 1 high
    uint8_t text[longestMatchText + 1];      // match screen text
    uint16_t textLength;                     // as far as the file holds it
};

bool formItemText(const ListedEvent& event, char* item, const char*& text);

bool shiftItem(uint8_t flags, char* item) {
    item[0] = '\0';
    if (flags == 0) return copyText(item, itemCapacity, "<Shift Clear>");
    if (flags & 8) appendText(item, itemCapacity, "<Alt>");
    if (flags & 4) appendText(item, itemCapacity, "<Ctrl>");
    if (flags & 2) appendText(item, itemCapacity, "<Left Shift>");
    if (flags & 1) appendText(item, itemCapacity, "<Right Shift>");
    return true;
}

// Forms the item: its text, in item or (a key's name) in the table itself,
// and its length (a match-screen text may hold a zero byte); false when a
// key word has no name in the table.
bool formItem(const ListedEvent& event, char* item, const char*& text, uint32_t& length) {
    if (!formItemText(event, item, text)) return false;
    length = textLength(text);
    if (eventKind(event.word) == MatchScreenEvent) {
        length = formatText(item, itemCapacity, "<Match Screen:%d,%d,", (event.position & 0xFF) + 1,
                            (event.position >> 8) + 1);
        for (uint16_t i = 0; i < event.textLength; ++i) item[length++] = static_cast<char>(event.text[i]);
        item[length++] = '>';
        item[length] = '\0';
    }
    return true;
}

bool formItemText(const ListedEvent& event, char* item, const char*& text) {
    text = item;
    uint8_t value = eventValue(event.word);
    switch (eventKind(event.word)) {
    case DelayEvent:
        formatText(item, itemCapacity, "<Delay:%d>", value);
        return true;
    case DelayAllEvent:
        formatText(item, itemCapacity, "<Delay All:%d>", value);
        return true;
    case MatchScreenEvent:
        return true;  // formed with its explicit length by formItem
    case PauseEvent:
        if (value == 0)
            copyText(item, itemCapacity, "<Pause>");
        else
            formatText(item, itemCapacity, "<Pause Until:%d>", value);
        return true;
    case PrintScreenEvent:
        copyText(item, itemCapacity, "<Print Screen>");
        return true;
    case ShiftStateEvent:
        return shiftItem(value, item);
    default:
        // Most items are key names: listed from the table, not copied.
        text = lookupKeyName(value, eventKind(event.word));
        return text != nullptr;
    }
}

bool readWord(uint16_t& word) { return ::readWord(state.macros, word); }

enum class MacroOutcome { Listed, UnknownKey, FileEnded };

void reportUnknownKey(uint16_t word) {
    printProblem("ERROR: Key=[%2x] Scan=[%2x] not found.\n", eventValue(word), eventKind(word));
}

MacroOutcome listEvents(uint16_t eventCount) {
    static ListedEvent event;
    static char item[itemCapacity];
    uint16_t remaining = eventCount;
    int repeatCount = 0;
    bool lastWasShift = false;
    bool programsMayFollow = true;
    emptyLine();
    while (remaining > 0) {
        if (!readWord(event.word)) return MacroOutcome::FileEnded;
        --remaining;
        if (programsMayFollow && eventKind(event.word) == ProgramEvent) {
            uint16_t words[mostProgramEventWords] = {event.word};
            uint16_t count = eventWordCount(event.word), got = 1;
            for (; got < count && got < mostProgramEventWords && remaining > 0; ++got, --remaining)
                if (!readWord(words[got])) return MacroOutcome::FileEnded;
            ProgramName name;
            // Any other word of this kind has no name, as before.
            if (programNameOf(words, got, name)) {
                addItem(item, formatProgramItem(name, item));
                continue;
            }
        }
        programsMayFollow = false;
        if (eventKind(event.word) == RepeatEvent) {
            repeatCount = eventValue(event.word) - 1;
            continue;
        }
        event.textLength = 0;
        if (eventKind(event.word) == MatchScreenEvent) {
            // The words counted off the remaining events; an event that runs
            // past the macro's end keeps only the text its words hold.
            event.position = 0;
            if (remaining > 0) {
                if (!readWord(event.position)) return MacroOutcome::FileEnded;
                --remaining;
            }
            uint16_t textWords = static_cast<uint16_t>((eventValue(event.word) + 1) / 2);
            for (uint16_t i = 0; i < textWords && remaining > 0; ++i) {
                uint16_t pair;
                if (!readWord(pair)) return MacroOutcome::FileEnded;
                --remaining;
                event.text[event.textLength++] = static_cast<uint8_t>(pair & 0xFF);
                event.text[event.textLength++] = static_cast<uint8_t>(pair >> 8);
            }
            if (event.textLength > eventValue(event.word)) event.textLength = eventValue(event.word);
        }
        uint32_t length = 0;
        const char* text;
        if (!formItem(event, item, text, length)) {
            writeLine(true);
            reportUnknownKey(event.word);
            return MacroOutcome::UnknownKey;
        }
        bool isShift = eventKind(event.word) == ShiftStateEvent;
        do {
            // txt2kvn joins shift keywords that stand side by side into one
            // word; a line break keeps two recorded shift changes apart.
            if (isShift && lastWasShift) {
                writeLine(true);
                state.itemClass = NoItemYet;
            }
            addItem(text, length);
            lastWasShift = isShift;
        } while (repeatCount-- > 0);
        repeatCount = 0;
    }
    return MacroOutcome::Listed;
}

// --- the lossless listing ---------------------------------------------------

constexpr uint8_t toggleBits = 0xF0;

// The text that txt2kvn reads back as exactly this key word, or nullptr:
// names it looks up as other words (the first row wins), bare application
// names, the empty name and the characters that end or break a line have
// none. The "<" key is written "<<".
const char* plainKeyToken(uint16_t word) {
    if (eventKind(word) > highestKeyScanCode) return nullptr;
    const char* name = lookupKeyName(eventValue(word), eventKind(word));
    if (name == nullptr || name[0] == '\0') return nullptr;
    uint32_t length = textLength(name);
    if (length > 1 && name[0] != '<') return nullptr;
    if (length == 1 && (name[0] == '\n' || name[0] == '\r' || name[0] == 0x1A)) return nullptr;
    uint8_t scanCode, character;
    NameComparison comparison = length == 1 ? NameComparison::Exact : NameComparison::IgnoringCase;
    if (!lookupKeyCode(name, static_cast<uint16_t>(length), comparison, scanCode, character) ||
        eventWord(scanCode, character) != word)
        return nullptr;
    return length == 1 && name[0] == '<' ? "<<" : name;
}

struct LosslessState {
    uint16_t runWord;      // the key txt2kvn holds as its pending run
    uint16_t runCount;     // how many of it in a row (0: none)
    bool lastWasShift;     // shift keywords side by side would join
    bool lastWasMatch;     // a ">" right behind a match screen would join its text
    bool otherEventListed; // a program event behind it would not compile
    uint16_t remaining;    // words of the macro not read yet
    bool pushedBack;
    uint16_t pushedWord;
};

LosslessState lossless;

bool nextWord(uint16_t& word) {
    if (lossless.pushedBack) {
        lossless.pushedBack = false;
        word = lossless.pushedWord;
        return true;
    }
    if (lossless.remaining == 0 || !readWord(word)) return false;
    --lossless.remaining;
    return true;
}

bool wordsLeft() { return lossless.pushedBack || lossless.remaining > 0; }

// Would a one-character item start a new line? Then it must not be the m
// or e of a line that txt2kvn would take for "Macro:" or "Endmacro".
bool oneCharacterStartsLine() {
    return state.line.length == 0 || state.line.length + 1 > state.settings.lineLimit ||
           (state.settings.separateText && state.itemClass == LongerItem);
}

void addLosslessItem(const char* text, uint32_t length, bool isShift) {
    if ((isShift && lossless.lastWasShift) || (lossless.lastWasMatch && text[0] == '>')) {
        writeLine(true);
        state.itemClass = NoItemYet;
    }
    addItem(text, length);
    lossless.lastWasShift = isShift;
    lossless.lastWasMatch = false;
}

void addRawWord(uint16_t word) {
    char raw[rawKeyLength + 1];
    formatRawKey(raw, word);
    addLosslessItem(raw, rawKeyLength, false);
    lossless.runCount = 0;  // txt2kvn ends its run before a raw word
}

// A key with a token: as itself while txt2kvn would not pack it with the
// keys before it (a third equal key would become a repeat), else raw.
void addKey(uint16_t word, const char* token) {
    bool sameRun = lossless.runCount > 0 && lossless.runWord == word;
    uint32_t length = textLength(token);
    char first = lowerAscii(token[0]);
    if ((sameRun && lossless.runCount >= 2) || (length == 1 && (first == 'm' || first == 'e') && oneCharacterStartsLine())) {
        addRawWord(word);
        return;
    }
    addLosslessItem(token, length, false);
    lossless.runCount = sameRun ? lossless.runCount + 1 : 1;
    lossless.runWord = word;
}

// A match screen as "<Match Screen:...>" when txt2kvn reads it back to the
// same words, else every word of it raw.
void addMatchScreen(uint16_t word) {
    static uint16_t words[2 + (longestMatchText + 1) / 2];
    uint16_t count = static_cast<uint16_t>(2 + (eventValue(word) + 1) / 2);
    uint16_t got = 0;
    words[got++] = word;
    while (got < count && nextWord(words[got])) ++got;
    uint8_t length = eventValue(word);
    uint16_t position = got > 1 ? words[1] : 0;
    bool plain = got == count && length > 0 && (position & 0xFF) < 100 && (position >> 8) < 80;
    static char item[itemCapacity + longestMatchText];
    uint32_t used = 0;
    if (plain)
        used = formatText(item, sizeof(item), "<Match Screen:%d,%d,", (position & 0xFF) + 1, (position >> 8) + 1);
    for (uint16_t i = 0; plain && i < length; ++i) {
        uint16_t pair = words[2 + i / 2];
        char c = static_cast<char>(i % 2 ? pair >> 8 : pair & 0xFF);
        if (c == '\n' || c == '\r' || c == 0x1A) plain = false;
        if (c == '>') item[used++] = '>';  // ">>" stands for one ">"
        item[used++] = c;
    }
    if (plain && length % 2 == 1 && (words[count - 1] >> 8) != 0) plain = false;  // txt2kvn pads with 0
    if (!plain) {
        for (uint16_t i = 0; i < got; ++i) addRawWord(words[i]);
        return;
    }
    item[used++] = '>';
    addLosslessItem(item, used, false);
    lossless.lastWasMatch = true;
    lossless.runCount = 0;
}

// A program event in front of every other event as "<Program:NAME>" when
// txt2kvn reads it back to the same words, else every word of it raw.
void addProgram(uint16_t word) {
    uint16_t words[mostProgramEventWords] = {word};
    uint16_t count = eventWordCount(word), got = 1;
    while (got < count && got < mostProgramEventWords && nextWord(words[got])) ++got;
    ProgramName name;
    if (lossless.otherEventListed || !programNameOf(words, got, name)) {
        for (uint16_t i = 0; i < got; ++i) addRawWord(words[i]);
        lossless.otherEventListed = true;
        return;
    }
    static char item[longestProgramItem + 1];
    addLosslessItem(item, formatProgramItem(name, item), false);
}

// A repeat of 3 to 255 in front of a key with a token lists as that many
// keys, as txt2kvn packs them again; any other repeat word stands raw.
void addRepeat(uint16_t word) {
    uint8_t count = eventValue(word);
    uint16_t key = 0;
    if (!nextWord(key)) {
        addRawWord(word);
        return;
    }
    const char* token = plainKeyToken(key);
    char first = token != nullptr ? lowerAscii(token[0]) : 0;
    bool joinsRun = lossless.runCount > 0 && lossless.runWord == key;
    if (count < 3 || token == nullptr || joinsRun || first == 'm' || first == 'e') {
        addRawWord(word);
        lossless.pushedBack = true;
        lossless.pushedWord = key;
        return;
    }
    uint32_t length = textLength(token);
    for (uint8_t i = 0; i < count; ++i) addLosslessItem(token, length, false);
    lossless.runWord = key;
    lossless.runCount = count;
}

void addLosslessEvent(uint16_t word) {
    static char item[itemCapacity];
    uint8_t value = eventValue(word);
    if (eventKind(word) == ProgramEvent) return addProgram(word);
    lossless.otherEventListed = true;
    switch (eventKind(word)) {
    case DelayEvent:
        formatText(item, itemCapacity, "<Delay:%d>", value);
        break;
    case DelayAllEvent:
        formatText(item, itemCapacity, "<Delay All:%d>", value);
        break;
    case PauseEvent:
        if (value == 0)
            copyText(item, itemCapacity, "<Pause>");
        else
            formatText(item, itemCapacity, "<Pause Until:%d>", value);
        break;
    case PrintScreenEvent:
        if (value != 0) return addRawWord(word);
        copyText(item, itemCapacity, "<Print Screen>");
        break;
    case ShiftStateEvent:
        // Lock and insert bits have no keyword; a number gives them all.
        if (value & toggleBits)
            formatText(item, itemCapacity, "<Shift Clear:%d>", value);
        else
            shiftItem(value, item);
        addLosslessItem(item, textLength(item), true);
        lossless.runCount = 0;
        return;
    case MatchScreenEvent:
        return addMatchScreen(word);
    case RepeatEvent:
        return addRepeat(word);
    default: {
        const char* token = plainKeyToken(word);
        if (token == nullptr) return addRawWord(word);
        return addKey(word, token);
    }
    }
    addLosslessItem(item, textLength(item), false);
    lossless.runCount = 0;  // a keyword stands alone in txt2kvn's run
}

MacroOutcome listEventsLossless(uint16_t eventCount) {
    lossless = LosslessState{};
    lossless.remaining = eventCount;
    emptyLine();
    uint16_t word;
    while (wordsLeft()) {
        if (!nextWord(word)) return MacroOutcome::FileEnded;
        addLosslessEvent(word);
    }
    return MacroOutcome::Listed;
}

void writeLosslessMacroLine(const MacroHeader& header) {
    uint16_t key = eventWord(header.scanCode, header.character);
    static const char* const names[] = {"<Alt>", "<Ctrl>", "<Left Shift>", "<Right Shift>"};
    static const uint8_t bits[] = {8, 4, 2, 1};
    for (uint8_t i = 0; i < 4; ++i)
        if (header.shiftMask & bits[i]) writeString(state.listing, names[i]);
    char text[24];  // "<Shift Clear:240>" or a raw word
    if (header.shiftMask & toggleBits) {
        formatText(text, sizeof(text), "<Shift Clear:%d>", header.shiftMask & toggleBits);
        writeString(state.listing, text);
    }
    const char* token = plainKeyToken(key);
    if (token == nullptr) {
        formatRawKey(text, key);
        token = text;
    }
    writeString(state.listing, token);
    writeByte(state.listing, '\n');
}

// -----------------------------------------------------------------------------

void writeShiftPrefixes(uint8_t shiftMask, const char* keyName) {
    if ((shiftMask & 8) && !containsText(keyName, "Alt")) writeString(state.listing, "<Alt>");
    if ((shiftMask & 4) && !containsText(keyName, "Ctrl")) writeString(state.listing, "<Ctrl>");
    if (shiftMask & 2) writeString(state.listing, "<Left Shift>");
    if (shiftMask & 1) writeString(state.listing, "<Right Shift>");
}

// Lists every macro record; returns the exit status.
int listMacros(const char* inputName) {
    for (;;) {
        uint8_t bytes[macroHeaderBytes];
        if (readBytes(state.macros, bytes, macroHeaderBytes) != macroHeaderBytes) {
            printProblem("File [%s] ends before its end record.\n", inputName);
            return 1;
        }
        MacroHeader header{bytes[0], bytes[1], bytes[2], static_cast<uint16_t>(bytes[3] | (bytes[4] << 8))};
        if (isTerminator(header)) return 0;
        writeString(state.listing, "Macro:");
        if (state.settings.lossless) {
            writeLosslessMacroLine(header);
            state.itemClass = NoItemYet;
            MacroOutcome outcome = listEventsLossless(header.eventCount);
            writeLine(true);
            writeString(state.listing, "Endmacro\n\n");
            if (outcome == MacroOutcome::FileEnded) {
                printProblem("File [%s] ends before its end record.\n", inputName);
                return 1;
            }
            continue;
        }
        const char* keyName = lookupKeyName(header.character, header.scanCode);
        if (keyName == nullptr) {
            printProblem("ERROR: Key=[%2x] Scan=[%2x] not found.\n", header.character, header.scanCode);
            return 1;
        }
        writeShiftPrefixes(header.shiftMask, keyName);
        writeString(state.listing, keyName);
        writeByte(state.listing, '\n');
        state.itemClass = NoItemYet;
        MacroOutcome outcome = listEvents(header.eventCount);
        if (outcome == MacroOutcome::UnknownKey) return 1;
        writeLine(true);
        writeString(state.listing, "Endmacro\n\n");
        if (outcome == MacroOutcome::FileEnded) {
            printProblem("File [%s] ends before its end record.\n", inputName);
            return 1;
        }
    }
}

}  // namespace

int listMacroFile(const char* inputName, const char* outputName, const ListingSettings& settings) {
    state.settings = settings;
    if (settings.lossless && state.settings.lineLimit > losslessLineLimit) state.settings.lineLimit = losslessLineLimit;
    if (!openInput(state.macros, inputName)) {
        printProblem("Macro file [%s] not found.\n", inputName);
        return 1;
    }
    // Creating the listing would empty the very file about to be read.
    if (platform::sameFile(inputName, outputName)) {
        printProblem("Text file [%s] is the macro file itself.\n", outputName);
        closeInput(state.macros);
        return 1;
    }
    static char backupName[fileNameCapacity];
    if (!keepOldFile(outputName, listingBackupExtension, inputName, "text file", backupName)) {
        closeInput(state.macros);
        return 1;
    }
    if (!createOutput(state.listing, outputName)) {
        printProblem("Text file [%s] could not be created.\n", outputName);
        closeInput(state.macros);
        return 1;
    }
    int status;
    uint8_t header[sizeof(MacroFileHeader)];
    uint32_t got = readBytes(state.macros, header, sizeof(header));
    if (got < macroMagicLength || !checkMagic(header)) {
        printProblem("File [%s] is not a MACRO file.\n", inputName);
        status = 1;
    } else if (got < sizeof(header)) {
        printProblem("File [%s] ends before its end record.\n", inputName);
        status = 1;
    } else {
        status = listMacros(inputName);
    }
    writeByte(state.listing, '\n');
    closeInput(state.macros);
    if (!closeOutput(state.listing)) {
        printProblem("Text file [%s] could not be written.\n", outputName);
        status = 1;
    }
    return status;
}
