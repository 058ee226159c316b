// INT 16h over the BIOS buffer: what the original and the enhanced
// functions return, and how a program's waits let the script run.
#include <gtest/gtest.h>

#include "platform/host/simulated_pc.h"
#include "platform/host/tests/engine_handler_stubs.h"

namespace host {
namespace {

class KeyboardServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        stubs::clearHandlers();
        pc.reset();
    }
    uint16_t read(uint8_t function) {
        Registers registers{};
        registers.ax = platform::makeWord(function, 0);
        pc.callInterrupt(0x16, registers);
        return registers.ax;
    }
    // True and the key when one is waiting.
    bool status(uint8_t function, uint16_t& key) {
        Registers registers{};
        registers.ax = platform::makeWord(function, 0);
        pc.callInterrupt(0x16, registers);
        key = registers.ax;
        return (registers.flags & platform::zeroFlag) == 0;
    }
    void store(uint16_t word) {
        Registers registers{};
        registers.ax = 0x0500;
        registers.cx = word;
        pc.callInterrupt(0x16, registers);
    }
    SimulatedPc& pc = SimulatedPc::instance();
};

struct TranslationCase {
    uint16_t stored;
    uint16_t original;  // what 00h and 01h give
};

TEST_F(KeyboardServiceTest, OriginalFunctionsTranslateGrayKeysAndSkipNewOnes) {
    const TranslationCase cases[] = {
        {0x47E0, 0x4700},  // gray Home
        {0x73E0, 0x7300},  // Ctrl gray Left (Ctrl gray Up, 8DE0h, is new: skipped)
        {0xE00D, 0x1C0D},  // keypad Enter
        {0xE00A, 0x1C0A},  // Ctrl keypad Enter
        {0xE02F, 0x352F},  // keypad /
        {0x00E0, 0x00E0},  // Alt+224 typed on the keypad stays a character
        {0x1E61, 0x1E61},
    };
    for (const TranslationCase& c : cases) {
        pc.reset();
        store(0x8500);  // F11: the original keyboard had no such key
        store(c.stored);
        uint16_t key = 0;
        ASSERT_TRUE(status(0x01, key));
        EXPECT_EQ(key, c.original) << std::hex << c.stored;
        EXPECT_EQ(read(0x00), c.original) << std::hex << c.stored;
        pc.reset();
        store(0x8500);
        store(c.stored);
        ASSERT_TRUE(status(0x11, key)) << std::hex << c.stored;
        EXPECT_EQ(key, 0x8500);
        EXPECT_EQ(read(0x10), 0x8500);
        EXPECT_EQ(read(0x10), c.stored);
    }
}

TEST_F(KeyboardServiceTest, StatusShowsTheNextKeyWithoutTakingIt) {
    pc.type("ab");
    pc.run();
    uint16_t key = 0;
    EXPECT_TRUE(status(0x01, key));
    EXPECT_EQ(key, 0x1E61);
    EXPECT_TRUE(status(0x11, key));
    EXPECT_EQ(key, 0x1E61);
    EXPECT_EQ(read(0x00), 0x1E61);
    EXPECT_EQ(read(0x10), 0x3062);
    EXPECT_EQ(pc.tickCount(), 0u);
}

TEST_F(KeyboardServiceTest, StatusReturnsWithInterruptsEnabledAndTheZeroFlagAsAnswer) {
    pc.setIdleTickBudget(1);
    pc.setInterruptFlag(false);
    Registers registers{};
    registers.ax = 0x0100;
    pc.callInterrupt(0x16, registers);
    EXPECT_NE(registers.flags & platform::zeroFlag, 0);
    EXPECT_NE(registers.flags & platform::interruptFlag, 0);
    EXPECT_TRUE(pc.interruptsEnabled());
}

TEST_F(KeyboardServiceTest, AnEmptyStatusPollLetsTheNextEventHappen) {
    pc.wait(1);
    pc.type("k");
    uint16_t key = 0;
    EXPECT_FALSE(status(0x01, key));  // the tick came, no key yet
    EXPECT_EQ(pc.tickCount(), 1u);
    EXPECT_TRUE(status(0x01, key));  // the make code stored the key
    EXPECT_EQ(key, 0x256B);
    EXPECT_EQ(pc.pendingEvents(), 1u);  // the release is still to come
}

TEST_F(KeyboardServiceTest, ABlockingReadWaitsThroughTheScriptedTicks) {
    pc.wait(3);
    pc.tapKey(Key::Enter);
    EXPECT_EQ(read(0x00), 0x1C0D);
    EXPECT_EQ(pc.tickCount(), 3u);
    EXPECT_EQ(pc.pendingEvents(), 1u);  // the release is still to come
}

TEST_F(KeyboardServiceTest, AReadWithTheScriptDryStopsAfterTheIdleBudget) {
    pc.setIdleTickBudget(5);
    EXPECT_THROW(read(0x10), ScriptExhausted);
    EXPECT_EQ(pc.tickCount(), 5u);
    EXPECT_TRUE(pc.scriptExhausted());
    EXPECT_THROW(read(0x00), ScriptExhausted);  // stays stopped...
    EXPECT_EQ(pc.tickCount(), 5u);
    pc.type("z");                               // ...until the user types again
    EXPECT_EQ(read(0x00), 0x2C7A);
}

TEST_F(KeyboardServiceTest, ShiftStatusFunctions) {
    pc.pressKey(Key::RightAlt);
    pc.pressKey(Key::LeftShift);
    pc.pressKey(Key::CapsLock);
    pc.run();
    EXPECT_EQ(read(0x02) & 0xFF, 0x08 | 0x02 | 0x40);
    EXPECT_EQ(read(0x12), 0x484A);  // right Alt held, Caps Lock held
}

TEST_F(KeyboardServiceTest, StoreKeyFillsTheBufferUntilFull) {
    for (int slot = 0; slot < 15; ++slot) store(0x3920);
    Registers registers{};
    registers.ax = 0x0500;
    registers.cx = 0x1E61;
    pc.callInterrupt(0x16, registers);
    EXPECT_EQ(registers.ax & 0xFF, 1);
    EXPECT_EQ(pc.bufferedKeys().size(), 15u);
    EXPECT_EQ(pc.droppedKeyCount(), 0);
}

}  // namespace
}  // namespace host
