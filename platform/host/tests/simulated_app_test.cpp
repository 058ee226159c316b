// The simulated application: reading keys the ways DOS programs do, the
// line editor's echo, and stopping when the script runs dry.
#include <gtest/gtest.h>

#include "platform/host/simulated_app.h"
#include "platform/host/tests/engine_handler_stubs.h"
#include "platform/interrupt_entries.h"

namespace host {
namespace {

// The machine is one shared instance, so each test starts by putting it back to a known state;
// typed keys, ticks and screen content would otherwise carry over from the test before.
class SimulatedAppTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Several handlers capture locals of their test by reference, so they must be dropped
        // before another test runs the machine.
        stubs::clearHandlers();
        pc.reset();
        // A read that finds no more keys gives up after 20 ticks instead of waiting forever.
        pc.setIdleTickBudget(20);
    }
    SimulatedPc& pc = SimulatedPc::instance();
};

TEST_F(SimulatedAppTest, EveryReadStyleGetsTheTypedLineAndEchoesIt) {
    for (ReadStyle style : {ReadStyle::StatusThenRead, ReadStyle::BlockingRead, ReadStyle::ExtendedStatusThenRead,
                            ReadStyle::ExtendedBlockingRead, ReadStyle::DosPrompt}) {
        pc.reset();
        SimulatedApp app(style);
        app.print("C>");
        pc.type("dir\r");
        std::string line;
        EXPECT_TRUE(app.readLine(line));
        EXPECT_EQ(line, "dir");
        EXPECT_EQ(pc.screenText(0, 0, 6), "C>dir ");
        EXPECT_EQ(pc.cursorPosition(), 0x0100);
        // Each word has the scan code in the high byte and the character in the low one: 2064h is
        // scan code 20h with 'd'.
        EXPECT_EQ(app.keys(), (std::vector<uint16_t>{0x2064, 0x1769, 0x1372, 0x1C0D}));
    }
}

TEST_F(SimulatedAppTest, TheOriginalAndExtendedReadsSeeGrayKeysDifferently) {
    struct StyleCase {
        ReadStyle style;
        std::vector<uint16_t> keys;
    };
    // The extended reads return these keys as they are: E0h in the low byte for Left, F11 as
    // 8500h, keypad Enter as E00Dh. The original reads turn Left into 4B00h and keypad Enter into
    // 1C0Dh and drop F11, so their lists are one key shorter.
    const StyleCase cases[] = {
        {ReadStyle::StatusThenRead, {0x4B00, 0x1C0D}},
        {ReadStyle::BlockingRead, {0x4B00, 0x1C0D}},
        {ReadStyle::ExtendedStatusThenRead, {0x4BE0, 0x8500, 0xE00D}},
        {ReadStyle::ExtendedBlockingRead, {0x4BE0, 0x8500, 0xE00D}},
    };
    for (const StyleCase& c : cases) {
        pc.reset();
        pc.tapKey(Key::Left);
        pc.tapKey(Key::F11);
        pc.tapKey(Key::KeypadEnter);
        SimulatedApp app(c.style);
        std::string line;
        EXPECT_TRUE(app.readLine(line));
        EXPECT_EQ(line, "");
        EXPECT_EQ(app.keys(), c.keys);
    }
}

TEST_F(SimulatedAppTest, BackspaceAndEscEditTheLine) {
    SimulatedApp app;
    // The text goes from "cpy" to "c", then "copy x"; Esc empties it, and "del" becomes "d" and
    // then "dir". The literal is split because \x1b would otherwise take the following d and e as
    // hex digits.
    pc.type("cpy\b\bopy x\x1b" "del\b\bir\r");
    std::string line;
    EXPECT_TRUE(app.readLine(line));
    EXPECT_EQ(line, "dir");
    // The longer "copy x" stood in these cells, so the blanks show that editing erases from the
    // screen too.
    EXPECT_EQ(pc.screenRow(0).substr(0, 8), "dir     ");
}

TEST_F(SimulatedAppTest, TheAppStopsWhenTheScriptRunsDryAndGoesOnWhenMoreIsTyped) {
    SimulatedApp app(ReadStyle::BlockingRead);
    pc.type("ver");
    std::string line;
    EXPECT_FALSE(app.readLine(line));
    EXPECT_EQ(line, "ver");
    EXPECT_TRUE(app.stopped());
    EXPECT_EQ(pc.tickCount(), 20u);  // the idle budget
    uint16_t key = 0;
    EXPECT_FALSE(app.readKey(key));
    pc.type("\r");
    EXPECT_TRUE(app.readKey(key));
    EXPECT_EQ(key, 0x1C0D);
    EXPECT_EQ(app.typedText(), "ver\r");
}

