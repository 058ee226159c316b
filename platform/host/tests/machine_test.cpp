// The machine under the BIOS: the vector table and dispatch, hooking and
// chaining through the seam, the timer, the interrupt flag and the
// interrupt controller, slow BIOS calls, the program's data segment, reset.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/host/simulated_pc.h"
#include "platform/host/tests/engine_handler_stubs.h"
#include "platform/interrupt_entries.h"
#include "platform/machine.h"
#include "platform/stack_switch.h"

namespace host {
namespace {

using platform::HookedInterrupt;

// The simulated PC is one shared instance, so a test starts from a reset rather than from a new
// machine. Handlers are cleared before the reset, and again in TearDown, because most of them
// capture locals of the test by reference and must not be called once the test has returned.
class MachineTest : public ::testing::Test {
protected:
    void SetUp() override {
        stubs::clearHandlers();
        pc.reset();
    }
    void TearDown() override { stubs::clearHandlers(); }
    SimulatedPc& pc = SimulatedPc::instance();
};

TEST_F(MachineTest, ResetGivesAFreshBiosDataAreaAndVectorTable) {
    // Dirty each kind of state first: the key buffer, the tick count, the shift flags and a
    // vector. Without this the expectations below could hold on a machine whose reset did nothing.
    pc.type("abc");
    pc.runTicks(4);
    pc.writeByte(0x40, 0x17, 0xFF);
    pc.setVector(0x09, {0x1234, 0x5678});
    pc.reset();
    // Head (1Ah) and tail (1Ch) are equal, which means an empty buffer. The bounds at 80h and 82h
    // span 3Eh - 1Eh = 32 bytes, or 16 words, of which 15 can hold keys: a full ring must still
    // differ from an empty one.
    EXPECT_EQ(pc.readWord(0x40, 0x1A), 0x001E);
    EXPECT_EQ(pc.readWord(0x40, 0x1C), 0x001E);
    EXPECT_EQ(pc.readWord(0x40, 0x80), 0x001E);
    EXPECT_EQ(pc.readWord(0x40, 0x82), 0x003E);
    EXPECT_EQ(pc.readByte(0x40, 0x17), 0x00);
    EXPECT_EQ(pc.readByte(0x40, 0x49), 0x03);
    EXPECT_EQ(pc.readWord(0x40, 0x4A), 80);
    EXPECT_EQ(pc.readWord(0x40, 0x13), 640);
    EXPECT_EQ(pc.readByte(0x50, 0x00), 0x00);
    EXPECT_EQ(pc.tickCount(), 0u);
    EXPECT_EQ(pc.vector(0x09).segment, biosSegment);
    EXPECT_EQ(pc.pendingEvents(), 0u);
    EXPECT_TRUE(pc.interruptsEnabled());
    EXPECT_EQ(pc.screenRow(0), std::string(80, ' '));
}

TEST_F(MachineTest, ResetStepsLayMorePartsOverTheBiosAfterEveryReset) {
    // The step has to set the vector anew each time, since a reset rebuilds the vector table. Two
    // resets in a row show that the step stays registered and is not used up by the first.
    pc.addResetStep([](SimulatedPc& machine) {
        machine.setVector(0x21, machine.addNativeHandler([](Registers& r) { r.ax = 0x0005; }));
    });
    pc.reset();
    pc.reset();
    Registers registers{};
    registers.ax = 0x3000;
    platform::callInterrupt(0x21, registers);
    EXPECT_EQ(registers.ax, 0x0005);
    EXPECT_TRUE(pc.unexpectedInterrupts().empty());
    // Clearing the steps leaves the vector already set in place, so it takes one more reset to get
    // rid of it. The same INT 21h is then recorded as unexpected. Clearing also matters beyond
    // this test, because the steps belong to the shared machine.
    pc.clearResetSteps();
    pc.reset();
    platform::callInterrupt(0x21, registers);
    EXPECT_EQ(pc.unexpectedInterrupts(), std::vector<uint8_t>{0x21});
}

TEST_F(MachineTest, ReleasingAllKeysLeavesNoShiftHeld) {
    // The three keys leave their marks in different places: the common flags at 40:17, the
    // left-hand Ctrl at 40:18 and the right-hand Alt at 40:96. Each byte is checked on its own, as
    // a release could clear one and miss another.
    pc.pressKey(Key::LeftCtrl);
    pc.pressKey(Key::RightAlt);
    pc.pressKey(Key::RightShift);
    pc.releaseAllKeys();
    pc.run();
    EXPECT_EQ(pc.shiftFlags(), 0);
    EXPECT_EQ(pc.readByte(0x40, 0x18), 0);
    EXPECT_EQ(pc.readByte(0x40, 0x96) & 0x0C, 0);
}

TEST_F(MachineTest, EveryTickCountsIssuesIntOneChAndAcknowledges) {
    int userTicks = 0;
    uint32_t countSeen = 0;
    // Take the old vector before the hook goes in. Read afterwards, it would be the hook itself,
    // and chaining would recurse without end.
    const platform::FarPointer previous = platform::getVector(0x1C);
    stubs::timerTick = [&](platform::Registers& registers) {
        ++userTicks;
        countSeen = platform::readFarWord(0x40, 0x6C);
        platform::Registers chained = registers;
        platform::callVector(previous, chained);
    };
    platform::setVector(0x1C, platform::hookEntry(HookedInterrupt::TimerTick));
    pc.runTicks(3);
    EXPECT_EQ(userTicks, 3);
    EXPECT_EQ(countSeen, 3u);  // counted before INT 1Ch
    EXPECT_EQ(pc.tickCount(), 3u);
    EXPECT_EQ(pc.interruptCount(0x08), 3);
    EXPECT_EQ(pc.programEoiCount(), 0);  // the BIOS's own EOIs are not the program's
}

TEST_F(MachineTest, TheTickCountWrapsAtMidnight) {
    // 001800AFh is the last count of a day. The first tick wraps it to 0 and sets the midnight
    // flag, the second makes it 1, which is what both tickCount and DX show.
    pc.writeWord(0x40, 0x6C, 0x00AF);
    pc.writeWord(0x40, 0x6E, 0x0018);
    pc.runTicks(2);
    EXPECT_EQ(pc.tickCount(), 1u);
    Registers registers{};
    pc.callInterrupt(0x1A, registers);
    EXPECT_EQ(registers.ax & 0xFF, 1);  // midnight passed, reported once
    EXPECT_EQ(registers.dx, 1);
    // Reading the time clears the midnight flag, so the second call must give AL = 0.
    pc.callInterrupt(0x1A, registers);
    EXPECT_EQ(registers.ax & 0xFF, 0);
}

// A hooked INT 09h sees the scan code before the BIOS and the key after it;
// writing the old tail back hides the key from the program.
TEST_F(MachineTest, AHookedKeyboardInterruptChainsAndCanTakeTheKeyBack) {
    const platform::FarPointer previous = platform::getVector(0x09);
    std::vector<uint8_t> scanCodes;
    std::vector<uint16_t> keysEntered;
    stubs::keyboardInterrupt = [&](platform::Registers& registers) {
        scanCodes.push_back(platform::readPort(0x60));
        // The BIOS stores a key's word at the tail and then advances it. The old tail is therefore
        // both the sign that something was stored and the address of the new word, even when the
        // advance wraps to the start of the buffer.
        const uint16_t tailBefore = platform::readFarWord(0x40, 0x1C);
        // A copy: the flags the BIOS returns (interrupts disabled, as
        // pushed inside this handler) must not go back to the program.
        platform::Registers chained = registers;
        platform::callVector(previous, chained);
        const uint16_t tailAfter = platform::readFarWord(0x40, 0x1C);
        // Releases, shift keys and E0h prefixes store nothing and leave the tail alone, so only
        // three of the ten interrupts get past this line.
        if (tailAfter == tailBefore) return;
        const uint16_t key = platform::readFarWord(0x40, tailBefore);
        keysEntered.push_back(key);
        if (key == 0x2D00) platform::writeFarWord(0x40, 0x1C, tailBefore);  // Alt+X is ours
    };
    platform::setVector(0x09, platform::hookEntry(HookedInterrupt::Keyboard));
    pc.type("a");
    pc.tapKey(Key::X, {Key::LeftAlt});
    pc.tapKey(Key::Up);
    pc.run();
    // A release is the make code with 80h added: 1Eh, then 9Eh. Alt+X nests X inside Alt, and the
    // gray Up key sends E0h before both its make and its release. Ten bytes make ten INT 09h
    // calls.
    EXPECT_EQ(scanCodes, (std::vector<uint8_t>{0x1E, 0x9E, 0x38, 0x2D, 0xAD, 0xB8, 0xE0, 0x48, 0xE0, 0xC8}));
    EXPECT_EQ(keysEntered, (std::vector<uint16_t>{0x1E61, 0x2D00, 0x48E0}));
    EXPECT_EQ(pc.bufferedKeys(), (std::vector<uint16_t>{0x1E61, 0x48E0}));
    EXPECT_EQ(pc.interruptCount(0x09), 10);
}

// Keys typed while a keyboard handler takes its time wait in the controller
// and come in at the first IRET that enables interrupts once the BIOS has
// acknowledged the keyboard: inside a handler that chained with the flag
// set in the flags it pushed, after its own IRET when it pushed it clear.
TEST_F(MachineTest, AKeyTypedDuringASlowHandlerComesInAtTheFirstIretThatEnablesInterrupts) {
    for (bool pushedEnabled : {true, false}) {
        SCOPED_TRACE(pushedEnabled ? "chained with interrupts enabled" : "chained with interrupts disabled");
        pc.reset();
        stubs::clearHandlers();
        const platform::FarPointer previous = platform::getVector(0x09);
        int depth = 0;
        int deepest = 0;
        stubs::keyboardInterrupt = [&](platform::Registers& registers) {
            // Depth counts the handler calls now open, and deepest keeps the highest value. The
            // decrement comes after the chained call, so a key that arrives inside that call is
            // counted on top of this one.
            deepest = std::max(deepest, ++depth);
            platform::Registers chained = registers;
            // Only the copy loses the interrupt flag. The handler's own frame keeps it, so the
            // final IRET still enables interrupts and lets the next byte in.
            if (!pushedEnabled) chained.flags = static_cast<uint16_t>(chained.flags & ~platform::interruptFlag);
            platform::callVector(previous, chained);
            EXPECT_FALSE(pc.interruptsEnabled()) << "the seam comes back with interrupts disabled";
            --depth;
        };
        platform::setVector(0x09, platform::hookEntry(HookedInterrupt::Keyboard));
        pc.hookSlowKeyboardHandler(2);
        pc.type("ab");
        pc.run();
        // "ab" sends four bytes: 1Eh, 9Eh, 30h, B0h. With the flag pushed set, each arrives during
        // the chained call of the one before, so four calls are open at once; with it clear, each
        // waits for the previous handler to end, and the depth stays 1.
        EXPECT_EQ(deepest, pushedEnabled ? 4 : 1) << "each byte came in inside the one before";
        EXPECT_EQ(pc.bufferedKeys(), (std::vector<uint16_t>{0x1E61, 0x3062}));
        EXPECT_EQ(pc.tickCount(), 8u) << "two ticks inside the slow handler for each of the four bytes";
        EXPECT_EQ(pc.interruptsInService(), 0);
    }
}

TEST_F(MachineTest, AHookedKeyboardServiceAnswersAndPassesOn) {
    const platform::FarPointer previous = platform::getVector(0x16);
    stubs::keyboardService = [&](platform::Registers& registers) {
        // Bit 10h of 40:17 is the Scroll Lock state. The hook answers a read without chaining, so
        // no key needs to be in the buffer; other functions go to the BIOS.
        if (platform::highByte(registers.ax) == 0x00 && platform::readFarByte(0x40, 0x17) & 0x10) {
            registers.ax = 0x1F73;  // with Scroll Lock on, every read gives 's'
            return;
        }
        platform::Registers chained = registers;
        platform::callVector(previous, chained);
        // A read gives its result in AX, so copying that one register back is enough here.
        registers.ax = chained.ax;
    };
    platform::setVector(0x16, platform::hookEntry(HookedInterrupt::KeyboardService));
    pc.type("q");
    pc.run();
    platform::Registers registers{};
    platform::callInterrupt(0x16, registers);
    EXPECT_EQ(registers.ax, 0x1071);
    pc.tapKey(Key::ScrollLock);
    pc.run();
    // The first read left 1071h in AX. Its high byte, 10h, would now be taken as the function
    // number and the hook would pass the call on, so AX has to be 0 again.
    registers.ax = 0;
    platform::callInterrupt(0x16, registers);
    EXPECT_EQ(registers.ax, 0x1F73);
}

TEST_F(MachineTest, NativeHandlersStandInTheVectorTableLikeCode) {
    std::vector<int> order;
    const platform::FarPointer bios = pc.vector(0x28);
    // A handler gets an address in simulated memory and can be stored in the table or called
    // through a far pointer like any other. Each one here calls the pointer that stood before it,
    // so the last installed runs first and the BIOS last.
    const platform::FarPointer first = pc.addNativeHandler([&](Registers& r) {
        order.push_back(1);
        pc.callVector(bios, r);
    });
    pc.setVector(0x28, first);
    const platform::FarPointer second = pc.addNativeHandler([&](Registers& r) {
        order.push_back(2);
        pc.callVector(first, r);
    });
    pc.setVector(0x28, second);
    Registers registers{};
    platform::callInterrupt(0x28, registers);
    EXPECT_EQ(order, (std::vector<int>{2, 1}));
    EXPECT_EQ(pc.readByte(second.segment, second.offset), 0xCF);  // an iret stands there
}

// Foreign code may leave ESP's upper half or the direction flag set: the
// seam refuses to serve C++ code so, and clears both after every call out.
TEST_F(MachineTest, TheSeamFaultsOnAWideStackOrBackwardStringsAndClearsThemAfterForeignCode) {
    const platform::FarPointer sloppy = pc.addNativeHandler([&](Registers&) { pc.leaveForeignProcessorState(1, true); });
    pc.setVector(0x60, sloppy);
    const struct {
        const char* name;
        uint16_t high;
        bool direction;
    } left[] = {{"ESP's upper half", 0x0001, false}, {"direction flag", 0, true}};
    // Each condition is set alone, so a check that noticed only one of the two would fail its
    // case. The state is cleared by hand afterwards, because a faulting access does not clear it
    // and the next case would start with both.
    for (const auto& c : left) {
        SCOPED_TRACE(c.name);
        pc.leaveForeignProcessorState(c.high, c.direction);
        EXPECT_THROW(platform::readFarByte(0x40, 0x17), MachineFault);
        pc.clearForeignProcessorState();
    }
    Registers registers{};
    platform::callInterrupt(0x60, registers);
    EXPECT_EQ(pc.stackPointerHigh(), 0);
    EXPECT_FALSE(pc.directionFlag());
    // The same handler is reached once through its vector and once through a far call, since both
    // ways out must clean up. The read after it would fault if either condition were left.
    platform::callVector(sloppy, registers);
    EXPECT_NO_THROW(platform::readFarByte(0x40, 0x17));
}

TEST_F(MachineTest, InterruptsRunWithTheFlagClearAndGiveItBackOnReturn) {
    bool enabledInside = true;
    uint16_t pushedFlags = 0;
    // The handler notes two different things: the live flag, which an interrupt clears on entry,
    // and the flags pushed for the return, which hold the caller's state.
    pc.setVector(0x60, pc.addNativeHandler([&](Registers& r) {
        enabledInside = pc.interruptsEnabled();
        pushedFlags = r.flags;
    }));
    Registers registers{};
    platform::callInterrupt(0x60, registers);
    EXPECT_FALSE(enabledInside);
    EXPECT_NE(pushedFlags & platform::interruptFlag, 0);
    EXPECT_TRUE(pc.interruptsEnabled());
    // The second call starts with interrupts disabled. It must come back that way, which shows
    // that the return restores the caller's flag and does not simply enable interrupts.
    platform::disableInterrupts();
    platform::callInterrupt(0x60, registers);
    EXPECT_EQ(pushedFlags & platform::interruptFlag, 0);
    EXPECT_FALSE(pc.interruptsEnabled());
    platform::enableInterrupts();
    EXPECT_TRUE(pc.interruptsEnabled());
}

// An entry's own stack holds only our code: what its handler calls, and its
// idle wait, run on the interrupted stack, with the frame's interrupt flag
// for the callee, and come back with interrupts disabled; enabling them on
// the entry's stack is a fault, in the popup's body it is not.
TEST_F(MachineTest, AnEntrysHandlerKeepsInterruptsAndForeignCodeOffItsOwnStack) {
    struct Seen {
        bool onEntryStack;
        bool pushedInterruptFlag;
    };
    std::vector<Seen> seen;
    // The handler leaves interrupts enabled on purpose. If the seam did not disable them again on
    // the way back, the entry would go on with interrupts enabled on its own stack.
    pc.setVector(0x60, pc.addNativeHandler([&](Registers& r) {
        seen.push_back({pc.onEntryStack(), (r.flags & platform::interruptFlag) != 0});
        pc.setInterruptFlag(true);  // a BIOS's sti
    }));
    // The body passed to runOnStack captures nothing, so its result comes out through a static. It
    // is set to false here because a static keeps its value if the test runs again in the same
    // process.
    static bool bodyEnabled;
    bodyEnabled = false;
    std::vector<bool> enabledAfter;
    bool handlerRan = false;
    stubs::timerTick = [&](platform::Registers&) {
        if (handlerRan) return;  // the tick that ends the wait below
        handlerRan = true;
        EXPECT_TRUE(pc.onEntryStack());
        // The flags given in the call, and not the live flag, decide what the callee sees as
        // pushed. One call with the flag set and one with it clear prove that; the live flag is
        // clear both times.
        for (uint16_t flags : {uint16_t{platform::interruptFlag}, uint16_t{0}}) {
            Registers call{};
            call.flags = flags;
            platform::callInterrupt(0x60, call);
            enabledAfter.push_back(pc.interruptsEnabled());
        }
        EXPECT_THROW(platform::enableInterrupts(), MachineFault);
        // The body has a stack of its own, so it may enable interrupts. It disables them before it
        // returns, because the code after it is back on the entry's stack, where they must stay
        // off.
        platform::runOnStack({0x0400, programDataSegment}, [] {
            platform::enableInterrupts();
            bodyEnabled = SimulatedPc::instance().interruptsEnabled();
            platform::disableInterrupts();
        });
        EXPECT_TRUE(pc.onEntryStack()) << "back on the entry's stack after the popup's body";
        platform::writePort(0x20, 0x20);  // the tick acknowledged: the wait can end
        platform::idleWait();
        enabledAfter.push_back(pc.interruptsEnabled());
    };
    platform::setVector(0x1C, platform::hookEntry(HookedInterrupt::TimerTick));
    pc.runTicks(1);
    ASSERT_TRUE(handlerRan);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_FALSE(seen[0].onEntryStack);
    EXPECT_TRUE(seen[0].pushedInterruptFlag);
    EXPECT_FALSE(seen[1].pushedInterruptFlag);
    // The three values are the two INT 60h calls and the idle wait. Each let interrupts be enabled
    // for a while, and each had to come back with them disabled.
    EXPECT_EQ(enabledAfter, (std::vector<bool>{false, false, false}));
    EXPECT_TRUE(bodyEnabled);
    EXPECT_FALSE(pc.onEntryStack());
    // Outside an entry the seam is as before: the callee's sti stays.
    Registers call{};
    platform::callInterrupt(0x60, call);
    EXPECT_TRUE(pc.interruptsEnabled());
}

TEST_F(MachineTest, HardwareInterruptsWaitForTheInterruptFlag) {
    pc.type("a");
    platform::disableInterrupts();
    // A key is due but cannot be delivered, so running the script is a fault and not an endless
    // wait. Both events, the make and the release of "a", stay queued and arrive once the flag is
    // set.
    EXPECT_THROW(pc.run(), MachineFault);
    EXPECT_EQ(pc.pendingEvents(), 2u);  // nothing was lost
    platform::enableInterrupts();
    pc.run();
    EXPECT_EQ(pc.bufferedKeys(), std::vector<uint16_t>{0x1E61});
}

TEST_F(MachineTest, IdleWaitDeliversTheNextEventWithInterruptsEnabled) {
    pc.type("a");
    platform::disableInterrupts();
    // The wait enables interrupts itself, as a halt with them disabled would never end. Each call
    // delivers one event: the make, then the release, and a timer tick only when the script has
    // nothing left.
    platform::idleWait();
    EXPECT_TRUE(pc.interruptsEnabled());
    EXPECT_EQ(pc.bufferedKeys(), std::vector<uint16_t>{0x1E61});
    platform::idleWait();  // the release
    EXPECT_EQ(pc.tickCount(), 0u);
    platform::idleWait();  // the script is dry: time passes
    EXPECT_EQ(pc.tickCount(), 1u);
    // The idle tick just spent already uses up a budget of one, so the next wait ends the script.
    pc.setIdleTickBudget(1);
    EXPECT_THROW(platform::idleWait(), ScriptExhausted);
}

// A timer handler that waits for a key must first acknowledge the timer
// interrupt: the controller holds the keyboard back until then.
TEST_F(MachineTest, AWaitInsideTheTimerInterruptNeedsAnEndOfInterrupt) {
    for (bool acknowledge : {false, true}) {
        pc.reset();
        uint16_t keyRead = 0;
        stubs::timerTick = [&](platform::Registers&) {
            stubs::timerTick = nullptr;
            if (acknowledge) platform::writePort(0x20, 0x20);
            platform::Registers registers{};
            platform::callInterrupt(0x16, registers);
            keyRead = registers.ax;
        };
        platform::setVector(0x1C, platform::hookEntry(HookedInterrupt::TimerTick));
        // The tick comes first and the key second, so "y" is still outstanding when the handler
        // starts to read. It can only arrive during that read.
        pc.wait(1);
        pc.type("y");
        if (acknowledge) {
            pc.run();
            EXPECT_EQ(keyRead, 0x1579);
            EXPECT_EQ(pc.programEoiCount(), 1);
        } else {
            EXPECT_THROW(pc.run(), MachineFault);
        }
    }
}

// What a handler sees of the controllers while a device's interrupt is in
// service: the request register unless OCW3 asked for the in-service one,
// the slave's lines on the master's line 2, and each EOI clearing its own.
TEST_F(MachineTest, TheControllersShowWhatIsInServiceThroughOcwThree) {
    struct Seen {
        uint8_t masterDefault, master, slave;
    };
    std::vector<Seen> seen;
    std::vector<uint16_t> afterEoi;
    auto handler = [&](bool onSlave) {
        // onSlave is captured by value because it is a parameter of the outer lambda and is gone
        // when the handler runs. The two vectors are locals of the test and may be captured by
        // reference.
        return pc.addNativeHandler([&, onSlave](platform::Registers&) {
            Seen now{};
            now.masterDefault = platform::readPort(0x20);
            // OCW3 value 0Bh makes later reads of the port give the in-service register, 0Ah the
            // request register. The choice lasts until it is changed, which is why the handler
            // sets the master back before it ends.
            platform::writePort(0x20, 0x0B);
            platform::writePort(0xA0, 0x0B);
            now.master = platform::readPort(0x20);
            now.slave = platform::readPort(0xA0);
            seen.push_back(now);
            if (onSlave) {
                platform::writePort(0xA0, 0x64);  // specific EOI, IRQ 12
                afterEoi.push_back(pc.interruptsInService());
            }
            platform::writePort(0x20, onSlave ? 0x62 : 0x65);
            afterEoi.push_back(pc.interruptsInService());
            platform::writePort(0x20, 0x0A);  // back to the request register
            pc.setInterruptFlag(true);
        });
    };
    // The master's lines start at INT 08h and the slave's at INT 70h: IRQ 5 is 08h + 5 = 0Dh, IRQ
    // 12 is 70h + 4 = 74h.
    platform::setVector(0x0D, handler(false));
    platform::setVector(0x74, handler(true));
    pc.raiseDeviceInterrupt(5);
    pc.raiseDeviceInterrupt(12);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].masterDefault, 0);
    EXPECT_EQ(seen[0].master, 0x20);
    EXPECT_EQ(seen[0].slave, 0);
    EXPECT_EQ(seen[1].master, 0x04);
    EXPECT_EQ(seen[1].slave, 0x10);
    EXPECT_EQ(afterEoi, (std::vector<uint16_t>{0x0000, 0x0004, 0x0000}));
}

