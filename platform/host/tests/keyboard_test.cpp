// The BIOS keyboard interrupt: the key words it stores for each key and
// shift state, the shift flags and locks, the full buffer and the keys
// with actions of their own.
#include <gtest/gtest.h>

#include "platform/host/simulated_pc.h"
#include "platform/host/tests/engine_handler_stubs.h"

namespace host {
namespace {

// The machine is one shared instance, so SetUp clears the handlers and resets it before each test.
// Without that, locks, held keys and hooked vectors of one test would carry over into the next.
class KeyboardTest : public ::testing::Test {
protected:
    void SetUp() override {
        stubs::clearHandlers();
        pc.reset();
    }
    // The print screen status byte (0050:0000) as the user tick (INT 1Ch)
    // sees it, one entry a tick.
    void recordPrintStatusAtEachTick(std::vector<uint8_t>& statuses) {
        // The old vector has to be read before the new one is set, or the handler would chain to
        // itself. It is captured by value because this function has returned by the time a tick
        // arrives; the statuses vector is held by reference and must outlive every run.
        const FarPointer oldTick = pc.vector(0x1C);
        pc.setVector(0x1C, pc.addNativeHandler([this, &statuses, oldTick](Registers& r) {
            statuses.push_back(pc.readByte(0x50, 0));
            // The old handler works on a copy, so whatever it changes in the registers does not go
            // back to the interrupted code.
            Registers chained = r;
            pc.callVector(oldTick, chained);
        }));
    }
    SimulatedPc& pc = SimulatedPc::instance();
};

// One row of the table: the keys held, the key tapped and the one word it must store. The word has
// the scan code in its high byte and the character in its low byte, so 0x1E61 is scan code 1Eh
// with 'a' (61h).
struct KeyCase {
    const char* name;
    std::vector<Key> held;  // pressed before, released after
    Key key;
    uint16_t expected;
};

class KeyWordTest : public KeyboardTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyWordTest, StoresTheWordOfTheKeyInItsShiftState) {
    const KeyCase& c = GetParam();
    for (Key held : c.held) pc.pressKey(held);
    pc.tapKey(c.key);
    // Taps and presses only queue events, and run() delivers them. The held keys come up in
    // reverse order, the last pressed being the first released.
    for (auto held = c.held.rbegin(); held != c.held.rend(); ++held) pc.releaseKey(*held);
    pc.run();
    // Comparing the whole buffer also shows that the held keys store no word of their own.
    EXPECT_EQ(pc.bufferedKeys(), std::vector<uint16_t>{c.expected}) << c.name;
    // The low four bits are the held Shift, Ctrl and Alt keys; the mask leaves out the lock bits
    // above them.
    EXPECT_EQ(pc.shiftFlags() & 0x0F, 0) << c.name;
}

// Alt goes before Ctrl and Ctrl before Shift: Ctrl Alt m gives 0x3200, the Alt word without a
// character, and Ctrl Shift f gives 0x2106, whose 06h is the control character. The high byte is
// not always the key's own scan code: Ctrl Tab has 94h. Gray cursor keys carry E0h in the low
// byte, while keypad Enter and keypad / carry it in the high byte.
const KeyCase keyCases[] = {
    {"a", {}, Key::A, 0x1E61},
    {"Shift a", {Key::LeftShift}, Key::A, 0x1E41},
    {"right Shift a", {Key::RightShift}, Key::A, 0x1E41},
    {"Ctrl a", {Key::LeftCtrl}, Key::A, 0x1E01},
    {"Alt a", {Key::LeftAlt}, Key::A, 0x1E00},
    {"Esc", {}, Key::Esc, 0x011B},
    {"Shift 2", {Key::LeftShift}, Key::Digit2, 0x0340},
    {"Ctrl 2", {Key::LeftCtrl}, Key::Digit2, 0x0300},
    {"Ctrl 6", {Key::RightCtrl}, Key::Digit6, 0x071E},
    {"Alt =", {Key::LeftAlt}, Key::Equals, 0x8300},
    {"Alt -", {Key::RightAlt}, Key::Minus, 0x8200},
    {"Shift Tab", {Key::LeftShift}, Key::Tab, 0x0F00},
    {"Ctrl Tab", {Key::LeftCtrl}, Key::Tab, 0x9400},
    {"Alt Tab", {Key::LeftAlt}, Key::Tab, 0xA500},
    {"Ctrl Backspace", {Key::LeftCtrl}, Key::Backspace, 0x0E7F},
    {"Ctrl Enter", {Key::LeftCtrl}, Key::Enter, 0x1C0A},
    {"Shift `", {Key::LeftShift}, Key::Backquote, 0x297E},
    {"Alt Space", {Key::LeftAlt}, Key::Space, 0x3920},
    {"Ctrl Alt m: Alt wins", {Key::LeftCtrl, Key::LeftAlt}, Key::M, 0x3200},
    {"Ctrl Shift f: Ctrl wins", {Key::LeftShift, Key::LeftCtrl}, Key::F, 0x2106},
    {"F1", {}, Key::F1, 0x3B00},
    {"Shift F10", {Key::LeftShift}, Key::F10, 0x5D00},
    {"Ctrl F4", {Key::LeftCtrl}, Key::F4, 0x6100},
    {"Alt F12", {Key::LeftAlt}, Key::F12, 0x8C00},
    {"F11", {}, Key::F11, 0x8500},
    {"keypad 7 without Num Lock", {}, Key::Keypad7, 0x4700},
    {"Shift keypad 7", {Key::LeftShift}, Key::Keypad7, 0x4737},
    {"keypad 5", {}, Key::Keypad5, 0x4C00},
    {"Ctrl keypad 5", {Key::LeftCtrl}, Key::Keypad5, 0x8F00},
    {"Ctrl keypad 9", {Key::LeftCtrl}, Key::Keypad9, 0x8400},
    {"Shift keypad .", {Key::LeftShift}, Key::KeypadPeriod, 0x532E},
    {"keypad -", {}, Key::KeypadMinus, 0x4A2D},
    {"Alt keypad +", {Key::LeftAlt}, Key::KeypadPlus, 0x4E00},
    {"Ctrl keypad *", {Key::LeftCtrl}, Key::KeypadStar, 0x9600},
    {"keypad Enter", {}, Key::KeypadEnter, 0xE00D},
    {"Ctrl keypad Enter", {Key::LeftCtrl}, Key::KeypadEnter, 0xE00A},
    {"Alt keypad Enter", {Key::LeftAlt}, Key::KeypadEnter, 0xA600},
    {"keypad /", {}, Key::KeypadSlash, 0xE02F},
    {"Ctrl keypad /", {Key::LeftCtrl}, Key::KeypadSlash, 0x9500},
    {"gray Home", {}, Key::Home, 0x47E0},
    {"Shift gray Up", {Key::LeftShift}, Key::Up, 0x48E0},
    {"Ctrl gray Left", {Key::LeftCtrl}, Key::Left, 0x73E0},
    {"Alt gray Delete", {Key::LeftAlt}, Key::Delete, 0xA300},
    {"Alt gray Page Down", {Key::RightAlt}, Key::PageDown, 0xA100},
    {"Ctrl Print Screen", {Key::LeftCtrl}, Key::PrintScreen, 0x7200},
    {"key 45", {}, Key::Key45, 0x565C},
    {"Shift key 45", {Key::LeftShift}, Key::Key45, 0x567C},
};

// Each row runs as a test of its own on a freshly reset machine, so the order of the rows does not
// matter.
INSTANTIATE_TEST_SUITE_P(AllShiftStates, KeyWordTest, ::testing::ValuesIn(keyCases));

// The single word expected at the end also proves that both Ctrl taps stored nothing. A composed
// character has scan code 0, hence 0x0007 and not 47h in the high byte.
TEST_F(KeyboardTest, KeysWithoutAWordInAShiftStateStoreNothing) {
    pc.tapKey(Key::Digit1, {Key::LeftCtrl});
    pc.tapKey(Key::Semicolon, {Key::LeftCtrl});
    pc.tapKey(Key::Keypad7, {Key::LeftAlt});  // Alt+keypad digit: a composition of 7...
    pc.run();
    // ...which the Alt release stores as character 7.
    EXPECT_EQ(pc.bufferedKeys(), std::vector<uint16_t>{0x0007});
}

// Shift reverses a lock. With Caps Lock on, A gives 0x1E41 and Shift A gives 0x1E61; with Num Lock
// on, keypad 8 gives the digit (0x4838) and with Shift the cursor word (0x4800).
TEST_F(KeyboardTest, LockKeysChangeWhatLettersAndTheKeypadGive) {
    pc.tapKey(Key::CapsLock);
    pc.tapKey(Key::A);
    pc.tapKey(Key::A, {Key::LeftShift});
    pc.tapKey(Key::Digit1);  // not a letter: Caps Lock leaves it
    pc.tapKey(Key::NumLock);
    pc.tapKey(Key::Keypad8);
    pc.tapKey(Key::Keypad8, {Key::LeftShift});
    pc.tapKey(Key::Up);  // the gray keys do not follow Num Lock
    pc.run();
    EXPECT_EQ(pc.bufferedKeys(), (std::vector<uint16_t>{0x1E41, 0x1E61, 0x0231, 0x4838, 0x4800, 0x48E0}));
    // Caps Lock is 0x40 and Num Lock 0x20; both stay set after their keys are released.
    EXPECT_EQ(pc.shiftFlags(), 0x40 | 0x20);
}

TEST_F(KeyboardTest, ShiftFlagsFollowTheKeysHeldOnEitherSide) {
    pc.pressKey(Key::LeftShift);
    pc.pressKey(Key::RightCtrl);
    pc.pressKey(Key::LeftAlt);
    pc.run();
    // Each Shift key has its own bit, 0x01 right and 0x02 left, but both Ctrl keys share 0x04 and
    // both Alt keys 0x08.
    EXPECT_EQ(pc.shiftFlags(), 0x02 | 0x04 | 0x08);
    pc.pressKey(Key::LeftCtrl);
    pc.releaseKey(Key::RightCtrl);  // Ctrl is still held on the left
    pc.pressKey(Key::RightShift);
    pc.run();
    EXPECT_EQ(pc.shiftFlags(), 0x01 | 0x02 | 0x04 | 0x08);
    pc.releaseKey(Key::LeftCtrl);
    pc.releaseKey(Key::LeftAlt);
    pc.releaseKey(Key::LeftShift);
    pc.releaseKey(Key::RightShift);
    pc.run();
    EXPECT_EQ(pc.shiftFlags(), 0);
    EXPECT_TRUE(pc.bufferedKeys().empty());
}

TEST_F(KeyboardTest, InsertTogglesOnceForAHeldKey) {
    pc.pressKey(Key::Insert);
    pc.repeatKey(Key::Insert, 2);  // typematic repeats
    pc.releaseKey(Key::Insert);
    pc.run();
    EXPECT_EQ(pc.shiftFlags(), 0x80);
    // Three makes of the held key, the press and two repeats, store only one word.
    EXPECT_EQ(pc.bufferedKeys(), std::vector<uint16_t>{0x52E0});
    // With Num Lock off keypad 0 is Insert too and flips the same flag, 0x80, back to 0.
    pc.tapKey(Key::Keypad0);
    pc.run();
    EXPECT_EQ(pc.shiftFlags(), 0x00);
}

TEST_F(KeyboardTest, TypematicRepeatsOfOrdinaryKeysAreStored) {
    pc.pressKey(Key::X);
    pc.repeatKey(Key::X, 3);
    pc.releaseKey(Key::X);
    pc.run();
    // The press and three repeats make four equal words.
    EXPECT_EQ(pc.bufferedKeys(), std::vector<uint16_t>(4, 0x2D78));
}

// Each digit multiplies the number so far by ten and adds itself: 1, 13, 130, which is 82h. The
// run in the middle shows that nothing is stored while Alt is down.
TEST_F(KeyboardTest, AltWithKeypadDigitsGivesTheCharacterOnRelease) {
    pc.pressKey(Key::LeftAlt);
    pc.tapKey(Key::Keypad1);
    pc.tapKey(Key::Keypad3);
    pc.tapKey(Key::Keypad0);
    pc.run();
    EXPECT_TRUE(pc.bufferedKeys().empty());
    pc.releaseKey(Key::LeftAlt);
    pc.run();
    EXPECT_EQ(pc.bufferedKeys(), std::vector<uint16_t>{0x0082});
}

TEST_F(KeyboardTest, TypedTextGivesTheKeyWordsOfItsCharacters) {
    pc.type("Hi, 9*\r\b\t\x1b\x01\xE9");
    pc.run();
    // H and * need Shift, and the flags checked below show that it is released again. Characters
    // 01h and E9h come with scan code 0, as 0x0001 and 0x00E9.
    EXPECT_EQ(pc.bufferedKeys(), (std::vector<uint16_t>{0x2348, 0x1769, 0x332C, 0x3920, 0x0A39, 0x092A, 0x1C0D,
                                                         0x0E08, 0x0F09, 0x011B, 0x0001, 0x00E9}));
    EXPECT_EQ(pc.shiftFlags(), 0);
}

// The buffer has sixteen word slots from 1Eh to 3Eh, but one stays free because equal head and
// tail mean empty. Of the seventeen letters p and q are dropped, and the tail ends at 1Eh + 15 * 2
// = 3Ch.
TEST_F(KeyboardTest, AFullBufferKeepsFifteenKeysAndDropsTheRest) {
    pc.type("abcdefghijklmnopq");
    pc.run();
    const std::vector<uint16_t> keys = pc.bufferedKeys();
    ASSERT_EQ(keys.size(), 15u);
    EXPECT_EQ(keys.front(), 0x1E61);
    EXPECT_EQ(keys.back(), 0x186F);  // o, the fifteenth
    EXPECT_EQ(pc.droppedKeyCount(), 2);
    EXPECT_EQ(pc.readWord(0x40, 0x1A), 0x001E);
    EXPECT_EQ(pc.readWord(0x40, 0x1C), 0x003C);
}

TEST_F(KeyboardTest, TheBufferWrapsAroundItsEnd) {
    // Equal head and tail make an empty buffer that starts two slots before its end. x goes to 3Ah
    // and y to 3Ch, then the tail wraps to 1Eh, z goes there and the tail ends at 20h.
    pc.writeWord(0x40, 0x1A, 0x003A);
    pc.writeWord(0x40, 0x1C, 0x003A);
    pc.type("xyz");
    pc.run();
    EXPECT_EQ(pc.readWord(0x40, 0x1C), 0x0020);
    EXPECT_EQ(pc.readWord(0x40, 0x1E), 0x2C7A);  // z in the first slot
    EXPECT_EQ(pc.bufferedKeys(), (std::vector<uint16_t>{0x2D78, 0x1579, 0x2C7A}));
}

// The three letters typed before the break are thrown away, so word zero stands alone. Bit 7 of
// 0040:0071 records the break, and INT 1Bh is issued once.
TEST_F(KeyboardTest, CtrlBreakEmptiesTheBufferAndStoresWordZero) {
    pc.type("dir");
    pc.tapKey(Key::Pause, {Key::LeftCtrl});
    pc.run();
    EXPECT_EQ(pc.bufferedKeys(), std::vector<uint16_t>{0x0000});
    EXPECT_EQ(pc.breakCount(), 1);
    EXPECT_EQ(pc.interruptCount(0x1B), 1);
    EXPECT_EQ(pc.readByte(0x40, 0x71), 0x80);
}

TEST_F(KeyboardTest, PrintScreenIssuesIntFiveWithTheStatusSetWhileItRuns) {
    std::vector<uint8_t> statusDuringTicks;
    recordPrintStatusAtEachTick(statusDuringTicks);
    pc.setPrintScreenTicks(2);
    pc.tapKey(Key::PrintScreen);
    pc.wait(2);  // keys typed sooner would fall into the first print
    pc.tapKey(Key::PrintScreen, {Key::LeftShift});
    pc.run();
    EXPECT_EQ(pc.printScreenCount(), 2);
    EXPECT_EQ(pc.interruptCount(0x05), 2);
    // Two prints of two ticks each give four entries, all 1 for a print in progress.
    EXPECT_EQ(statusDuringTicks, (std::vector<uint8_t>{1, 1, 1, 1}));
    EXPECT_EQ(pc.readByte(0x50, 0), 0);
    EXPECT_TRUE(pc.bufferedKeys().empty());
}

TEST_F(KeyboardTest, APrintScreenWithoutAPrinterEndsWithTheFailureStatus) {
    std::vector<uint8_t> statusDuringTicks;
    recordPrintStatusAtEachTick(statusDuringTicks);
    pc.setPrinterFailing(true);
    pc.setPrintScreenTicks(1);
    pc.tapKey(Key::PrintScreen, {Key::LeftShift});
    pc.run();
    EXPECT_EQ(pc.printScreenCount(), 1);
    EXPECT_EQ(statusDuringTicks, std::vector<uint8_t>{1});
    EXPECT_EQ(pc.readByte(0x50, 0), 0xFF);
    pc.tapKey(Key::PrintScreen, {Key::LeftShift});
    pc.run();
    // Only status 1 means a print is running; the FFh left by the failure lets the next one start.
    EXPECT_EQ(pc.printScreenCount(), 2) << "a failed print does not hold the next one back";
}

TEST_F(KeyboardTest, APrintScreenAlreadyRunningIsNotStartedAgain) {
    // The status is set by hand to look like a print in progress, so the key must not issue
    // another.
    pc.writeByte(0x50, 0, 1);
    pc.tapKey(Key::PrintScreen);
    pc.run();
    EXPECT_EQ(pc.printScreenCount(), 0);
}

TEST_F(KeyboardTest, AltPrintScreenIsSystemRequestAndStoresNothing) {
    pc.tapKey(Key::PrintScreen, {Key::LeftAlt});
    pc.run();
    EXPECT_EQ(pc.printScreenCount(), 0);
    EXPECT_TRUE(pc.bufferedKeys().empty());
}

// The hold happens inside the interrupt, so the ticks and later keys of the script are delivered
// while it is still being served. Q only ends the hold; w, 0x1177, is the first key stored.
TEST_F(KeyboardTest, PauseHoldsInsideTheKeyboardInterruptUntilTheNextKey) {
    uint32_t ticksAtEnd = 0;
    pc.tapKey(Key::Pause);
    pc.wait(3);                 // the BIOS loops; the clock goes on
    pc.tapKey(Key::LeftShift);  // shift keys do not end a pause
    pc.tapKey(Key::Q);          // ends it, and is not stored
    pc.type("w");
    pc.run();
    ticksAtEnd = pc.tickCount();
    EXPECT_EQ(ticksAtEnd, 3u);
    EXPECT_EQ(pc.bufferedKeys(), std::vector<uint16_t>{0x1177});
}

}  // namespace
}  // namespace host
