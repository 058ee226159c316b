#include "engine/screen_output.h"

#include "engine/engine_state.h"
#include "engine/parameter_block.h"
#include "platform/console.h"
#include "platform/transient.h"

namespace {

// The video BIOS's own record of the screen. Read here rather than asked
// of INT 10h: the engine looks at the screen from the timer tick, which may
// have interrupted the program's or a mouse driver's own INT 10h call.
constexpr uint16_t videoModeOffset = 0x0049;
constexpr uint16_t videoColumnsOffset = 0x004A;
constexpr uint16_t videoPageOffset = 0x004E;  // the active page in video memory
constexpr uint8_t lastColourTextMode = 3;      // modes 0 to 3: CGA text
constexpr uint8_t monochromeTextMode = 7;
constexpr uint8_t blankCharacter = 0x20;
TRANSIENT_CONST constexpr char bellCharacter = 0x07;  // for the start-up bell alone

// PC speaker: timer channel 2 in square-wave mode, gated by port 61h.
constexpr uint16_t timerCommandPort = 0x43;
constexpr uint16_t timerChannel2Port = 0x42;
constexpr uint8_t channel2SquareWave = 0xB6;
constexpr uint16_t bellDivisor = 1193;  // 1,193,182 Hz / 1193: about 1 kHz
constexpr uint16_t speakerPort = 0x61;
constexpr uint8_t speakerGateBits = 0x03;
constexpr uint16_t bellTicks = 3;  // about a sixth of a second

uint16_t bellTicksLeft = 0;

// The adapter in use answers: on a monochrome one the colour port reads
// FFh, which never ends a wait.
bool retraceBitIs(bool set) {
    uint16_t port = screenSegment == monochromeSegment ? monochromeStatusPort : colourStatusPort;
    return ((platform::readPort(port) & verticalRetraceBit) != 0) == set;
}

}  // namespace

uint16_t screenSegment = colourSegment;
uint16_t screenOffset = 0;
uint16_t screenRowBytes = rowBytes;
// Always filled by saveScreenRow before it is read.
PSP_SPARE_BUFFER uint8_t rowBuffer[rowBytes];
int16_t savedRow = -1;

bool detectVideo() {
    uint8_t mode = platform::readFarByte(biosDataSegment, videoModeOffset);
    screenSegment = mode == monochromeTextMode ? monochromeSegment : colourSegment;
    screenOffset = platform::readFarWord(biosDataSegment, videoPageOffset);
    uint16_t columns = platform::readFarWord(biosDataSegment, videoColumnsOffset);
    screenRowBytes = static_cast<uint16_t>((columns != 0 && columns < screenColumns ? columns : screenColumns) * cellBytes);
    // Every other mode is graphics (or a text mode of some adapter's own,
    // whose memory layout is not known): no text to read or write there.
    return mode <= lastColourTextMode || mode == monochromeTextMode;
}

void waitRetrace() {
    // Until the retrace bit is clear, then until it is set: the copy that
    // follows starts at the beginning of a retrace.
    for (uint16_t reads = 0; reads < retraceReadLimit && !retraceBitIs(false); ++reads) {
    }
    for (uint16_t reads = 0; reads < retraceReadLimit && !retraceBitIs(true); ++reads) {
    }
}

void saveScreenRow(int16_t row) {
    savedRow = row;
    if (parameterBlock.videoMethod == Snowchecked) waitRetrace();
    platform::copyFromFar(rowBuffer, screenSegment, static_cast<uint16_t>(screenOffset + row * screenRowBytes),
                          rowBytes);
}

void restoreScreenRow() {
    if (parameterBlock.videoMethod == Snowchecked) waitRetrace();
    // Only the top row is ever put back: after a screen match or a completion
    // the buffer holds some other row, which must not be written over row 0.
    if (savedRow == 0) platform::copyToFar(screenSegment, screenOffset, rowBuffer, rowBytes);
}