TEST_F(MachineTest, ATickLandsInsideTheBiosKeyboardInterruptWhenItLetsOneIn) {
    for (bool inside : {false, true}) {
        SCOPED_TRACE(inside ? "ticks inside" : "ticks after");
        pc.reset();
        pc.setTicksInsideKeyboardBios(inside);
        std::vector<uint16_t> inServiceAtTicks;
        stubs::timerTick = [&](platform::Registers&) { inServiceAtTicks.push_back(pc.interruptsInService()); };
        platform::setVector(0x1C, platform::hookEntry(HookedInterrupt::TimerTick));
        pc.type("k");
        pc.wait(2);
        pc.run();
        // Bit 0 is the timer and bit 1 the keyboard. 0003h means that the first tick came before
        // the keyboard interrupt was acknowledged; the timer bit is there each time because INT
        // 1Ch runs before the BIOS acknowledges the tick. The total stays 2, so ticks are moved
        // and not added.
        EXPECT_EQ(inServiceAtTicks, (inside ? std::vector<uint16_t>{0x0003, 0x0001} : std::vector<uint16_t>{1, 1}));
        EXPECT_EQ(pc.tickCount(), 2u);
        EXPECT_EQ(pc.interruptsInService(), 0);
        EXPECT_EQ(pc.bufferedKeys(), std::vector<uint16_t>{0x256B});
    }
}

