"""KVNRES in DOSBox playing macros with real keystrokes: into the DOSBox
prompt (which reads with INT 16h 10h and waits there), into programs that
poll with 01h/00h, wait in 00h, or poll with 11h/10h, through the keyboard
service hook and through the BIOS buffer (-F); and a soak of 200 playbacks
among typed keys.

The DOS idle call (INT 28h), the InDOS test and the disk hook never run in
DOSBox, which issues no INT 28h, keeps InDOS at 0 and calls no INT 13h for
a mounted folder; the host tests prove those paths.
"""
import time
import unittest

import engine_support as support
import harness

# Delays, delay-all, a repeat (three equal keys), a no-key marker and a pause
# that only Enter or F4 ends; z typed during the pause is not listed, so it
# reaches the program there.
EVENTS_LISTING = (
    "Macro:<F5>\n"
    "ab<Delay:9>c<Delay All:4>de<Delay All:0>fff<No Key>g<Pause Until:2><Enter><F4>h\n"
    "Endmacro\n")
EXPECTED_KEYS = "abcdefffgzh"
STYLES = ("POLL", "BLOCK", "EXT")

# At the prompt: the same kinds of events inside an ECHO command line. The
# prompt shows only the text that arrived; the programs above show the ticks.
PROMPT_LISTING = (
    "Macro:<F5>\n"
    "echo a<Delay:9>b<Delay All:2>cd<Delay All:0>eee<No Key>f<Pause Until:2><Enter><F4>g> PROMPT.TXT<Enter>exit<Enter>\n"
    "Endmacro\n")

FORTY_KEYS = "the quick brown fox jumps over the lazy1"

# A store twice the size of KVNRES's start-up part, which it is moved down
# over at the keep call: sixteen long macros, then the one the test plays.
BIG_STORE_LISTING = "".join("Macro:<Alt %s>\n%s\nEndmacro\n" % (key, "abcde" * 50) for key in "abcdefghijklmnop") + (
    "Macro:<F5>\n%s\nEndmacro\n" % FORTY_KEYS)


def play_events_macro(dos):
    """Starts the events macro and ends its pause the way a user would."""
    dos.press("F5")
    time.sleep(2.0)  # the delays take about 17 ticks, then the pause waits
    dos.type_text("z")
    time.sleep(0.5)
    dos.press("F4")
    time.sleep(0.6)


# Ticks between each key of EXPECTED_KEYS and the one before it, as
# (fewest, most). Through the hook a key is handed over at the read and the
# delay-all rule applies after the events behind it are stepped. Feeding the
# buffer steps one event per pass and ends the tick's feeding there, so the
# delay-all event behind c costs a tick and spaces keys from d on, and the
# no-key marker holds g until the program has read the buffer empty.
EXPECTED_GAPS = {
    "": [(0, 1), (9, 10), (4, 5), (4, 5), (0, 1), (0, 1), (0, 1), (0, 1), (10, 999), (1, 999)],
    "-F": [(0, 1), (9, 10), (1, 2), (4, 5), (4, 5), (0, 1), (0, 1), (1, 2), (10, 999), (1, 999)],
}


