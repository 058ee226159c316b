#include "convert/listing_compiler.h"

#include "common/key_aliases.h"
#include "common/macro_file.h"
#include "common/text.h"
#include "convert/backup_file.h"
#include "convert/buffered_file.h"
#include "convert/compile_warnings.h"
#include "convert/console_messages.h"
#include "convert/file_names.h"
#include "convert/key_sections.h"
#include "convert/listing_tokens.h"
#include "convert/near_miss_lines.h"
#include "platform/console.h"

namespace {

// Key tokens are also read from here on, the first column behind the six characters of "macro:".
constexpr uint16_t macroLineKeyColumn = 6;  // the caret stands under the key part
// The count has to fit one byte. A run of 300 equal keys is therefore stored as a run of 255 and
// one of 45.
constexpr uint8_t longestRun = 255;

// Equal keys that have been read but are not yet in the event buffer. A count of 0 means nothing
// is pending, whatever word holds.
struct PendingRun {
    uint16_t word;
    uint8_t count;
};

struct CompilerState {
    InputFile text;
    DirectOutput macros;
    MacroHeader header;
    bool macroBegun;
    bool inBody;
    uint16_t events[mostMacroEvents];
    uint16_t eventCount;
    bool tooManyEvents;
    PendingRun run;
    // A program event may stand only in front of every other event.
    bool otherEventSeen;
    // The macro is for some programs only: it hides no later macro on its key.
    bool programsNamed;
    uint32_t lineNumber;
    uint32_t macroLineNumber;
    uint32_t storeBytes;
    uint32_t compiledStoreBytes;
    char line[longestListingLine + 1];
    uint16_t lineLength;
    CompileOptions options;
    const char* textName;
    // The second reading of the text, which only prints the warnings: no
    // events are kept, nothing is written, and the event buffer holds the
    // macro keys seen.
    bool warningPass;
};

CompilerState state;

// A full buffer drops the word and raises tooManyEvents; compileText stops on that flag once the
// line is done. The warning pass must store nothing, since the buffer is lent out then.
void appendEvent(uint16_t word) {
    if (state.warningPass) return;
    if (state.eventCount == mostMacroEvents) {
        state.tooManyEvents = true;
        return;
    }
    state.events[state.eventCount++] = word;
}

// Moves the pending run into the event buffer. Three or more equal keys become two words, so five
// of them are stored as a RepeatEvent word with 5 and then the key; one or two are stored plainly,
// since packing two would save nothing. With no run pending it does nothing, so callers need not
// test first.
void flushRun() {
    PendingRun& run = state.run;
    if (run.count >= 3) {
        appendEvent(eventWord(RepeatEvent, run.count));
        appendEvent(run.word);
    } else {
        for (uint8_t i = 0; i < run.count; ++i) appendEvent(run.word);
    }
    run.count = 0;
}

// A check writes nothing at all.
void emitBytes(const void* bytes, uint32_t count) {
    if (!state.options.checkOnly && !state.warningPass) writeBytes(state.macros, bytes, count);
}

void closeMacro() {
    flushRun();
    state.header.eventCount = state.eventCount;
    uint8_t bytes[macroHeaderBytes] = {state.header.scanCode, state.header.character, state.header.shiftMask,
                                       static_cast<uint8_t>(state.eventCount & 0xFF),
                                       static_cast<uint8_t>(state.eventCount >> 8)};
    emitBytes(bytes, macroHeaderBytes);
    // The file's words are little-endian, as they stand in memory here.
    static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "event words are written as they are held");
    emitBytes(state.events, 2u * state.eventCount);
    state.storeBytes += macroHeaderBytes + 2u * state.eventCount;
    // Known only now whether it named programs.
    if (!state.programsNamed)
        rememberMacroKey(eventWord(state.header.scanCode, state.header.character), state.header.shiftMask,
                         state.macroLineNumber);
}

// "FILE:LINE:COLUMN: error: " for editors, columns from 1.
void printEditorPrefix(uint32_t line, uint16_t column) {
    printProblem("%s:%lu:%u: error: ", state.textName, static_cast<unsigned long>(line), column + 1u);
}

