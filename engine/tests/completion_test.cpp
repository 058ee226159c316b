// Macro completion: the text before the cursor against the first keys of
// every macro, longest match first, store order within one length.
#include <gtest/gtest.h>

#include "engine/completion.h"
#include "engine/parameter_block.h"
#include "engine/screen_output.h"
#include "engine/tests/engine_fixture.h"

namespace enginetest {
namespace {

using CompletionTest = EngineTest;

struct CompletionCase {
    const char* name;
    std::vector<Macro> macros;
    std::string beforeCursor;  // written on row 12 from column 0; the cursor follows it
    // The longest match length tried; with 2, the text "hel" finds nothing in "hello", because
    // "el" and "l" do not begin it.
    uint8_t checkCharacters;
    std::vector<uint16_t> played;  // empty: nothing selected, the engine stays Idle
};

// A macro on an unshifted key. The key just tells the macros apart, since completion compares
// events and not the key they are assigned to.
Macro typing(char key, const std::vector<uint16_t>& events) { return {keyWord(key), 0, events}; }

TEST_F(CompletionTest, TheLongestMatchBeforeTheCursorPlaysTheRestOfItsMacro) {
    // Take "hel" before the cursor with macros "l!" and "hel". The last letter alone matches the
    // first macro, but all three letters match the second, which wins although it leaves nothing
    // to play.
    const CompletionCase cases[] = {
        {"cursor in column 0", {typing('1', keyWords("hello"))}, "", 10, {}},
        {"checkCharacters 0", {typing('1', keyWords("hello"))}, "hel", 0, {}},
        {"the rest of one macro", {typing('1', keyWords("hello"))}, "hel", 10, keyWords("lo")},
        {"first in store order for one length", {typing('1', keyWords("help")), typing('2', keyWords("hello"))},
         "hel", 10, keyWords("p")},
        {"a longer match wins over an earlier macro", {typing('1', keyWords("b1")), typing('2', keyWords("ab2"))},
         "xab", 10, keyWords("2")},
        {"non-key words in the matched part are not played",
         {typing('1', {delayEvent(9), keyWord('d'), shiftStateEvent(0), keyWord('i'), keyWord('r')})}, "di", 10,
         keyWords("r")},
        {"words after the match play, non-keys included",
         {typing('1', {keyWord('o'), keyWord('k'), delayEvent(3), keyWord('!')})}, "ok", 10,
         {delayEvent(3), keyWord('!')}},
        {"the whole macro typed already: nothing plays", {typing('1', keyWords("dir"))}, "dir", 10, {}},
        {"a whole-macro match replaces a shorter one",
         {typing('1', keyWords("l!")), typing('2', keyWords("hel"))}, "hel", 10, {}},
        {"lengths beyond checkCharacters are not tried", {typing('1', keyWords("hello"))}, "hel", 2, {}},
        {"lengths up to the cursor column", {typing('1', keyWords("abcx"))}, "abc", 10, keyWords("x")},
        {"case counts", {typing('1', keyWords("Hello"))}, "hel", 10, {}},
        {"a macro shorter than the text", {typing('1', keyWords("el"))}, "hel", 10, {}},
    };
    for (const CompletionCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        install(c.macros);
        parameterBlock.checkCharacters = c.checkCharacters;
        pc.writeScreenText(12, 0, c.beforeCursor + "    ", 0x1F);
        platform::Registers cursor = {};
        // INT 10h function 02h sets the cursor: row in DH, column in DL, page 0 in BH. For "hel"
        // on row 12, DX is 0C03h.
        cursor.ax = 0x0200;
        cursor.dx = static_cast<uint16_t>((12 << 8) | c.beforeCursor.size());
        platform::callInterrupt(0x10, cursor);
        engineMode = EngineMode::Idle;
        completeMacro();
        EXPECT_EQ(savedRow, 12) << "the cursor's row was read, so the top row is not restored";
        if (c.played.empty()) {
            EXPECT_EQ(engineMode, EngineMode::Idle);
            // A macro typed in full also ends here: it is the winning match, but no events remain.
            EXPECT_EQ(eventsLeft, 0);
            continue;
        }
        // The macro is selected but has not begun, so none of its events are used up and the whole
        // rest can be read from the store.
        EXPECT_EQ(engineMode, EngineMode::Starting);
        std::vector<uint16_t> left;
        // For "hel" against "hello", playCursor is 5 + 3 * 2 = 11 and eventsLeft is 2, which gives
        // the words for l and o.
        for (uint16_t i = 0; i < eventsLeft; ++i)
            left.push_back(pc.readWord(storeSegment, static_cast<uint16_t>(playCursor + 2 * i)));
        EXPECT_EQ(left, c.played);
    }
}

// Goes on where the table test stops: the rest of the macro must come out of INT 16h as keys. It
// runs with the shipped checkCharacters, which must be at least 3 for "hel" to be found.
TEST_F(CompletionTest, CompletedKeysReachTheProgram) {
    install({typing('1', keyWords("hello"))});
    pc.writeScreenText(0, 0, "C:\\>hel");
    platform::Registers cursor = {};
    cursor.ax = 0x0200;
    // Row 0, column 7, just behind the seven characters of the text.
    cursor.dx = 7;
    platform::callInterrupt(0x10, cursor);
    completeMacro();
    EXPECT_EQ(readKeys(2), keyWords("lo"));
}

}  // namespace
}  // namespace enginetest
