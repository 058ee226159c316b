/*
 * Lets tests run the engine on a simulated PC. Macros built from key and event words are written
 * into store memory byte by byte, the engine's vectors are hooked, and keys are then read through
 * INT 16h as a program would read them; the store can be read back into the same form for
 * comparison. SetUp comes first, then install, then onTick, since each builds on the state the one
 * before it left. Popup commands are run directly or from a tick handler.
 */
#include "engine/tests/engine_fixture.h"

#include <cstdio>

#include "common/macro_file.h"
#include "engine/commands.h"
#include "engine/interrupt_hooks.h"
#include "engine/macro_store.h"
#include "engine/parameter_block.h"
#include "engine/screen_output.h"

namespace enginetest {

namespace {

// Scan codes of the characters the tests type, unshifted and shifted.
struct LayoutRow {
    // plain and shifted run in parallel: the same index is the same physical key, with scan code
    // firstScan + index. Both must have the same length.
    const char* plain;
    const char* shifted;
    uint8_t firstScan;
};
const LayoutRow layoutRows[] = {
    {"1234567890-=", "!@#$%^&*()_+", 0x02},
    {"qwertyuiop[]", "QWERTYUIOP{}", 0x10},
    {"asdfghjkl;'`", "ASDFGHJKL:\"~", 0x1E},
    {"\\zxcvbnm,./", "|ZXCVBNM<>?", 0x2B},
};

// Copied before the first test runs. Tests change fields such as checkCharacters, and SetUp puts
// the shipped values back.
const ParameterBlock shippedParameters = parameterBlock;

}  // namespace

// Finds the key that types the character and joins its scan code with the character. H is at index
// 5 of the row that starts at 1Eh, so it gives 2348h, and h gives 2368h.
uint16_t keyWord(char character) {
    uint8_t code = static_cast<uint8_t>(character);
    // Space, Enter and Esc stand in no layout row.
    if (character == ' ') return 0x3920;
    if (character == '\r') return 0x1C0D;
    if (character == '\x1b') return escapeKey;
    for (const LayoutRow& row : layoutRows) {
        for (int i = 0; row.plain[i] != 0; ++i)
            if (row.plain[i] == character || row.shifted[i] == character)
                return static_cast<uint16_t>(((row.firstScan + i) << 8) | code);
    }
    // Marks the test as failed but lets it run on. The 0 returned is also the key that ends a
    // store.
    ADD_FAILURE() << "no key for character " << int(code);
    return 0;
}

std::vector<uint16_t> keyWords(const std::string& text) {
    std::vector<uint16_t> words;
    for (char c : text) words.push_back(keyWord(c));
    return words;
}

uint16_t delayEvent(uint8_t ticks) { return eventWord(DelayEvent, ticks); }
uint16_t delayAllEvent(uint8_t ticks) { return eventWord(DelayAllEvent, ticks); }
uint16_t repeatEvent(uint8_t count) { return eventWord(RepeatEvent, count); }
uint16_t shiftStateEvent(uint8_t flags) { return eventWord(ShiftStateEvent, flags); }
uint16_t printScreenEvent() { return eventWord(PrintScreenEvent, 0); }
uint16_t pauseEvent(uint8_t listed) { return eventWord(PauseEvent, listed); }
uint16_t noKeyEvent() { return noKeyEventWord; }

// A length word, a position word with the row in the low byte, then the text two characters to a
// word, first one low. For row 2, column 5 and "abc" the words after the length are 0502h, 6261h
// and 0063h; an odd last character is paired with zero.
std::vector<uint16_t> matchScreenEvent(uint8_t row, uint8_t column, const std::string& text) {
    std::vector<uint16_t> words = {eventWord(MatchScreenEvent, static_cast<uint8_t>(text.size())),
                                   static_cast<uint16_t>((column << 8) | row)};
    for (size_t i = 0; i < text.size(); i += 2) {
        uint8_t low = static_cast<uint8_t>(text[i]);
        uint8_t high = i + 1 < text.size() ? static_cast<uint8_t>(text[i + 1]) : 0;
        words.push_back(static_cast<uint16_t>((high << 8) | low));
    }
    return words;
}

std::vector<uint16_t> concat(std::initializer_list<std::vector<uint16_t>> parts) {
    std::vector<uint16_t> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Walks the store from offset 0, header by header, and stops at the terminator, so the segment
// must hold a terminated store.
std::vector<Macro> macrosInStore(uint16_t segment) {
    const host::SimulatedPc& pc = host::SimulatedPc::instance();
    std::vector<Macro> macros;
    uint16_t at = 0;
    for (;;) {
        uint8_t scan = pc.readByte(segment, at);
        uint8_t character = pc.readByte(segment, at + 1);
        // Both bytes must be zero: a function key such as F5 has character 0 but a scan code, and
        // does not end the store.
        if (scan == 0 && character == 0) return macros;
        Macro macro{static_cast<uint16_t>((scan << 8) | character), pc.readByte(segment, at + 2), {}};
        uint16_t count = pc.readWord(segment, at + 3);
        at += 5;
        for (uint16_t i = 0; i < count; ++i, at += 2) macro.events.push_back(pc.readWord(segment, at));
        macros.push_back(macro);
    }
}

// Also called by table tests before each case, so it must undo everything an earlier case may have
// changed.
void EngineTest::SetUp() {
    pc.reset();
    resetEngineState();
    resetScreenState();
    parameterBlock = shippedParameters;
    storeStart = {0, storeSegment};
    tickAction = nullptr;
}

// The action may refer to locals of the test that has just ended.
void EngineTest::TearDown() { tickAction = nullptr; }

// The key is written scan code first, but the count and the events low byte first. The macros are
// not measured against storeSize; the caller chooses a size that holds them.
void EngineTest::writeStore(const std::vector<Macro>& macros) {
    uint16_t at = 0;
    for (const Macro& macro : macros) {
        pc.writeByte(storeSegment, at, static_cast<uint8_t>(macro.key >> 8));
        pc.writeByte(storeSegment, at + 1, static_cast<uint8_t>(macro.key));
        pc.writeByte(storeSegment, at + 2, macro.shiftMask);
        pc.writeWord(storeSegment, at + 3, static_cast<uint16_t>(macro.events.size()));
        at += 5;
        for (uint16_t word : macro.events) {
            pc.writeWord(storeSegment, at, word);
            at += 2;
        }
    }
    // Two zero bytes end the store; what lies behind them is left as it was.
    pc.writeByte(storeSegment, at, 0);
    pc.writeByte(storeSegment, at + 1, 0);
}

// The size and the macros are in place before the free events are computed, and the vectors are
// hooked last, when the store is complete.
void EngineTest::install(const std::vector<Macro>& macros, uint16_t size) {
    storeSize = size;
    writeStore(macros);
    computeFreeEvents();
    hookEngineVectors();
}

std::vector<uint8_t> EngineTest::storeBytes(uint16_t count) const {
    std::vector<uint8_t> bytes;
    for (uint16_t i = 0; i < count; ++i) bytes.push_back(pc.readByte(storeSegment, i));
    return bytes;
}

std::vector<Macro> EngineTest::storedMacros() const { return macrosInStore(storeSegment); }

// A polling reader asks the status function, one above the read function (01h for 00h), until a
// key is there, and then takes it with the read. It does not return until a key arrives.
uint16_t EngineTest::readKey(Reader reader, uint8_t readFunction) {
    if (reader == Reader::Polling) {
        uint16_t key = 0;
        while (!keyStatus(key, static_cast<uint8_t>(readFunction + 1))) {
        }
    }
    platform::Registers registers = {};
    registers.ax = static_cast<uint16_t>(readFunction << 8);
    platform::callInterrupt(0x16, registers);
    return registers.ax;
}

std::vector<uint16_t> EngineTest::readKeys(int count, Reader reader) {
    std::vector<uint16_t> keys;
    for (int i = 0; i < count; ++i) keys.push_back(readKey(reader));
    return keys;
}

// INT 16h clears the zero flag when a key is waiting, and leaves the key in the buffer. key
// receives AX in either case, so it means something only when the result is true.
bool EngineTest::keyStatus(uint16_t& key, uint8_t function) {
    platform::Registers registers = {};
    registers.ax = static_cast<uint16_t>(function << 8);
    platform::callInterrupt(0x16, registers);
    key = registers.ax;
    return !(registers.flags & platform::zeroFlag);
}

// The action runs after the handler found in the vector, so when this is called after install it
// sees what the engine did in that tick. Call it once per test: a second call adds another
// handler, and both would run the newer action.
void EngineTest::onTick(std::function<void(uint32_t tick)> action) {
    tickAction = std::move(action);
    platform::FarPointer previous = pc.vector(0x1C);
    platform::FarPointer entry = pc.addNativeHandler([this, previous](platform::Registers& registers) {
        pc.callVector(previous, registers);
        if (tickAction) tickAction(pc.tickCount());
    });
    pc.setVector(0x1C, entry);
}

// detectVideo comes before the save, which needs the segment and offset it finds. The row is put
// back only if row 0 is still the one last saved.
uint16_t EngineTest::inPopup(const std::function<uint16_t()>& command) {
    popupActive = 1;
    detectVideo();
    saveScreenRow(0);
    uint16_t result = command();
    restoreScreenRow();
    popupActive = 0;
    return result;
}

void EngineTest::runHotKeyCommandsAtTicks() {
    onTick([this](uint32_t) {
        // A request that cannot run yet stays set and is tried again at the next tick. Ticks go on
        // while a command waits for a key, and popupActive keeps them from starting a second one.
        if (!popupRequest || popupActive || busyCount) return;
        // End of interrupt to the interrupt controller. The command waits for keys inside the tick
        // handler, and without this the keyboard interrupt would be held back.
        platform::writePort(0x20, 0x20);
        popupRequest = 0;
        uint8_t command = pendingCommand;
        pendingCommand = 0;
        inPopup([command]() -> uint16_t {
            if (command == 'r') return recordCommand();
            if (command == 's') stopCommand();
            return 1;
        });
    });
}

// Counts speaker beeps as a difference, so earlier ones do not matter, and checks that no bell
// character went to standard output. Calls cannot be nested, since googletest allows one capture
// of standard output at a time.
int EngineTest::bellsRungBy(const std::function<void()>& fn) {
    const int before = pc.speakerBeepCount();
    ::testing::internal::CaptureStdout();
    fn();
    std::string output = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(output.find('\a'), std::string::npos) << "a bell went to standard output";
    return pc.speakerBeepCount() - before;
}

bool operator==(const Macro& a, const Macro& b) {
    return a.key == b.key && a.shiftMask == b.shiftMask && a.events == b.events;
}

// googletest finds this by its name and prints macros with it when a comparison fails.
void PrintTo(const Macro& macro, std::ostream* out) {
    // The longest head, with key FFFFh and mask 255, takes 28 characters and the ending zero.
    char text[32];
    std::snprintf(text, sizeof text, "{key %04Xh, mask %u, events", macro.key, macro.shiftMask);
    *out << text;
    for (uint16_t word : macro.events) {
        std::snprintf(text, sizeof text, " %04Xh", word);
        *out << text;
    }
    *out << "}";
}

}  // namespace enginetest