TEST_F(MachineTest, AMaskedKeyboardLineNeverDelivers) {
    // Bit 1 of the mask is IRQ 1, the keyboard. The key is held back and not dropped: after the
    // mask is lifted the same "m" arrives.
    platform::writePort(0x21, 0x02);
    pc.type("m");
    EXPECT_THROW(pc.run(), MachineFault);
    platform::writePort(0x21, 0x00);
    pc.run();
    EXPECT_EQ(pc.bufferedKeys(), std::vector<uint16_t>{0x326D});
}

TEST_F(MachineTest, AHardwareHandlerReturningWithInterruptsDisabledIsAFault) {
    stubs::keyboardInterrupt = [](platform::Registers& registers) {
        // The handler changes the frame it was given, so these are the flags its IRET would
        // restore. The interrupted program would go on with interrupts off, and no further key or
        // tick could reach it.
        registers.flags = static_cast<uint16_t>(registers.flags & ~platform::interruptFlag);
    };
    platform::setVector(0x09, platform::hookEntry(HookedInterrupt::Keyboard));
    pc.type("a");
    EXPECT_THROW(pc.run(), MachineFault);
}

TEST_F(MachineTest, ACallWhereNoCodeIsIsAFault) {
    platform::Registers registers{};
    EXPECT_THROW(platform::callVector({0x0100, 0x2000}, registers), MachineFault);
}

