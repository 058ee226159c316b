// Hooking the five vectors and the two handlers that only wrap their
// previous handler: the disk service, counted in busyCount, and DOS idle.
#include <gtest/gtest.h>

#include "engine/interrupt_hooks.h"
#include "engine/screen_output.h"
#include "engine/tests/engine_fixture.h"
#include "platform/interrupt_entries.h"

namespace enginetest {
namespace {

using InterruptHooksTest = EngineTest;
using platform::HookedInterrupt;

// Runs the whole hook and unhook cycle once for each value of bufferFeed, comparing the simulated
// PC's vectors before, during and after.
TEST_F(InterruptHooksTest, HooksEveryVectorButTheKeyboardServiceUnderBufferFeedingAndPutsThemBack) {
    const HookedInterrupt all[] = {HookedInterrupt::Keyboard, HookedInterrupt::Disk, HookedInterrupt::KeyboardService,
                                   HookedInterrupt::TimerTick, HookedInterrupt::DosIdle};
    for (bool feed : {false, true}) {
        SCOPED_TRACE(feed ? "buffer feeding" : "keyboard service");
        // gtest calls SetUp once per test, not once per pass, so each pass calls it again to start
        // from unhooked vectors.
        SetUp();
        bufferFeed = feed;
        platform::FarPointer before[5];
        for (int i = 0; i < 5; ++i) before[i] = pc.vector(static_cast<uint8_t>(all[i]));
        hookEngineVectors();
        for (int i = 0; i < 5; ++i) {
            platform::FarPointer now = pc.vector(static_cast<uint8_t>(all[i]));
            // With bufferFeed set, the keyboard service vector alone must still hold its old
            // pointer; the other four must point at their hook entries.
            bool expectHooked = !(feed && all[i] == HookedInterrupt::KeyboardService);
            platform::FarPointer expected = expectHooked ? platform::hookEntry(all[i]) : before[i];
            EXPECT_EQ(now.segment, expected.segment) << int(all[i]);
            EXPECT_EQ(now.offset, expected.offset) << int(all[i]);
        }
        // The comparison covers the vector that was never hooked too, so unhooking must not
        // overwrite it.
        unhookEngineVectors();
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(pc.vector(static_cast<uint8_t>(all[i])).segment, before[i].segment);
            EXPECT_EQ(pc.vector(static_cast<uint8_t>(all[i])).offset, before[i].offset);
        }
    }
}

TEST_F(InterruptHooksTest, UnhookingSilencesABellStillSounding) {
    hookEngineVectors();
    soundInterruptBell();  // a full recording's bell, say, right before the program ends
    // Bits 0 and 1 of port 61h gate the timer channel and the speaker. Both must be on first, or
    // finding them off after unhooking would prove nothing.
    ASSERT_EQ(pc.readPort(0x61) & 0x03, 0x03);
    unhookEngineVectors();
    EXPECT_EQ(pc.readPort(0x61) & 0x03, 0) << "no tick of the engine will switch it off later";
}

TEST_F(InterruptHooksTest, DiskCallsAreCountedAsBusyAndHandBackWhatTheDiskReturned) {
    uint16_t busyInside = 0;
    // Set before install, so this handler is the previous one that the engine's disk hook calls.
    // It samples busyCount in the middle of the call.
    pc.setVector(0x13, pc.addNativeHandler([&](platform::Registers& registers) {
        busyInside = busyCount;
        registers.ax = 0x8000;  // a time-out
        registers.bx = 0x1234;
        registers.es = 0x5678;
        registers.ds = 0x9999;
        registers.flags |= platform::carryFlag;
    }));
    install({});
    platform::Registers call = {};
    call.ax = 0x0201;
    call.ds = 0x1111;
    call.bp = 0x2222;
    platform::callInterrupt(0x13, call);
    // The count is 1 while the disk handler runs and back to 0 once the call returns.
    EXPECT_EQ(busyInside, 1);
    EXPECT_EQ(busyCount, 0);
    EXPECT_EQ(call.ax, 0x8000);
    EXPECT_EQ(call.bx, 0x1234);
    EXPECT_EQ(call.es, 0x5678);
    // The handler left 9999h in DS, yet the caller gets its own 1111h back, whereas AX, BX, ES and
    // the carry flag come from the handler.
    EXPECT_EQ(call.ds, 0x1111);
    EXPECT_EQ(call.bp, 0x2222);
    EXPECT_TRUE(call.flags & platform::carryFlag);
    EXPECT_TRUE(call.flags & platform::interruptFlag);
}

TEST_F(InterruptHooksTest, DosIdleChainsToThePreviousHandler) {
    int previousCalls = 0;
    // Installed ahead of the engine, so it is reached only if the engine's handler passes the call
    // on, and a count of 1 also rules out chaining twice.
    pc.setVector(0x28, pc.addNativeHandler([&](platform::Registers&) { ++previousCalls; }));
    install({});
    platform::Registers call = {};
    platform::callInterrupt(0x28, call);
    EXPECT_EQ(previousCalls, 1);
}

}  // namespace
}  // namespace enginetest
