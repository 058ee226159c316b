"""The popup of KVNRES in DOSBox, with real keystrokes: the top row as the
menu, the record prompt and the busy menu draw it (character and attribute
of every cell, seen by ROWCOPY, a resident test program that copies row 0
at every timer tick) and as it comes back afterwards; a recording made with
Alt+= and Alt+-, saved from the menu, listed with KVN2TXT and played back,
with and without -D; completion with the backquote key at the prompt, and
the ways a backquote still reaches a program.

The popup's start from the DOS idle call (INT 28h) and its wait for a
quiet InDOS byte are proven by the host tests: DOSBox issues no INT 28h
and keeps InDOS at 0.
"""
import os
import re
import time
import unittest

import engine_support as support
import harness

ROW_CELLS = 80
NORMAL = 0x70   # the shipped normalAttribute
INVERSE = 0x1E  # the shipped inverseAttribute
SCREEN = 0x07   # DOSBox's prompt colours
FIRST_ROW_TEXT = "Top row before the popup"

# Screenshots for the README, when a folder is given.
SCREENSHOTS = os.environ.get("KEYVANE_SCREENSHOTS_DIR")


def cells(*pieces):
    """A row from (text, attribute) pieces, padded with blanks in the
    attribute of the last piece; then fixed texts at columns."""
    row = []
    for text, attribute in pieces:
        row += [(c, attribute) for c in text]
    return row


def row_bytes(row):
    assert len(row) == ROW_CELLS, len(row)
    return bytes(b for c, a in row for b in (ord(c), a))


def with_text_at(row, column, text, attribute):
    row = list(row)
    for i, c in enumerate(text):
        row[column + i] = (c, attribute)
    return row


def menu(items, blanks):
    pieces = []
    for item in items:
        pieces += [("   ", NORMAL), (item[0], INVERSE), (item[1:], NORMAL)]
    pieces.append((" " * blanks, NORMAL))
    return cells(*pieces)


IDLE_MENU = with_text_at(menu(["Pause", "Record", "Clear", "Load", "Save"], 41), 59, "Keyvane v1.1", NORMAL)
BUSY_MENU = with_text_at(with_text_at(menu(["Pause", "Stop"], 65), 60, "Status:", NORMAL), 68, "RECORDING", NORMAL)
RECORD_PROMPT = cells((" " * 10 + "Record: Press the key that you want to assign this MACRO to." + " " * 10, NORMAL))
FIRST_ROW = cells((FIRST_ROW_TEXT.ljust(ROW_CELLS), SCREEN))
ROW_NAMES = {row_bytes(IDLE_MENU): "idle menu", row_bytes(BUSY_MENU): "busy menu",
             row_bytes(RECORD_PROMPT): "record prompt", row_bytes(FIRST_ROW): "first row"}


def shoot(dos, name):
    if SCREENSHOTS:
        os.makedirs(SCREENSHOTS, exist_ok=True)
        dos.screenshot(os.path.join(SCREENSHOTS, name))


class PopupRowTests(harness.DosBoxTestCase):
    def test_menu_prompt_and_busy_menu_on_the_top_row_and_the_row_restored(self):
        dos = self.dosbox()
        dos.copy_programs("KVNRES", "KEYLOG", "ROWCOPY")
        dos.batch("@ECHO OFF", "CLS", "ECHO " + FIRST_ROW_TEXT, "ROWCOPY", "KVNRES",
                  "KEYLOG BLOCK %04X ROWS.LOG" % support.STOP_WORD, "ROWCOPY DUMP ROWS.BIN")
        support.start_and_wait_ready(dos, "ROWS.RDY")
        dos.press("ctrl+alt+m")
        time.sleep(0.6)
        shoot(dos, "popup-menu.png")
        dos.press("Escape")
        time.sleep(0.4)
        dos.press("alt+equal")
        time.sleep(0.6)
        shoot(dos, "record-prompt.png")
        dos.press("F6")
        time.sleep(0.3)
        dos.type_text("q")
        dos.press("ctrl+alt+m")
        time.sleep(0.6)
        shoot(dos, "recording.png")
        dos.press("Escape")
        time.sleep(0.4)
        dos.press("alt+minus")
        time.sleep(0.5)
        dos.press(support.STOP_KEY)
        dos.wait_until_finished()

        data = dos.read_file("ROWS.BIN")
        rows = [data[i:i + 2 * ROW_CELLS] for i in range(0, len(data), 2 * ROW_CELLS)]
        names = [ROW_NAMES.get(row, "unexpected %r" % row) for row in rows]
        # Stop runs from the popup too: its busy menu may last less than a
        # tick, or long enough to be seen once more.
        if names[-2:] == ["busy menu", "first row"] and names.count("busy menu") == 2:
            names = names[:-2]
        self.assertEqual(names, ["first row", "idle menu", "first row", "record prompt", "first row",
                                 "busy menu", "first row"])
        self.assertEqual(support.words_of(support.read_log(dos.read_file("ROWS.LOG"))), support.key_words("q"))


def record_f6_and_save(dos, type_keys):
    """Records F6 with what type_keys types, stops, and saves the store as
    REC.KVN from the menu (Save takes the name as typed)."""
    dos.press("alt+equal")
    time.sleep(0.5)
    dos.press("F6")
    time.sleep(0.3)
    type_keys()
    dos.press("alt+minus")
    time.sleep(0.5)
    dos.press("ctrl+alt+m")
    time.sleep(0.5)
    dos.press("s")
    time.sleep(0.3)
    dos.type_text("REC.KVN")
    dos.press("Return")
    time.sleep(1.0)


