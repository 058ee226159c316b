// The simulated BIOS and the key-name table of the macro listings must
// agree: every word the keyboard can store has a name, and every named key
// of the first four sections (alone, Shift, Ctrl, Alt) can be typed.
#include <gtest/gtest.h>

#include <set>

#include "common/key_names.h"
#include "platform/host/key_words.h"
#include "platform/host/simulated_pc.h"
#include "platform/host/tests/engine_handler_stubs.h"

namespace host {
namespace {

constexpr uint16_t altEscWord = 0x0100;  // the BIOS gives it; the table has no name for it
constexpr int namedKeyRows = 92 + 91 + 77 + 78;

std::vector<Key> everyKey() {
    std::vector<Key> keys{Key::PrintScreen};
    for (const KeyWordRow* row = keyWordRows(); row->makeCode != 0; ++row) {
        keys.push_back(static_cast<Key>(row->gray ? (grayKeyPrefix | row->makeCode) : row->makeCode));
    }
    return keys;
}

TEST(KeyNameAgreementTest, TheKeyboardAndTheKeyNameTableAgree) {
    stubs::clearHandlers();
    SimulatedPc& pc = SimulatedPc::instance();
    const std::vector<std::vector<Key>> shiftStates = {{}, {Key::LeftShift}, {Key::LeftCtrl}, {Key::LeftAlt}};
    std::set<uint16_t> typed;
    for (const std::vector<Key>& held : shiftStates) {
        for (Key key : everyKey()) {
            pc.reset();
            for (Key each : held) pc.pressKey(each);
            pc.tapKey(key);
            pc.releaseAllKeys();
            pc.run();
            for (uint16_t word : pc.bufferedKeys()) {
                typed.insert(word);
                if (word == altEscWord) continue;
                EXPECT_NE(lookupKeyName(platform::lowByte(word), platform::highByte(word)), nullptr)
                    << std::hex << "word " << word << " of key " << static_cast<int>(key);
            }
        }
    }
    for (int index = 0; index < namedKeyRows; ++index) {
        const KeyNameRow& row = KeyNameTable[index];
        EXPECT_EQ(typed.count(platform::makeWord(row.scanCode, row.character)), 1u) << row.name;
    }
}

}  // namespace
}  // namespace host