// The message, the whole line as read and a caret under the column.
void reportLineError(const char* message, uint16_t caretColumn) {
    if (state.options.editorMessages) {
        printEditorPrefix(state.lineNumber, caretColumn);
        printProblem(message, state.lineNumber);
        printProblem("\n");
    }
    printProblem(message, state.lineNumber);
    printProblem("\n");
    platform::writeProblem(state.line, state.lineLength);
    printProblem("\n");
    for (uint16_t i = 0; i < caretColumn; ++i) printProblem(" ");
    printProblem("^\n");
}

const char* const keyDefinitionIncorrect = "Key definition incorrect on line %d.";

// A bracketed name that is in no row: the error, then the names it is
// nearest to, when one is near.
void reportKeyError(uint16_t caretColumn, uint16_t tokenStart) {
    reportLineError(keyDefinitionIncorrect, caretColumn);
    if (state.line[tokenStart] != '<') return;
    uint16_t end = static_cast<uint16_t>(tokenStart + 1);
    while (end < state.lineLength && state.line[end] != '>' && state.line[end] != ':') ++end;
    if (end < state.lineLength) ++end;
    const char* names[mostKeySuggestions];
    uint8_t count = suggestKeyNames(state.line + tokenStart, static_cast<uint16_t>(end - tokenStart), names);
    if (count == 0) return;
    printProblem("Did you mean %s", names[0]);
    for (uint8_t i = 1; i < count; ++i) printProblem(i + 1 == count ? " or %s" : ", %s", names[i]);
    printProblem("?\n");
}

// The default for line is evaluated at each call, so it is the line being compiled at that moment.
void warnAt(WarningKind kind, uint16_t column, uint32_t line = state.lineNumber) {
    CompileWarning warning{};
    warning.kind = kind;
    warning.line = line;
    warning.column = column;
    addWarning(warning);
}

// The compile goes on with the low 8 bits, and the warning carries both numbers: for 300 as
// written, value is 44.
void noteLargeNumber(const ListingToken& token) {
    if (!token.numberTooLarge) return;
    CompileWarning warning{};
    warning.kind = WarningKind::NumberTooLarge;
    warning.line = state.lineNumber;
    warning.column = token.start;
    warning.number = token.number;
    warning.hugeNumber = token.hugeNumber;
    warning.value = token.value;
    addWarning(warning);
}

// A macro key that can never start its macro compiles all the same; the
// user hears why.
void checkMacroKey() {
    constexpr uint8_t heldShiftBits = 0x0F;
    const MacroHeader& header = state.header;
    uint16_t word = eventWord(header.scanCode, header.character);
    CompileWarning warning{};
    warning.line = state.lineNumber;
    warning.column = macroLineKeyColumn;
    warning.word = word;
    warning.value = header.shiftMask;
    uint32_t earlierLine = 0;
    bool sameShifts = false;
    if (header.shiftMask & ~heldShiftBits) {
        warning.kind = WarningKind::ToggleShifts;
        addWarning(warning);
    } else if (!typableWithShifts(word, header.shiftMask)) {
        warning.kind = WarningKind::UntypableKey;
        addWarning(warning);
    } else if (findHidingMacro(word, header.shiftMask, earlierLine, sameShifts)) {
        warning.kind = WarningKind::SameKey;
        warning.number = earlierLine;
        warning.value = sameShifts;
        addWarning(warning);
    }
}

char upperLetter(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - ('a' - 'A')) : c; }

// "<Program:NAME>" at start, in front of every other event of the macro:
// no row of the key-name table, so it comes here when a token is in none.
// F1h with the name's length, then the name in upper case, two characters
// to a word as a match screen keeps its text. A name is a DOS file name
// without its extension: 1 to 8 characters, no blank, no dot.
bool compileProgramEvent(uint16_t start, uint16_t& at) {
    static const char keyword[] = "<program:";
    constexpr uint16_t keywordLength = sizeof keyword - 1;
    const char* line = state.line;
    if (state.otherEventSeen || start + keywordLength >= state.lineLength ||
        !sameIgnoringCase(line + start, keyword, keywordLength))
        return false;
    uint16_t name = static_cast<uint16_t>(start + keywordLength), end = name;
    for (; end < state.lineLength && line[end] != '>'; ++end)
        if (static_cast<uint8_t>(line[end]) <= ' ' || line[end] == '.') return false;
    uint16_t length = static_cast<uint16_t>(end - name);
    if (end == state.lineLength || length == 0 || length > longestProgramName) return false;
    appendEvent(eventWord(ProgramEvent, static_cast<uint8_t>(length)));
    for (uint16_t i = 0; i < length; i += 2) {
        char second = i + 1 < length ? upperLetter(line[name + i + 1]) : '\0';
        appendEvent(eventWord(static_cast<uint8_t>(second), static_cast<uint8_t>(upperLetter(line[name + i]))));
    }
    at = static_cast<uint16_t>(end + 1);
    state.programsNamed = true;
    return true;
}