// A hook that answers the status poll: the app reads the key it offers
// with the following read, exactly once, as a DOS program does.
TEST_F(SimulatedAppTest, APollingAppReadsWhatAHookOffers) {
    // Saved before the hook goes in: a vector fetched afterwards would make the hook chain to
    // itself.
    const platform::FarPointer previous = platform::getVector(0x16);
    int offered = 3;
    stubs::keyboardService = [&](platform::Registers& registers) {
        const uint8_t function = platform::highByte(registers.ax);
        if (offered > 0 && function == 0x01) {
            registers.ax = 0x2F76;
            // ZF clear tells the poll that a key waits. The count stays as it is, since only the
            // read, function 00h, takes the key.
            registers.flags = static_cast<uint16_t>((registers.flags & ~platform::zeroFlag) | platform::interruptFlag);
            return;
        }
        if (offered > 0 && function == 0x00) {
            registers.ax = 0x2F76;
            --offered;
            return;
        }
        platform::Registers chained = registers;
        platform::callVector(previous, chained);
        registers.ax = chained.ax;
        registers.flags = static_cast<uint16_t>(chained.flags | platform::interruptFlag);
    };
    platform::setVector(0x16, platform::hookEntry(platform::HookedInterrupt::KeyboardService));
    SimulatedApp app;
    pc.type("\r");
    std::string line;
    EXPECT_TRUE(app.readLine(line));
    EXPECT_EQ(line, "vvv");
    // Each poll found a key, three from the hook and then Enter, so the app never had to wait.
    EXPECT_EQ(pc.tickCount(), 0u);
}

// Polling takes time even when a hook answers every poll itself.
TEST_F(SimulatedAppTest, TimePassesWhileAHookKeepsAnsweringNoKey) {
    const platform::FarPointer previous = platform::getVector(0x16);
    stubs::keyboardService = [&](platform::Registers& registers) {
        const uint8_t function = platform::highByte(registers.ax);
        // The Enter is already scripted, but ZF set reports no key until tick 3, so the read can
        // end only if the polls themselves move the clock.
        if (function == 0x01 && pc.tickCount() < 3) {
            registers.flags = static_cast<uint16_t>(registers.flags | platform::zeroFlag | platform::interruptFlag);
            return;
        }
        platform::Registers chained = registers;
        platform::callVector(previous, chained);
        registers.ax = chained.ax;
        registers.flags = static_cast<uint16_t>(chained.flags | platform::interruptFlag);
    };
    platform::setVector(0x16, platform::hookEntry(platform::HookedInterrupt::KeyboardService));
    SimulatedApp app;
    pc.type("\r");
    std::string line;
    EXPECT_TRUE(app.readLine(line));
    EXPECT_EQ(pc.tickCount(), 3u);
    pc.type("x");
    EXPECT_FALSE(app.readLine(line));  // and the budget still ends a wait
    EXPECT_EQ(line, "x");
}

TEST_F(SimulatedAppTest, AtThePromptTheAppIssuesTheDosIdleCallWithInDosSet) {
    // The offset comes first in FarPointer, so this is 0070:0100.
    const FarPointer inDos{0x0100, 0x0070};
    std::vector<uint8_t> inDosAtIdle;
    const platform::FarPointer previous = platform::getVector(0x28);
    stubs::dosIdle = [&](platform::Registers& registers) {
        inDosAtIdle.push_back(pc.readByte(inDos.segment, inDos.offset));
        platform::Registers chained = registers;
        platform::callVector(previous, chained);
    };
    platform::setVector(0x28, platform::hookEntry(platform::HookedInterrupt::DosIdle));
    SimulatedApp app(ReadStyle::DosPrompt);
    app.setInDosFlag(inDos);
    pc.wait(2);
    pc.type("a");
    uint16_t key = 0;
    EXPECT_TRUE(app.readKey(key));
    EXPECT_EQ(key, 0x1E61);
    // Two ticks came with empty polls before the key's make code filled the buffer.
    EXPECT_EQ(inDosAtIdle, (std::vector<uint8_t>{1, 1}));
    EXPECT_EQ(pc.readByte(inDos.segment, inDos.offset), 0);
}

TEST_F(SimulatedAppTest, TimePassesWhileTheAppPollsAnEmptyBuffer) {
    int ticksSeen = 0;
    stubs::timerTick = [&](platform::Registers&) {
        // A resident program that types a key at the fifth tick.
        if (++ticksSeen == 5) {
            // Function 05h of INT 16h puts CX into the keyboard buffer. Nothing is scripted here,
            // so this Enter is the only key that can end the line, well inside the 20-tick budget.
            Registers store{};
            store.ax = 0x0500;
            store.cx = 0x1C0D;
            pc.callInterrupt(0x16, store);
        }
    };
    platform::setVector(0x1C, platform::hookEntry(platform::HookedInterrupt::TimerTick));
    SimulatedApp app;
    std::string line;
    EXPECT_TRUE(app.readLine(line));
    EXPECT_EQ(pc.tickCount(), 5u);
}

}  // namespace
}  // namespace host