TEST_F(MachineTest, UnexpectedInterruptsAreRecordedAndReturn) {
    platform::Registers registers{};
    registers.ax = 0x3000;
    platform::callInterrupt(0x21, registers);
    EXPECT_EQ(registers.ax, 0x3000);
    EXPECT_EQ(pc.unexpectedInterrupts(), std::vector<uint8_t>{0x21});
}

TEST_F(MachineTest, ADiskCallLastsItsTicksWithTheTimerAndKeyboardLive) {
    int hookedCalls = 0;
    const platform::FarPointer previous = platform::getVector(0x13);
    stubs::diskService = [&](platform::Registers& registers) {
        ++hookedCalls;
        platform::Registers chained = registers;
        platform::callVector(previous, chained);
        // The hook works on a copy, so AX and the flags must be handed back explicitly. Without
        // the flags the caller would still see the carry it set before the call.
        registers.ax = chained.ax;
        registers.flags = chained.flags;  // the result is in AH and the carry
    };
    platform::setVector(0x13, platform::hookEntry(HookedInterrupt::Disk));
    pc.setDiskCallTicks(3);
    pc.wait(1);
    pc.type("d");  // typed during the disk call
    platform::Registers registers{};
    registers.ax = 0x0201;
    // Set the carry beforehand, so that finding it clear below proves the disk service cleared it.
    registers.flags = platform::carryFlag;
    platform::callInterrupt(0x13, registers);
    EXPECT_EQ(hookedCalls, 1);
    EXPECT_EQ(pc.diskCallCount(), 1);
    // The call lasts three ticks. The first is the scripted one; "d" comes next and is stored
    // while the call is still running, and time then passes to complete the three.
    EXPECT_EQ(pc.tickCount(), 3u);
    EXPECT_EQ(pc.bufferedKeys(), std::vector<uint16_t>{0x2064});
    EXPECT_EQ(registers.ax >> 8, 0);
    EXPECT_EQ(registers.flags & platform::carryFlag, 0);
}