bool compileMacroLine() {
    if (state.macroBegun) closeMacro();
    state.header = MacroHeader{0, 0, 0, 0};
    for (uint16_t at = macroLineKeyColumn; at < state.lineLength;) {
        ListingToken token;
        if (!readListingToken(state.line, state.lineLength, at, token)) {
            reportKeyError(macroLineKeyColumn, token.start);
            return false;
        }
        noteLargeNumber(token);
        if (token.kind == ShiftStateEvent && !token.rawWord) {
            state.header.shiftMask |= token.value;
        } else {
            state.header.scanCode = token.kind;
            state.header.character = token.value;
        }
    }
    if (state.header.scanCode == 0 && state.header.character == 0) {
        reportLineError("No key definition for Macro on line %d.", macroLineKeyColumn);
        return false;
    }
    checkMacroKey();
    state.eventCount = 0;
    state.run.count = 0;
    state.otherEventSeen = state.programsNamed = false;
    state.macroBegun = true;
    state.inBody = true;
    state.macroLineNumber = state.lineNumber;
    return true;
}

bool compileBodyLine() {
    uint16_t at = 0;
    while (at < state.lineLength) {
        ListingToken token;
        if (!readListingToken(state.line, state.lineLength, at, token)) {
            if (compileProgramEvent(token.start, at)) continue;
            reportKeyError(token.start, token.start);
            return false;
        }
        state.otherEventSeen = true;
        noteLargeNumber(token);
        if (token.kind > highestKeyScanCode || token.rawWord) flushRun();
        if (token.kind == ShiftStateEvent && !token.rawWord) {
            // A row of shift keywords becomes one word; it never spans lines.
            uint8_t flags = token.value;
            bool more = false;
            while (at < state.lineLength) {
                if (!readListingToken(state.line, state.lineLength, at, token)) {
                    reportKeyError(token.start, token.start);
                    return false;
                }
                noteLargeNumber(token);
                if (token.kind != ShiftStateEvent || token.rawWord) {
                    more = true;
                    break;
                }
                flags |= token.value;
            }
            appendEvent(eventWord(ShiftStateEvent, flags));
            if (!more) break;
            if (token.rawWord) flushRun();
        }
        if (token.rawWord) {
            // Stored as it stands: never part of a run, never a keyword.
            appendEvent(eventWord(token.kind, token.value));
            continue;
        }
        if (token.kind == MatchScreenEvent) {
            MatchScreenText match;
            if (!token.endsAtColon || !readMatchScreenText(state.line, state.lineLength, at, match)) {
                reportLineError(keyDefinitionIncorrect, token.start);
                return false;
            }
            appendEvent(eventWord(MatchScreenEvent, match.length));
            appendEvent(eventWord(match.column, match.row));
            uint16_t from = match.textStart;
            for (uint16_t i = 0; i < match.length; i += 2) {
                uint8_t first = static_cast<uint8_t>(nextMatchTextByte(state.line, from));
                uint8_t second = i + 1 < match.length ? static_cast<uint8_t>(nextMatchTextByte(state.line, from)) : 0;
                appendEvent(eventWord(second, first));
            }
            continue;
        }
        uint16_t word = eventWord(token.kind, token.value);
        if (state.run.count > 0 && state.run.word == word && state.run.count < longestRun) {
            ++state.run.count;
        } else {
            flushRun();
            state.run = PendingRun{word, 1};
        }
    }
    return true;
}