class PlaybackChecks:
    """The playback tests on any platform: mixed into a test case that
    gives session() (DOSBox below; FreeDOS in test_freedos_playback)."""

    def check_events_log(self, log, style, options):
        words = support.words_of(log)
        self.assertEqual(support.hex_words(words), support.hex_words(support.key_words(EXPECTED_KEYS)), style)
        gaps = [log[i][1] - log[i - 1][1] for i in range(1, len(log))]
        for position, (gap, (fewest, most)) in enumerate(zip(gaps, EXPECTED_GAPS[options])):
            self.assertTrue(fewest <= gap <= most, "%s %s: %d ticks before key %d (%s), expected %d to %d"
                            % (style, options, gap, position + 1, EXPECTED_KEYS[position + 1], fewest, most))

    def run_styles(self, options):
        macro = support.compile_listing(EVENTS_LISTING)
        dos = support.resident_session(self, macro, options)
        for style in STYLES:
            dos.batch("KEYLOG %s %04X %s.LOG" % (style, support.STOP_WORD, style))
        dos.start()
        for style in STYLES:
            dos.wait_for_file(style + ".RDY")
            time.sleep(0.3)
            play_events_macro(dos)
            dos.press(support.STOP_KEY)
        dos.wait_until_finished()
        self.assertEqual(dos.read_file("RES.OUT"), b"")
        for style in STYLES:
            with self.subTest(style=style):
                self.check_events_log(support.read_log(dos.read_file(style + ".LOG")), style, options)

    def test_macro_reaches_programs_in_each_read_style(self):
        self.run_styles("")

    def test_buffer_feed_reaches_programs_in_each_read_style(self):
        self.run_styles("-F")

    def check_prompt(self, options):
        macro = support.compile_listing(PROMPT_LISTING)
        dos = support.resident_session(self, macro, options)
        dos.batch("ECHO ready> PROMPT.RDY", "COMMAND")
        support.start_and_wait_ready(dos, "PROMPT.RDY")
        time.sleep(1.0)  # the nested shell prints its banner, then waits
        dos.press("F5")
        time.sleep(2.0)
        dos.press("F4")
        dos.wait_until_finished()
        self.assertEqual(dos.read_file("PROMPT.TXT"), b"abcdeeefg\r\n")

    def test_macro_types_at_the_prompt(self):
        self.check_prompt("")

    def test_buffer_feed_types_at_the_prompt(self):
        self.check_prompt("-F")

    def test_buffer_feed_hands_over_a_forty_key_macro_whole(self):
        # Several ticks' worth of the BIOS buffer: 14 keys at the first tick
        # (one slot stays free for the user's own keys), then as many as the
        # program has made room for.
        macro = support.compile_listing("Macro:<F5>\n%s\nEndmacro\n" % FORTY_KEYS)
        for style in ("BLOCK", "POLL"):
            with self.subTest(style=style):
                dos = support.resident_session(self, macro, "-F",
                                               "KEYLOG %s %04X F.LOG" % (style, support.STOP_WORD))
                support.start_and_wait_ready(dos, "F.RDY")
                dos.press("F5")
                time.sleep(1.5)
                dos.press(support.STOP_KEY)
                dos.wait_until_finished()
                words = support.words_of(support.read_log(dos.read_file("F.LOG")))
                self.assertEqual(support.hex_words(words), support.hex_words(support.key_words(FORTY_KEYS)))

    def fed_playback_into_a_busy_program(self):
        """KVNRES -F with forty keys on F5, started while BUSY computes for
        three seconds and reads nothing; KEYLOG logs what reaches it after."""
        macro = support.compile_listing("Macro:<F5>\n%s\nEndmacro\n" % FORTY_KEYS)
        dos = support.resident_session(self, macro, "-F")
        dos.copy_programs("BUSY")
        dos.batch("ECHO busy> BUSY.RDY", "BUSY 55 BUSY.OUT",
                  "KEYLOG BLOCK %04X F.LOG" % support.STOP_WORD)
        support.start_and_wait_ready(dos, "BUSY.RDY")
        dos.press("F5")
        time.sleep(1.0)  # playback begins, the buffer fills
        return dos

    def test_buffer_feed_leaves_room_for_esc_while_the_program_is_busy(self):
        # The program computes for three seconds and reads nothing: the feed
        # fills the buffer, and Esc must still get in and end the macro.
        dos = self.fed_playback_into_a_busy_program()
        dos.press("Escape")
        dos.wait_for_file("F.RDY")
        time.sleep(1.0)
        dos.press(support.STOP_KEY)
        dos.wait_until_finished()
        words = support.words_of(support.read_log(dos.read_file("F.LOG")))
        # What was fed before Esc, and nothing after it.
        self.assertEqual(support.hex_words(words), support.hex_words(support.key_words(FORTY_KEYS[:14])))

    def test_the_menu_opened_while_fed_keys_wait_reads_the_users_key_and_leaves_them_to_the_program(self):
        # The program computes and reads nothing: the feed fills the buffer,
        # and the menu opened then must read the Esc typed into it, not the
        # macro's next key; the macro goes on, and every key of it reaches
        # the program once, in order.
        dos = self.fed_playback_into_a_busy_program()
        dos.press("ctrl+alt+m")
        time.sleep(0.5)
        dos.press("Escape")  # closes the menu
        dos.wait_for_file("F.RDY")
        time.sleep(1.5)
        dos.press(support.STOP_KEY)
        dos.wait_until_finished()
        words = support.words_of(support.read_log(dos.read_file("F.LOG")))
        self.assertEqual(support.hex_words(words), support.hex_words(support.key_words(FORTY_KEYS)))

    def test_the_last_macro_of_a_store_larger_than_the_start_up_part(self):
        dos = support.resident_session(self, support.compile_listing(BIG_STORE_LISTING), "",
                                       "KEYLOG BLOCK %04X BIG.LOG" % support.STOP_WORD)
        support.start_and_wait_ready(dos, "BIG.RDY")
        dos.press("F5")
        time.sleep(1.5)
        dos.press(support.STOP_KEY)
        dos.wait_until_finished()
        self.assertEqual(dos.read_file("RES.OUT"), b"")
        words = support.words_of(support.read_log(dos.read_file("BIG.LOG")))
        self.assertEqual(support.hex_words(words), support.hex_words(support.key_words(FORTY_KEYS)))


class PlaybackTests(PlaybackChecks, harness.DosBoxTestCase):
    pass


class SoakTests(harness.DosBoxTestCase):
    PLAYBACKS = 200
    TYPED = "zyxwvutsrq"

    def test_two_hundred_playbacks_among_typed_keys(self):
        macro = support.compile_listing("Macro:<F5>\nabc\nEndmacro\n")
        dos = support.resident_session(self, macro, "", "KEYLOG BLOCK %04X SOAK.LOG" % support.STOP_WORD,
                                       timeout=240)
        support.start_and_wait_ready(dos, "SOAK.RDY")
        chords = []
        expected = ""
        for number in range(self.PLAYBACKS):
            typed = self.TYPED[number % len(self.TYPED)]
            chords += ["F5", typed]
            expected += "abc" + typed
        # 150 ms between keys: the macro has started and ended before the
        # typed key comes, so the order is fixed.
        for start in range(0, len(chords), 40):
            dos.press(*chords[start:start + 40], delay_ms=150)
        time.sleep(0.5)
        dos.press(support.STOP_KEY)
        dos.wait_until_finished()
        words = support.words_of(support.read_log(dos.read_file("SOAK.LOG")))
        expected_words = support.key_words(expected)
        self.assertEqual(len(words), len(expected_words))
        first_difference = next((i for i, (a, b) in enumerate(zip(words, expected_words)) if a != b), None)
        self.assertIsNone(first_difference, "first difference at key %s" % first_difference)


if __name__ == "__main__":
    unittest.main()
