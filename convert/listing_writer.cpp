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
    printMessage("ERROR: Key=[%2x] Scan=[%2x] not found.\n", eventValue(word), eventKind(word));
}

MacroOutcome listEvents(uint16_t eventCount) {
    static ListedEvent event;
    static char item[itemCapacity];
    uint16_t remaining = eventCount;
    int repeatCount = 0;
    bool lastWasShift = false;
    emptyLine();
    while (remaining > 0) {
        if (!readWord(event.word)) return MacroOutcome::FileEnded;
        --remaining;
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
            printMessage("File [%s] ends before its end record.\n", inputName);
            return 1;
        }
        MacroHeader header{bytes[0], bytes[1], bytes[2], static_cast<uint16_t>(bytes[3] | (bytes[4] << 8))};
        if (isTerminator(header)) return 0;
        writeString(state.listing, "Macro:");
        const char* keyName = lookupKeyName(header.character, header.scanCode);
        if (keyName == nullptr) {
            printMessage("ERROR: Key=[%2x] Scan=[%2x] not found.\n", header.character, header.scanCode);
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
            printMessage("File [%s] ends before its end record.\n", inputName);
            return 1;
        }
    }
}

}  // namespace

int listMacroFile(const char* inputName, const char* outputName, const ListingSettings& settings) {
    state.settings = settings;
    if (!openInput(state.macros, inputName)) {
        printMessage("Macro file [%s] not found.\n", inputName);
        return 1;
    }
    // Creating the listing would empty the very file about to be read.
    if (platform::sameFile(inputName, outputName)) {
        printMessage("Text file [%s] is the macro file itself.\n", outputName);
        closeInput(state.macros);
        return 1;
    }
    if (!keepOldFile(outputName, listingBackupExtension, inputName, "text file")) {
        closeInput(state.macros);
        return 1;
    }
    if (!createOutput(state.listing, outputName)) {
        printMessage("Text file [%s] could not be created.\n", outputName);
        closeInput(state.macros);
        return 1;
    }
    int status;
    uint8_t header[sizeof(MacroFileHeader)];
    uint32_t got = readBytes(state.macros, header, sizeof(header));
    if (got < macroMagicLength || !checkMagic(header)) {
        printMessage("File [%s] is not a MACRO file.\n", inputName);
        status = 1;
    } else if (got < sizeof(header)) {
        printMessage("File [%s] ends before its end record.\n", inputName);
        status = 1;
    } else {
        status = listMacros(inputName);
    }
    writeByte(state.listing, '\n');
    closeInput(state.macros);
    if (!closeOutput(state.listing)) {
        printMessage("Text file [%s] could not be written.\n", outputName);
        status = 1;
    }
    return status;
}
