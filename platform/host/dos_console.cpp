// The console device of the simulated DOS: keys come from the BIOS
// keyboard service (INT 16h, so that a hook there can serve them), output
// goes to the captured transcript and the BIOS teletype. While it waits
// for a key DOS issues INT 28h between polls, as MS-DOS does, and only
// then may a resident program call DOS once more.
#include "platform/host/simulated_dos.h"

namespace host {

namespace {

using platform::highByte;
using platform::lowByte;
using platform::makeWord;

constexpr uint8_t keyboardService = 0x16;
constexpr uint8_t videoService = 0x10;
constexpr uint8_t dosIdleInterrupt = 0x28;
constexpr uint8_t readKeyFunction = 0x00;
constexpr uint8_t keyStatusFunction = 0x01;
constexpr uint8_t teletypeFunction = 0x0E;
constexpr uint8_t readConsoleFunction = 0x08;  // the class of call a console wait is
constexpr uint16_t ctrlBreakWord = 0x0000;
constexpr uint8_t carriageReturn = '\r';
constexpr uint8_t lineFeed = '\n';
constexpr uint8_t backspace = '\b';
constexpr uint8_t deleteCharacter = 0x7F;
constexpr uint8_t escape = 0x1B;
constexpr uint8_t bell = 0x07;
constexpr uint16_t lineLimit = 127;  // a cooked read of CON takes up to 127 characters

}  // namespace

bool SimulatedDos::consoleKeyWaiting() {
    if (pendingScanCode_ >= 0) return true;
    Registers status{};
    status.ax = makeWord(keyStatusFunction, 0);
    pc_.callInterrupt(keyboardService, status);
    return (status.flags & platform::zeroFlag) == 0;
}

// The waiting call is idle while it issues INT 28h. (By index: calls made
// inside INT 28h grow the list.)
void SimulatedDos::issueIdleCall() {
    const size_t waiting = activeCalls_.size() - 1;
    activeCalls_[waiting].idle = true;
    Registers idleCall{};
    try {
        pc_.callInterrupt(dosIdleInterrupt, idleCall);
    } catch (...) {
        if (waiting < activeCalls_.size()) activeCalls_[waiting].idle = false;
        throw;
    }
    if (waiting < activeCalls_.size()) activeCalls_[waiting].idle = false;
}

uint16_t SimulatedDos::waitForKey() {
    for (;;) {
        for (;;) {
            checkBreak(readConsoleFunction);
            Registers status{};
            status.ax = makeWord(keyStatusFunction, 0);
            pc_.callInterrupt(keyboardService, status);
            if ((status.flags & platform::zeroFlag) == 0) break;
            if (!activeCalls_.empty()) issueIdleCall();
            // The poll loop spins while time passes: let the next event come.
            pc_.waitForInterrupt();
        }
        Registers read{};
        read.ax = makeWord(readKeyFunction, 0);
        pc_.callInterrupt(keyboardService, read);
        // The word the BIOS stores for Ctrl+Break is the console driver's
        // own: it has left a break pending instead.
        if (read.ax != ctrlBreakWord) return read.ax;
    }
}

// One byte of console input; an extended key gives 0, then its scan code.
uint8_t SimulatedDos::readConsoleCharacter() {
    if (pendingScanCode_ >= 0) {
        const uint8_t scanCode = static_cast<uint8_t>(pendingScanCode_);
        pendingScanCode_ = -1;
        return scanCode;
    }
    const uint16_t key = waitForKey();
    if (lowByte(key) == 0) pendingScanCode_ = highByte(key);
    return lowByte(key);
}

void SimulatedDos::writeConsoleByte(uint8_t byte) {
    output_ += static_cast<char>(byte);
    if (!screenEcho_) return;
    Registers teletype{};
    teletype.ax = makeWord(teletypeFunction, byte);
    pc_.callInterrupt(videoService, teletype);
}

void SimulatedDos::writeConsoleBytes(const std::string& bytes) {
    for (char byte : bytes) writeConsoleByte(static_cast<uint8_t>(byte));
}

// The line editor of function 0Ah and of cooked CON reads: Backspace takes
// a character back, Esc abandons the line ("\" and a new line), Enter ends
// it; a full line rings the bell. Extended keys (the template editing
// keys) are ignored.
void SimulatedDos::readLine(std::string& line, int maximum) {
    line.clear();
    for (;;) {
        const uint8_t character = readConsoleCharacter();
        if (character == 0) {
            readConsoleCharacter();
            continue;
        }
        if (character == carriageReturn) {
            writeConsoleByte(carriageReturn);
            return;
        }
        if (character == backspace || character == deleteCharacter) {
            if (!line.empty()) {
                line.pop_back();
                writeConsoleBytes("\b \b");
            }
        } else if (character == escape) {
            writeConsoleBytes("\\\r\n");
            line.clear();
        } else if (static_cast<int>(line.size()) < maximum) {
            line += static_cast<char>(character);
            writeConsoleByte(character);
        } else {
            writeConsoleByte(bell);
        }
    }
}

void SimulatedDos::bufferedInput(Registers& r) {
    const uint8_t capacity = pc_.readByte(r.ds, r.dx);
    if (capacity == 0) return;
    std::string line;
    readLine(line, capacity - 1);  // the CR takes the last place
    pc_.writeByte(r.ds, static_cast<uint16_t>(r.dx + 1), static_cast<uint8_t>(line.size()));
    for (size_t index = 0; index < line.size(); ++index) {
        pc_.writeByte(r.ds, static_cast<uint16_t>(r.dx + 2 + index), static_cast<uint8_t>(line[index]));
    }
    pc_.writeByte(r.ds, static_cast<uint16_t>(r.dx + 2 + line.size()), carriageReturn);
}

// Function 06h: DL = FFh reads a key if one waits (zero flag clear) without
// waiting; any other DL is written.
void SimulatedDos::directConsole(Registers& r) {
    if (lowByte(r.dx) != 0xFF) {
        writeConsoleByte(lowByte(r.dx));
        return;
    }
    if (consoleKeyWaiting()) {
        r.ax = makeWord(highByte(r.ax), readConsoleCharacter());
        r.flags = static_cast<uint16_t>(r.flags & ~platform::zeroFlag);
    } else {
        r.ax = makeWord(highByte(r.ax), 0);
        r.flags = static_cast<uint16_t>(r.flags | platform::zeroFlag);
    }
}

// A handle read from CON: a whole edited line with CR LF, handed out over
// as many reads as the caller needs.
int SimulatedDos::readConsoleDevice(uint16_t segment, uint16_t offset, uint16_t count) {
    if (consoleLine_.empty()) {
        std::string line;
        readLine(line, lineLimit);
        writeConsoleByte(lineFeed);
        consoleLine_ = line + "\r\n";
    }
    const uint16_t taken = static_cast<uint16_t>(count < consoleLine_.size() ? count : consoleLine_.size());
    for (uint16_t index = 0; index < taken; ++index) {
        pc_.writeByte(segment, static_cast<uint16_t>(offset + index), static_cast<uint8_t>(consoleLine_[index]));
    }
    consoleLine_.erase(0, taken);
    return taken;
}

}  // namespace host