// Straight into video memory, cell by cell, after the one retrace wait the
// video method asks for: no line buffer, which would be resident for the
// popup alone.
namespace {

// inverse: as if the text began with a toggle, which is followed by a
// character taken as it is, even a second toggle.
void writeTextFrom(uint16_t column, const char* text, bool inverse) {
    uint8_t attribute = inverse ? parameterBlock.inverseAttribute : parameterBlock.normalAttribute;
    bool justToggled = inverse;
    // Cut at the row's right edge: a blank run that a user typed into a
    // prompt field must not spill onto row 1, which the popup never restores.
    uint16_t room = column < screenColumns ? static_cast<uint16_t>(screenColumns - column) : 0;
    uint16_t cell = static_cast<uint16_t>(screenOffset + column * cellBytes);
    if (parameterBlock.videoMethod == Snowchecked || parameterBlock.videoMethod == retraceBeforeWritesOnly)
        waitRetrace();
    const uint8_t* at = reinterpret_cast<const uint8_t*>(text);
    // One cell per turn, a blank run's blanks one by one: one place writes
    // to video memory.
    uint8_t blanksLeft = 0;
    for (; room != 0; --room) {
        uint8_t character = blankCharacter;
        if (blanksLeft != 0) {
            --blanksLeft;
        } else {
            character = *at;
            if (character == 0) break;
            if (character == attributeToggle && !justToggled) {
                attribute = attribute == parameterBlock.normalAttribute ? parameterBlock.inverseAttribute
                                                                        : parameterBlock.normalAttribute;
                character = *++at;
                if (character == 0) break;
            }
            justToggled = false;
            if (character == blankRun) {
                // The count byte may be the text's terminating zero.
                blanksLeft = at[1];
                if (blanksLeft == 0) break;
                at += 2;
                --blanksLeft;
                character = blankCharacter;
            } else {
                ++at;
            }
        }
        platform::writeFarWord(screenSegment, cell, platform::makeWord(attribute, character));
        cell = static_cast<uint16_t>(cell + cellBytes);
    }
}

}  // namespace

void writeText(uint16_t column, const char* text) { writeTextFrom(column, text, false); }

void writeInverseText(uint16_t column, const char* text) { writeTextFrom(column, text, true); }

uint16_t screenTextMatches(int16_t row, uint16_t column, uint16_t length, platform::FarPointer text) {
    saveScreenRow(row);
    if (length == 0) return 1;
    uint16_t columns = static_cast<uint16_t>(screenRowBytes / cellBytes);
    if (column >= columns || length > columns - column) return 0;
    for (uint16_t k = 0; k < length; ++k) {
        uint8_t wanted = platform::readFarByte(text.segment, static_cast<uint16_t>(text.offset + k));
        if (rowBuffer[(column + k) * cellBytes] != wanted) return 0;
    }
    return 1;
}

TRANSIENT_CODE void printString(const char* text) { platform::writeConsoleText(text); }

TRANSIENT_CODE void ringBell() { platform::writeConsole(&bellCharacter, 1); }

TRANSIENT_CODE void failAndExit() {
    ringBell();
    platform::exitProgram(1);
}

void soundInterruptBell() {
    platform::writePort(timerCommandPort, channel2SquareWave);
    platform::writePort(timerChannel2Port, platform::lowByte(bellDivisor));
    platform::writePort(timerChannel2Port, platform::highByte(bellDivisor));
    platform::writePort(speakerPort, static_cast<uint8_t>(platform::readPort(speakerPort) | speakerGateBits));
    bellTicksLeft = bellTicks;
}

void silenceInterruptBell() {
    if (bellTicksLeft == 0) return;
    bellTicksLeft = 0;
    platform::writePort(speakerPort, static_cast<uint8_t>(platform::readPort(speakerPort) & ~speakerGateBits));
}

void tickInterruptBell() {
    if (bellTicksLeft > 1) {
        --bellTicksLeft;
        return;
    }
    silenceInterruptBell();
}

void resetScreenState() {
    screenSegment = colourSegment;
    screenOffset = 0;
    screenRowBytes = rowBytes;
    savedRow = -1;
    bellTicksLeft = 0;
    for (uint16_t i = 0; i < rowBytes; ++i) rowBuffer[i] = 0;
}
