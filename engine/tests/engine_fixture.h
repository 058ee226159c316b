// The engine installed on a freshly reset simulated PC, with a macro store
// the test fills, and a running "application" that reads keys the way DOS
// programs do: blocking (INT 16h 00h) or polling (01h, then 00h).
#pragma once
#include <stdint.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/engine_state.h"
#include "platform/host/simulated_pc.h"

namespace enginetest {

using host::Key;

// A macro as the test writes it into the store.
struct Macro {
    uint16_t key;  // BIOS key word: scan code high, character low
    uint8_t shiftMask;
    std::vector<uint16_t> events;
};

// BIOS key words of the US layout, for building macros and expectations.
uint16_t keyWord(char character);
std::vector<uint16_t> keyWords(const std::string& text);
// Event words.
uint16_t delayEvent(uint8_t ticks);
uint16_t delayAllEvent(uint8_t ticks);
uint16_t repeatEvent(uint8_t count);
uint16_t shiftStateEvent(uint8_t flags);
uint16_t printScreenEvent();
uint16_t pauseEvent(uint8_t listed);
uint16_t noKeyEvent();
// A match-screen event with its position and text words (row, column from 0).
std::vector<uint16_t> matchScreenEvent(uint8_t row, uint8_t column, const std::string& text);
std::vector<uint16_t> concat(std::initializer_list<std::vector<uint16_t>> parts);

// The records of the store at segment as macros, up to the terminator.
std::vector<Macro> macrosInStore(uint16_t segment);

constexpr uint16_t altX = 0x2D00;
constexpr uint16_t f1Key = 0x3B00;
constexpr uint16_t escapeKey = 0x011B;

// A key pressed with other keys held around it.
struct Press {
    Key key;
    std::initializer_list<Key> held;
};

enum class Reader { Blocking, Polling };

class EngineTest : public ::testing::Test {
protected:
    static constexpr uint16_t storeSegment = 0x2000;
    static constexpr uint16_t defaultStoreSize = 528;

    void SetUp() override;
    void TearDown() override;

    // Writes the macros and the terminator into the store, sets storeSize
    // and freeEvents, and hooks the engine's vectors.
    void install(const std::vector<Macro>& macros, uint16_t size = defaultStoreSize);
    void writeStore(const std::vector<Macro>& macros);
    std::vector<uint8_t> storeBytes(uint16_t count) const;
    // The store's records as macros, up to the terminator.
    std::vector<Macro> storedMacros() const;

    // The application asks the keyboard service for one key.
    uint16_t readKey(Reader reader = Reader::Blocking, uint8_t readFunction = 0x00);
    std::vector<uint16_t> readKeys(int count, Reader reader = Reader::Blocking);
    // Status call: true and the key when one is waiting.
    bool keyStatus(uint16_t& key, uint8_t function = 0x01);
    // Lets the script run with no program waiting.
    void runTicks(int ticks) { pc.runTicks(ticks); }

    // Runs action inside the timer tick, after the engine's own previous
    // handler, as another resident program would (hooked before the engine).
    void onTick(std::function<void(uint32_t tick)> action);

    // Runs a command as the popup would: popupActive set, the top row saved
    // before and restored after.
    uint16_t inPopup(const std::function<uint16_t()>& command);
    // Stands in for the popup scheduling: at a tick with a request pending,
    // sends the end-of-interrupt and runs the command a direct hot key left
    // (r: Record, s: Stop) in the popup. Call before install.
    void runHotKeyCommandsAtTicks();
    // Times the engine sounded the speaker while running fn; a bell
    // character written to standard output meanwhile fails the test.
    int bellsRungBy(const std::function<void()>& fn);

    host::SimulatedPc& pc = host::SimulatedPc::instance();
    std::function<void(uint32_t)> tickAction;
};

bool operator==(const Macro& a, const Macro& b);
void PrintTo(const Macro& macro, std::ostream* out);

}  // namespace enginetest