TEST_F(MachineTest, TheProgramsDataIsReachableThroughItsSegment) {
    char name[] = "KEYS.KVN";
    uint16_t counter = 0x1234;
    const uint16_t nameOffset = platform::nearOffset(name);
    const uint16_t counterOffset = platform::nearOffset(&counter);
    EXPECT_NE(nameOffset, counterOffset);
    EXPECT_EQ(platform::nearOffset(name + 4), nameOffset + 4);
    EXPECT_EQ(platform::readFarByte(platform::dataSegment(), nameOffset + 5), 'K');
    // The write goes through segment and offset but changes the C++ variable itself: the segment
    // is a window on the program's objects and not a copy of them.
    platform::writeFarWord(platform::dataSegment(), counterOffset, 0xBEEF);
    EXPECT_EQ(counter, 0xBEEF);
    // Nine zeroed bytes for eight copied ones, so the last zero ends the string.
    char copy[9] = {};
    platform::copyFromFar(copy, platform::dataSegment(), nameOffset, 8);
    EXPECT_STREQ(copy, "KEYS.KVN");
    EXPECT_THROW(platform::readFarByte(platform::dataSegment(), 0x0000), MachineFault);
}

TEST_F(MachineTest, FarMemoryWrapsAtOneMegabyte) {
    // FFFFh * 16 + 10h = 100000h, one past the last address of the first megabyte, which wraps to
    // 0.
    platform::writeFarByte(0xFFFF, 0x0010, 0xAB);
    EXPECT_EQ(platform::readFarByte(0x0000, 0x0000), 0xAB);
    const uint8_t bytes[] = {1, 2, 3};
    platform::copyToFar(0xB800, 0x0000, bytes, 3);
    // The word at the odd offset 1 takes bytes 2 and 3, low byte first: 0302h.
    EXPECT_EQ(pc.readWord(0xB800, 0x0001), 0x0302);
}