class RecordingTests(harness.DosBoxTestCase):
    def record_save_and_play(self, options, pause_between_keys):
        dos = support.resident_session(self, None, options, "KEYLOG BLOCK %04X REC.LOG" % support.STOP_WORD)
        dos.copy_programs("KVN2TXT")
        dos.batch("KVN2TXT REC.KVN REC.TXT > LIST.OUT")
        support.start_and_wait_ready(dos, "REC.RDY")

        def type_dir():
            for key in "dir":
                dos.type_text(key)
                time.sleep(pause_between_keys)
        record_f6_and_save(dos, type_dir)
        dos.press("F6")
        time.sleep(1.5)
        dos.press(support.STOP_KEY)
        dos.wait_until_finished()
        log = support.read_log(dos.read_file("REC.LOG"))
        # The recorded keys reach the program as they are typed, then the
        # playback types them again.
        self.assertEqual(support.hex_words(support.words_of(log)), support.hex_words(support.key_words("dirdir")))
        # KVN2TXT ends a listing with blank lines; the macro is what counts.
        return dos.read_file("REC.TXT").decode("latin-1").rstrip("\n"), log

    def test_recording_saved_from_the_menu_lists_and_plays_back(self):
        listing, _ = self.record_save_and_play("", 0)
        self.assertEqual(listing, "Macro:<F6>\ndir\nEndmacro")

    def test_recording_with_delays_holds_the_time_between_keys(self):
        listing, log = self.record_save_and_play("-D", 0.5)  # about 9 ticks apart
        match = re.fullmatch(r"Macro:<F6>\nd<Delay:(\d+)>i<Delay:(\d+)>r\nEndmacro", listing)
        self.assertIsNotNone(match, listing)
        delays = [int(d) for d in match.groups()]
        for delay in delays:
            self.assertTrue(5 <= delay <= 14, listing)
        played = [tick for _, tick in log[3:]]
        for gap, delay in zip([played[1] - played[0], played[2] - played[1]], delays):
            self.assertIn(gap, (delay, delay + 1), "played back %s, recorded %s" % (played, delays))


class CompletionTests(harness.DosBoxTestCase):
    def test_backquote_types_the_rest_of_a_macro_at_the_prompt(self):
        macro = support.compile_listing("Macro:<F9>\necho completed> DONE.TXT<Enter>exit<Enter>\nEndmacro\n")
        dos = support.resident_session(self, macro)
        dos.batch("ECHO ready> PROMPT.RDY", "COMMAND")
        support.start_and_wait_ready(dos, "PROMPT.RDY")
        time.sleep(1.0)
        dos.type_text("echo comp")
        dos.press("grave")
        dos.wait_until_finished()
        self.assertEqual(dos.read_file("DONE.TXT"), b"completed\r\n")


    def test_a_backquote_reaches_the_program_through_alt_and_the_keypad_or_a_paused_engine(self):
        macro = support.compile_listing("Macro:<F9>\nx\nEndmacro\n")
        dos = support.resident_session(self, macro, program="KEYLOG BLOCK %04X BQ.LOG" % support.STOP_WORD)
        support.start_and_wait_ready(dos, "BQ.RDY")
        # Idle: the backquote key completes (nothing matches "a") and is
        # gone; Alt and 0 9 6 on the keypad enter a backquote of scan code 0.
        dos.type_text("a")
        dos.press("grave")
        time.sleep(0.5)
        dos.press_holding("Alt_L", "KP_0", "KP_9", "KP_6")
        time.sleep(0.5)
        # Paused, the backquote key reaches the program.
        dos.press("ctrl+alt+m", "p")
        time.sleep(0.5)
        dos.press("grave")
        time.sleep(0.5)
        dos.press("ctrl+alt+m", "p")
        time.sleep(0.5)
        dos.press(support.STOP_KEY)
        dos.wait_until_finished()
        words = support.words_of(support.read_log(dos.read_file("BQ.LOG")))
        self.assertEqual(support.hex_words(words), "1E61 0060 2960")


class ForeignCodeTests(harness.DosBoxTestCase):
    def test_popup_and_completion_under_handlers_that_change_upper_halves(self):
        # HIGHHALF, below the engine, gives EBX, ESI, EDI and EBP back from
        # INT 10h, 16h and 21h with other upper halves, as 386 code in a
        # BIOS or driver may: the record prompt's and the menu's key reads,
        # the save's DOS calls and completion's cursor read all meet it.
        dos = self.dosbox()
        dos.copy_programs("KVNRES", "HIGHHALF")
        dos.batch("HIGHHALF", "KVNRES > RES.OUT", "ECHO ready> PROMPT.RDY", "COMMAND")
        support.start_and_wait_ready(dos, "PROMPT.RDY")
        time.sleep(1.0)

        def type_command():
            dos.type_text("echo saved>> SAVED.TXT")
            dos.press("Return")
            time.sleep(0.5)
        record_f6_and_save(dos, type_command)
        dos.type_text("echo sav")
        dos.press("grave")
        time.sleep(1.0)
        dos.type_text("exit")
        dos.press("Return")
        dos.wait_until_finished()
        self.assertEqual(dos.read_file("REC.KVN"),
                         support.compile_listing("Macro:<F6>\necho saved>> SAVED.TXT<Enter>\nEndmacro\n"))
        # Typed once while recording, once more by completion.
        self.assertEqual(dos.read_file("SAVED.TXT"), b"saved\r\n" * 2)


if __name__ == "__main__":
    unittest.main()
