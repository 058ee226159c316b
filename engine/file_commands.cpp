#include "engine/file_commands.h"

#include "common/macro_file.h"
#include "engine/dos_calls.h"
#include "engine/engine_state.h"
#include "engine/keyboard_service.h"
#include "engine/macro_loading.h"
#include "engine/macro_store.h"
#include "engine/prompt_line.h"
#include "engine/screen_output.h"

namespace {

const char loadLine[] = " Load: " "\x02\x48";
const char saveLine[] = " Save: " "\x02\x48";
const char fileLabel[] = "File";

// Message lines of 80 cells, centred by blank runs.
const char fileNotFoundLine[] = "\x02\x1D" "ERROR: File not found." "\x02\x1D";
const char fileTooBigLine[] = "\x02\x12" "ERROR: Not enough MACRO memory to load file." "\x02\x12";
const char overwriteQuestion[] = "\x02\x11" "Warning: File exists!  Ok to overwrite? (y/n)." "\x02\x11";
const char cannotCreateLine[] = "\x02\x14" "ERROR: Could not open file for writing." "\x02\x15";
const char notMacroFileLine[] = "\x02\x1C" "ERROR: Not a MACRO file." "\x02\x1C";
const char fileTooShortLine[] = "\x02\x12" "ERROR: File is shorter than its header says." "\x02\x12";
const char readFailedLine[] = "\x02\x15" "ERROR: Could not read the whole file." "\x02\x16";
const char writeFailedLine[] = "\x02\x15" "ERROR: Could not write the whole file." "\x02\x15";

uint16_t refuseLoad(DosHandle file, const char* line) {
    dosClose(file);
    askWithMessage(line);
    return 0;
}

bool fileExists(const char* name) {
    DosHandle file = 0;
    if (!dosOpenForReading(name, file)) return false;
    dosClose(file);
    return true;
}

bool writeAll(DosHandle file, platform::FarPointer source, uint16_t count) {
    return dosWrite(file, source, count) == count;
}

// Static rather than on engineStack, which the popup shares with the
// timer ticks that come meanwhile; the popup never runs twice at once.
MacroFileHeader fileHeader;
// The fill behind the store comes from the header's reserved tail, zero
// once the header is filled: no zero bytes of their own in the resident part.
static_assert(sizeof fileHeader.reservedTail >= paragraphBytes, "the header's tail holds the longest fill");

// Header, the store up to and with its terminator, zero fill to the paragraph.
bool writeMacroFile(DosHandle file) {
    walkToEnd();
    uint16_t storeBytes = static_cast<uint16_t>(storeCursor + macroHeaderBytes);
    StoreParagraphs size = storeParagraphsFor(storeBytes);
    MacroFileHeader& header = fileHeader;
    fillMacroFileHeader(header, size.storeParagraphs);
    return writeAll(file, farAddress(&header), sizeof header) && writeAll(file, storeStart, storeBytes) &&
           writeAll(file, farAddress(header.reservedTail), size.fillBytes);
}

}  // namespace

char macroFileName[macroFileNameBytes] = {};

uint16_t loadCommand() {
    // Load replaces the store, which no recording or playback may be using.
    if (engineMode != EngineMode::Idle) return 1;
    promptLine(loadLine, fileLabel, longestMacroFileName, macroFileName);
    if (macroFileName[0] == 0) return 1;

    DosHandle file;
    if (!openMacroFile(macroFileName, file)) {
        askWithMessage(fileNotFoundLine);
        return 0;
    }
    // Everything is checked before the first byte of the store is touched,
    // so a refused file leaves the macros in memory as they were.
    MacroFileHeader& header = fileHeader;
    if (!readMacroFileHeader(file, header) || !checkMagic(reinterpret_cast<const uint8_t*>(header.magic)))
        return refuseLoad(file, notMacroFileLine);
    uint32_t bodyBytes = macroFileBodyBytes(header);
    if (bodyBytes > storeSize) return refuseLoad(file, fileTooBigLine);
    uint32_t fileBytes = 0;
    if (!dosFileLength(file, fileBytes) || fileBytes < sizeof header + bodyBytes)
        return refuseLoad(file, fileTooShortLine);
    if (!dosSeek(file, sizeof header)) return refuseLoad(file, readFailedLine);

    uint16_t read = readStoreBody(file, static_cast<uint16_t>(bodyBytes));
    dosClose(file);
    computeFreeEvents();
    if (read != bodyBytes) {
        // A read error half-way: the store holds what came, sealed.
        askWithMessage(readFailedLine);
        return 0;
    }
    return 1;
}

uint16_t saveCommand() {
    promptLine(saveLine, fileLabel, longestMacroFileName, macroFileName);
    if (macroFileName[0] == 0) return 1;
    if (fileExists(macroFileName)) {
        uint16_t answer = askWithMessage(overwriteQuestion).character;
        if (answer != 'y' && answer != 'Y') return 0;
    }
    DosHandle file = 0;
    if (!dosCreate(macroFileName, file)) {
        askWithMessage(cannotCreateLine);
        return 0;
    }
    bool written = writeMacroFile(file);
    // DOS writes its last buffers out at the close: a full disk shows there.
    bool closed = dosClose(file);
    if (!written || !closed) {
        askWithMessage(writeFailedLine);
        return 0;
    }
    return 1;
}

void resetFileCommands() {
    for (char& c : macroFileName) c = 0;
}