TEST_F(MachineTest, TheRetraceBitTogglesUnlessStuck) {
    std::vector<uint8_t> reads;
    // With the normal signal each read flips the bit, so a loop that waits for either level ends
    // after a read or two. The stuck settings are for the case where it never changes.
    for (int read = 0; read < 4; ++read) reads.push_back(platform::readPort(0x3DA) & 0x08);
    EXPECT_EQ(reads, (std::vector<uint8_t>{0x08, 0x00, 0x08, 0x00}));
    pc.setRetraceSignal(RetraceSignal::StuckLow);
    for (int read = 0; read < 4; ++read) EXPECT_EQ(platform::readPort(0x3DA) & 0x08, 0);
    pc.setRetraceSignal(RetraceSignal::StuckHigh);
    for (int read = 0; read < 4; ++read) EXPECT_EQ(platform::readPort(0x3DA) & 0x08, 0x08);
    EXPECT_EQ(pc.portReadCount(0x3DA), 12);
}

TEST_F(MachineTest, TheSpeakerCountsEachTimeItIsSwitchedOn) {
    const uint8_t gate = platform::readPort(0x61);
    platform::writePort(0x61, gate | 0x03);
    // The bits are already on, so this write starts no new beep. Only the change from off to on
    // counts, which gives 2 for the three writes that set them.
    platform::writePort(0x61, gate | 0x03);
    platform::writePort(0x61, gate & ~0x03);
    platform::writePort(0x61, gate | 0x03);
    EXPECT_EQ(pc.speakerBeepCount(), 2);
}

}  // namespace
}  // namespace host
