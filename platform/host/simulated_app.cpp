// The simulated foreground program: key reads through INT 16h in the four
// ways DOS programs use, and a line editor's echo through INT 10h.
#include "platform/host/simulated_app.h"

namespace host {

namespace {

// Plays a DOS program by issuing INT 16h for keys and INT 10h for echo, both on the shared
// SimulatedPc. readLine and readUntilStopped loop over readKey, which wraps readKeyWord and turns
// a ScriptExhausted exception into a false result and the stopped_ state. Completed reads are kept
// in keys_, from which typedText is built later.
constexpr uint8_t readFunction = 0x00;
constexpr uint8_t statusFunction = 0x01;
constexpr uint8_t extendedReadFunction = 0x10;
constexpr uint8_t extendedStatusFunction = 0x11;
constexpr uint8_t teletypeFunction = 0x0E;
constexpr uint8_t dosIdleInterrupt = 0x28;
constexpr uint8_t enterCharacter = 0x0D;
constexpr uint8_t backspaceCharacter = 0x08;
constexpr uint8_t escCharacter = 0x1B;
constexpr uint8_t grayCharacter = 0xE0;

void teletype(uint8_t character) {
    Registers registers{};
    registers.ax = platform::makeWord(teletypeFunction, character);
    SimulatedPc::instance().callInterrupt(0x10, registers);
}

}  // namespace

SimulatedApp::SimulatedApp(ReadStyle style) : pc_(SimulatedPc::instance()), style_(style) {}

// The result is true whenever it returns; running out of script leaves by exception instead, with
// key unchanged.
bool SimulatedApp::readKeyWord(uint16_t& key) {
    const bool extended = style_ == ReadStyle::ExtendedStatusThenRead || style_ == ReadStyle::ExtendedBlockingRead;
    const bool atPrompt = style_ == ReadStyle::DosPrompt;
    const bool polling =
        atPrompt || style_ == ReadStyle::StatusThenRead || style_ == ReadStyle::ExtendedStatusThenRead;
    if (polling) {
        if (atPrompt && hasInDosFlag_) pc_.writeByte(inDosFlag_.segment, inDosFlag_.offset, 1);
        for (;;) {
            // A fresh frame is needed on each turn, since the call hands its result back in the
            // same registers and flags.
            Registers status{};
            status.ax = platform::makeWord(extended ? extendedStatusFunction : statusFunction, 0);
            status.flags = platform::interruptFlag;
            pc_.callInterrupt(0x16, status);
            // A clear zero flag means a key is waiting. The status call leaves it in the buffer,
            // so the read below still has to take it.
            if ((status.flags & platform::zeroFlag) == 0) break;
            if (atPrompt) {
                Registers idle{};
                pc_.callInterrupt(dosIdleInterrupt, idle);
            }
        }
        if (atPrompt && hasInDosFlag_) pc_.writeByte(inDosFlag_.segment, inDosFlag_.offset, 0);
    }
    // After polling this returns at once; for the blocking styles the whole wait happens inside
    // this call.
    Registers read{};
    read.ax = platform::makeWord(extended ? extendedReadFunction : readFunction, 0);
    read.flags = platform::interruptFlag;
    pc_.callInterrupt(0x16, read);
    key = read.ax;
    return true;
}

bool SimulatedApp::readKey(uint16_t& key) {
    // A stopped program stays stopped until more script is added, after which reading resumes.
    if (stopped_ && pc_.scriptExhausted()) return false;
    stopped_ = false;
    try {
        readKeyWord(key);
    } catch (const ScriptExhausted&) {
        stopped_ = true;
        // The exception skipped the write in readKeyWord that lowers the flag, so it is lowered
        // here; otherwise it would stay at 1 after the wait.
        if (style_ == ReadStyle::DosPrompt && hasInDosFlag_) pc_.writeByte(inDosFlag_.segment, inDosFlag_.offset, 0);
        // The wait was abandoned inside whatever handlers were running;
        // the foreground program goes on with interrupts enabled.
        pc_.setInterruptFlag(true);
        return false;
    }
    keys_.push_back(key);
    return true;
}

void SimulatedApp::echo(uint16_t key, std::string& line) {
    const uint8_t character = platform::lowByte(key);
    if (character == 0 || character == grayCharacter) return;  // extended keys are not text
    if (character == backspaceCharacter) {
        if (line.empty()) return;
        line.pop_back();
        // The teletype's backspace only moves the cursor, so a space overwrites the character and
        // a second backspace returns to its place.
        teletype(backspaceCharacter);
        teletype(' ');
        teletype(backspaceCharacter);
        return;
    }
    // Each recursive call removes one character from the line and the screen, so "abc" takes three
    // rounds and the loop ends on an empty line.
    if (character == escCharacter) {
        while (!line.empty()) echo(platform::makeWord(0, backspaceCharacter), line);
        return;
    }
    line += static_cast<char>(character);
    teletype(character);
}

bool SimulatedApp::readLine(std::string& line) {
    line.clear();
    uint16_t key = 0;
    while (readKey(key)) {
        // Enter is caught before echo, which would append 0Dh to the line as text.
        if (platform::lowByte(key) == enterCharacter) {
            teletype('\r');
            teletype('\n');
            return true;
        }
        echo(key, line);
    }
    return false;
}

int SimulatedApp::readUntilStopped() {
    int count = 0;
    // Kept only so that Backspace and Esc know how much they may erase; it starts afresh after
    // Enter.
    std::string line;
    uint16_t key = 0;
    while (readKey(key)) {
        // Counts Enter, Backspace and extended keys too, not just characters that reach the
        // screen.
        ++count;
        if (platform::lowByte(key) == enterCharacter) {
            teletype('\r');
            teletype('\n');
            line.clear();
        } else {
            echo(key, line);
        }
    }
    return count;
}

void SimulatedApp::print(const std::string& text) {
    for (char character : text) {
        // A line feed only moves the cursor down, so the carriage return goes first to reach
        // column 0.
        if (character == '\n') teletype('\r');
        teletype(static_cast<uint8_t>(character));
    }
}

std::string SimulatedApp::typedText() const {
    std::string text;
    for (uint16_t key : keys_) {
        const uint8_t character = platform::lowByte(key);
        // One character per key keeps positions in step with keys_. The text may hold zero
        // characters, so its length must come from size().
        text += static_cast<char>(character == grayCharacter ? 0 : character);
    }
    return text;
}

}  // namespace host