// KVNRES and KVNRUN keep 512 bytes for recording beside a loaded file,
// within the 65,535 bytes a 16-bit offset reaches: a larger file leaves less.
void noteRecordingRoom(uint32_t storeBytes) {
    constexpr uint32_t largestEngineStore = 0xFFFF;
    constexpr uint32_t usualRoom = 512;
    uint32_t body = uint32_t{storeParagraphsFor(storeBytes).storeParagraphs} * paragraphBytes;
    if (storeBytes > largestStoreBytes || body + usualRoom <= largestEngineStore) return;
    CompileWarning warning{};
    warning.kind = WarningKind::LittleRoom;
    warning.number = largestEngineStore - body;
    addWarning(warning);
}

// A line that compiles as a comment, or as keys, but was meant as a macro
// or end line.
void checkNearMiss() {
    uint16_t column = 0;
    NearMiss miss = findNearMiss(state.line, state.lineLength, state.inBody, column);
    if (miss == NearMiss::None) return;
    CompileWarning warning{};
    warning.kind = WarningKind::NearMissLine;
    warning.line = state.lineNumber;
    warning.column = column;
    warning.value = static_cast<uint8_t>(miss);
    addWarning(warning);
}

using LineRead = TextLine;

LineRead readLine() { return readTextLine(state.text, state.line, longestListingLine, state.lineLength); }

// Compiles the whole text; false after an error (already reported).
bool compileText() {
    for (;;) {
        LineRead read = readLine();
        if (read == LineRead::EndOfText) break;
        ++state.lineNumber;
        if (read == LineRead::TooLong) {
            const char* const tooLong = "Line %d is longer than 1023 characters.\n";
            if (state.options.editorMessages) printEditorPrefix(state.lineNumber, longestListingLine), printProblem(tooLong, state.lineNumber);
            printProblem(tooLong, state.lineNumber);
            return false;
        }
        bool compiled = true;
        if (state.lineLength >= 6 && sameIgnoringCase(state.line, "macro:", 6)) {
            compiled = compileMacroLine();
        } else if (state.lineLength >= 8 && sameIgnoringCase(state.line, "endmacro", 8)) {
            state.inBody = false;
        } else {
            checkNearMiss();
            if (state.inBody) compiled = compileBodyLine();
        }
        if (!compiled) return false;
        if (state.tooManyEvents) break;
    }
    if (state.inBody) warnAt(WarningKind::EndsInMacro, 0, state.macroLineNumber);
    if (!state.macroBegun) warnAt(WarningKind::NoMacro, 0, 0);
    if (state.macroBegun) closeMacro();
    // The second reading keeps no events, so it counts no store bytes.
    if (!state.warningPass) state.compiledStoreBytes = state.storeBytes + macroHeaderBytes;  // with the terminator
    noteRecordingRoom(state.compiledStoreBytes);
    if (state.tooManyEvents) {
        const char* const tooMany = "Macro on line %d has more than 16383 events.\n";
        if (state.options.editorMessages) printEditorPrefix(state.macroLineNumber, 0), printProblem(tooMany, state.macroLineNumber);
        printProblem(tooMany, state.macroLineNumber);
        return false;
    }
    return true;
}

bool finishMacroFile() {
    static const uint8_t terminator[macroHeaderBytes] = {0, 0, 0, 0, 0};
    emitBytes(terminator, macroHeaderBytes);
    state.storeBytes += macroHeaderBytes;
    if (state.storeBytes > largestStoreBytes) {
        printProblem("\nThe macro file would require %lu bytes of memory, more than the %u the engine can hold.\n",
                     static_cast<unsigned long>(state.storeBytes), static_cast<unsigned>(largestStoreBytes));
        return false;
    }
    printMessage("\nThe macro file will require %lu bytes of memory.\n", static_cast<unsigned long>(state.storeBytes));
    if (state.options.checkOnly) return true;
    StoreParagraphs paragraphs = storeParagraphsFor(state.storeBytes);
    static const uint8_t fill[paragraphBytes] = {};
    writeBytes(state.macros, fill, paragraphs.fillBytes);
    MacroFileHeader header;
    fillMacroFileHeader(header, paragraphs.storeParagraphs);
    seekOutput(state.macros, 0);
    writeBytes(state.macros, &header, sizeof(header));
    return true;
}

void resetState() {
    state.macroBegun = state.inBody = state.tooManyEvents = state.warningPass = false;
    state.eventCount = 0;
    state.run.count = 0;
    state.lineNumber = state.macroLineNumber = 0;
    state.storeBytes = 0;
    startNotingWarnings();
}

// Reads the text once more, after the memory line, to print what the
// compile noted. The text compiled, so this reading finds no error.
void printWarnings(const char* textName, const char* editorName) {
    // If the text cannot be opened again, the warnings are skipped and the compile still counts as
    // a success.
    if (!warningsNoted() || !openInput(state.text, textName)) return;
    state.macroBegun = state.inBody = false;
    state.lineNumber = state.macroLineNumber = 0;
    state.eventCount = 0;
    state.run.count = 0;
    // Set before the event buffer is handed over: from then on appendEvent and emitBytes do
    // nothing, so the remembered keys are not overwritten.
    state.warningPass = true;
    startPrintingWarnings(state.events, sizeof(state.events), editorName);
    compileText();
    closeInput(state.text);
}

// A side name that is not the text file itself.
bool chooseSideName(const char* textName, const char* macroName, char* side) {
    // Replaces the last character of the side name with "$", "1" and "2" in turn until the name is
    // not the text file. Without this, creating the side file could empty the text being read.
    if (!sideFileName(macroName, side, fileNameCapacity)) return false;
    uint32_t last = textLength(side) - 1;
    static const char marks[] = {'$', '1', '2'};
    for (char mark : marks) {
        side[last] = mark;
        if (!platform::sameFile(side, textName)) return true;
    }
    return false;
}

}  // namespace

int compileListingFile(const char* textName, const char* macroName, const CompileOptions& options) {
    resetState();
    state.options = options;
    state.textName = textName;
    if (!openInput(state.text, textName)) {
        printProblem("Text file [%s] not found.\n", textName);
        return 1;
    }
    const char* editorName = options.editorMessages ? textName : nullptr;
    if (options.checkOnly) {
        bool compiled = compileText() && finishMacroFile();
        closeInput(state.text);
        if (!compiled) return 1;
        printWarnings(textName, editorName);
        return 0;
    }
    // Creating the macro file would empty the very text about to be read.
    if (platform::sameFile(textName, macroName)) {
        printProblem("Macro file [%s] is the text file itself.\n", macroName);
        closeInput(state.text);
        return 1;
    }
    // The side name is worked out into buffers that are free at that
    // moment: the line before the compile, the event buffer after it (and
    // after the warnings, which use it); txt2kvn has no 260 bytes to keep
    // it in. The choice depends only on the two names, so it comes out the
    // same each time.
    static_assert(sizeof(state.line) >= fileNameCapacity, "the side name fits the line buffer");
    static_assert(sizeof(state.events) >= fileNameCapacity, "the side name fits the event buffer");
    // The standard output takes the file as it is written, or nothing after
    // an error: no side file, no backup, and the report lines go with the
    // problems, so that only the macro file reaches it.
    bool toStream = platform::isStandardStream(macroName);
    sendReportsWithProblems(toStream);
    char* sideName = state.line;
    bool named = toStream ? copyText(sideName, fileNameCapacity, macroName) : chooseSideName(textName, macroName, sideName);
    if (!named || !createOutput(state.macros, sideName)) {
        printProblem("Macro file [%s] could not be created.\n", macroName);
        closeInput(state.text);
        return 1;
    }
    seekOutput(state.macros, sizeof(MacroFileHeader));
    bool compiled = compileText() && finishMacroFile();
    closeInput(state.text);
    if (!compiled && toStream) platform::removeFile(macroName);
    bool written = closeOutput(state.macros);
    sideName = reinterpret_cast<char*>(state.events);
    if (!compiled) {
        // Warnings are about a macro file; after an error there is none.
        if (!toStream && chooseSideName(textName, macroName, sideName)) platform::removeFile(sideName);
        return 1;
    }
    printWarnings(textName, editorName);
    if (!toStream) chooseSideName(textName, macroName, sideName);
    if (!written) {
        if (!toStream) platform::removeFile(sideName);
        printProblem("Macro file [%s] could not be written.\n", macroName);
        return 1;
    }
    if (toStream) return 0;
    // The line buffer is free once the text has compiled.
    if (!keepOldFile(macroName, macroBackupExtension, textName, "macro file", state.line)) {
        platform::removeFile(sideName);
        return 1;
    }
    if (!platform::renameFile(sideName, macroName)) {
        printProblem("Macro file [%s] could not be created.\n", macroName);
        return 1;
    }
    return 0;
}
