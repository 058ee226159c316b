"""When KVNRES's popup may open, on the FreeDOS kernel, and what it does there.

At the FreeCOM prompt DOS waits for a key inside INT 21h (InDOS is 1 at
every tick) and issues INT 28h thousands of times a second: the popup can
only come from the idle call there. While a program keeps DOS at work on
the disk, or reads the disk through the BIOS with the disk slowed, the
popup must wait for a moment outside DOS and outside the disk call: the
tests open it there again and again, look at InDOS (and at DISKMARK's count
of BIOS disk calls under way) with the machine held, and save a macro file
from it in the middle of the program's own disk work; the file system is
sound afterwards. A print screen that a macro reaches while the menu is
open waits until the menu has closed, and prints the program's row.
"""
import re
import struct
import time
import unittest

import engine_support as support
import freedos_harness
import test_engine_popup as rows

FIRST_ROW_TEXT = rows.FIRST_ROW_TEXT
IDLE_MENU = rows.row_bytes(rows.IDLE_MENU)
RECORD_PROMPT = rows.row_bytes(rows.RECORD_PROMPT)
# Opening the popup several times makes a wrong moment all but certain to
# show when the engine does not wait for the right one.
OPENINGS = 6
# With the disk slowed the menu waits for a gap between BIOS reads, and on a
# loaded host the emulated machine runs several times slower than alone.
MENU_WAIT = 30
SLOW_DISK_REQUESTS = 10  # a second: about two ticks for each BIOS read
EMPTY_STORE_FILE = b"KVN1.0" + struct.pack("<3H", 1, 0, 0) + bytes(28) + bytes(16)


def in_dos_address(dos, ready_name):
    """The InDOS byte's physical address, from DISKWORK's ready file."""
    text = dos.read_running_file(ready_name).decode("latin-1")
    match = re.match(r"indos ([0-9A-F]{4}):([0-9A-F]{4})", text)
    if not match:
        raise AssertionError("DISKWORK's ready file: %r" % text)
    return int(match.group(1), 16) * 16 + int(match.group(2), 16)


def disk_calls_address(dos):
    segment, offset = dos.vectors([0x66])[0x66]
    return segment * 16 + offset


ROW_NAMES = {IDLE_MENU: "the menu", RECORD_PROMPT: "the record prompt"}


def row_zero_is(expected):
    def shown(screen):
        return screen.row_bytes(0) == expected
    shown.what = "%s on the top row" % ROW_NAMES.get(expected, "the row as before the popup")
    return shown


def row_zero_starts(text):
    def shown(screen):
        return screen.row_text(0).startswith(text)
    shown.what = "a top row starting %r" % text
    return shown


def diskwork_results(data):
    match = re.match(rb"rounds (\d+) errors (\d+) indos (\d+)", data)
    if not match:
        raise AssertionError("DISKWORK's results: %r" % data)
    return tuple(int(n) for n in match.groups())


class PendingBreakTests(freedos_harness.FreeDosTestCase):
    """FreeDOS with BREAK ON takes the BIOS's Ctrl+Break flag at its next
    call of anyone's: a Ctrl+Break typed while a program computes, then the
    menu hot key, opens the popup before any DOS call took it."""

    def test_a_pending_ctrl_break_then_the_menu_and_breaks_at_its_prompts(self):
        dos = self.freedos()
        dos.copy_programs("KVNRES", "BUSY")
        dos.batch("BREAK ON", "KVNRES > RES.OUT", "BUSY 160 B.TXT", "KVNRES /U > U.OUT")
        dos.start()
        dos.wait_for_screen(lambda s: s.cursor_line() == "" and "BUSY 160 B.TXT" in s.text(), timeout=30,
                            what="BUSY started")
        time.sleep(0.5)
        dos.press("ctrl+pause", "ctrl+alt+m")
        dos.wait_for_screen(row_zero_is(IDLE_MENU), timeout=5)
        # Ctrl+Break cancels the Record and the Clear prompt: the menu again.
        for command, prompt in (("r", row_zero_is(RECORD_PROMPT)), ("c", row_zero_starts(" " * 14 + "Clear:"))):
            dos.press(command)
            dos.wait_for_screen(prompt, timeout=5)
            dos.press("ctrl+pause")
            dos.wait_for_screen(row_zero_is(IDLE_MENU), timeout=5)
        dos.press("Escape")
        dos.wait_for_screen(lambda s: s.row_bytes(0) != IDLE_MENU, timeout=5, what="the menu closed")
        dos.wait_until_finished(timeout=30)
        self.assertTrue(dos.has_file("B.TXT"), "BUSY was ended")
        self.assertNotIn("^C", dos.final_screen.text())
        self.assertEqual(dos.read_file("RES.OUT"), b"")
        self.assertEqual(dos.read_file("U.OUT"), b"KVNRES removed from memory.\r\n")


class PopupAtThePromptTests(freedos_harness.FreeDosTestCase):
    def prompt_session(self):
        dos = self.freedos()
        dos.copy_programs("KVNRES")
        dos.batch("@ECHO OFF", "CLS", "ECHO " + FIRST_ROW_TEXT, "KVNRES > RES.OUT", "COMMAND")
        dos.start()
        dos.wait_for_prompt()
        return dos

    def open_menu(self, dos):
        dos.press("ctrl+alt+m")
        return dos.wait_for_screen(row_zero_is(IDLE_MENU), timeout=5)

    def test_menu_from_the_idle_call_cell_by_cell_and_the_screen_restored(self):
        dos = self.prompt_session()
        before = dos.screen()
        self.assertEqual(before.row_text(0).rstrip(), FIRST_ROW_TEXT)
        for opening in range(2):
            with self.subTest(opening=opening):
                menu = self.open_menu(dos)
                self.assertEqual(menu.memory[160:], before.memory[160:], "only the top row changes")
                dos.press("Escape")
                after = dos.wait_for_screen(row_zero_is(before.row_bytes(0)), timeout=5)
                self.assertEqual(after.memory, before.memory)
                self.assertEqual(after.cursor, before.cursor)
        # The record hot key's prompt; Esc there gives the menu back.
        dos.press("alt+equal")
        dos.wait_for_screen(row_zero_is(RECORD_PROMPT), timeout=5)
        dos.press("Escape")
        dos.wait_for_screen(row_zero_is(IDLE_MENU), timeout=5)
        dos.press("Escape")
        self.assertEqual(dos.wait_for_screen(row_zero_is(before.row_bytes(0)), timeout=5).memory, before.memory)
        # The prompt still takes keys: the popup left DOS's wait as it was.
        dos.finish("exit\n")
        self.assertEqual(dos.read_file("RES.OUT"), b"")

    def test_record_stop_save_clear_and_load_from_the_prompt(self):
        dos = self.prompt_session()
        first_row = dos.screen().row_bytes(0)
        back = row_zero_is(first_row)
        dos.press("alt+equal")
        dos.wait_for_screen(row_zero_is(RECORD_PROMPT), timeout=5)
        dos.press("F6")
        dos.wait_for_screen(back, timeout=5)
        dos.type_text("echo hi")
        dos.press("alt+minus")
        time.sleep(0.3)  # the stop runs in a popup of its own, for a moment
        dos.wait_for_screen(back, timeout=5)
        dos.type_text("\n")
        dos.wait_for_prompt()

        self.open_menu(dos)
        dos.press("s")
        dos.wait_for_screen(row_zero_starts(" Save:"), timeout=5)
        dos.type_text("REC.KVN\n")
        dos.wait_for_screen(back, timeout=10)

        self.open_menu(dos)
        dos.press("c")
        dos.wait_for_screen(row_zero_starts(" " * 14 + "Clear:"), timeout=5)
        dos.press("F6")
        dos.wait_for_screen(back, timeout=5)

        self.open_menu(dos)
        dos.press("l")
        load = dos.wait_for_screen(row_zero_starts(" Load:"), timeout=5)
        self.assertIn("REC.KVN", load.row_text(0), "the prompt offers the name typed last")
        dos.press("Return")
        dos.wait_for_screen(back, timeout=10)

        dos.press("F6")
        dos.wait_for_screen(lambda s: s.cursor_line().endswith(">echo hi"), timeout=5)
        dos.finish("> PLAY.TXT\nDIR /B > LIST.TXT\nexit\n")
        self.assertEqual(dos.read_file("PLAY.TXT"), b"hi\r\n")
        self.assertIn("REC.KVN", dos.read_file("LIST.TXT").decode("latin-1").split())
        listing = support.list_macro_file(dos.read_file("REC.KVN"))
        self.assertEqual(listing.rstrip("\n"), "Macro:<F6>\necho hi\nEndmacro")


class PrintScreenTests(freedos_harness.FreeDosTestCase):
    # PRTMARK stands for the BIOS's INT 5: it counts the print screens and
    # keeps the top row as it was at the latest one.
    def test_a_print_screen_reached_while_the_menu_is_open_waits_until_it_has_closed(self):
        dos = self.freedos()
        dos.copy_programs("PRTMARK", "KVNRES")
        dos.write_file("P.KVN", support.compile_listing("Macro:<F5>\n<Delay:36><Print Screen>\nEndmacro\n"))
        dos.batch("@ECHO OFF", "CLS", "ECHO " + FIRST_ROW_TEXT, "PRTMARK", "KVNRES P.KVN > RES.OUT", "COMMAND")
        dos.start()
        dos.wait_for_prompt()
        first_row = dos.screen().row_bytes(0)
        segment, offset = dos.vectors([0x67])[0x67]
        record = segment * 16 + offset

        def prints():
            return struct.unpack("<H", dos.read_memory(record, 2))[0]

        dos.press("F5")  # two seconds of delay, then the print screen
        dos.press("ctrl+alt+m")
        dos.wait_for_screen(lambda s: "DELAYING" in s.row_text(0), timeout=5)
        time.sleep(3.0)  # the delay runs out while the menu is open
        self.assertEqual(prints(), 0, "printed while the menu was open")
        dos.press("Escape")
        dos.wait_for_screen(row_zero_is(first_row), timeout=5)
        deadline = time.monotonic() + 5
        while prints() == 0 and time.monotonic() < deadline:
            time.sleep(0.1)
        self.assertEqual(prints(), 1)
        self.assertEqual(dos.read_memory(record + 2, 160), first_row, "the program's row was printed")
        dos.finish("exit\n")
        self.assertEqual(dos.read_file("RES.OUT"), b"")


class PopupWhileDosWorksTests(freedos_harness.FreeDosTestCase):
    """DISKWORK keeps DOS (or the disk BIOS) at work in rounds of four ticks
    with a gap of one tick; each popup must open outside the work."""

    def work_session(self, mode, resident=()):
        dos = self.freedos(timeout=90)
        dos.copy_programs(*(tuple(resident) + ("KVNRES", "DISKWORK")))
        dos.batch(*resident)
        dos.batch("KVNRES > RES.OUT", "DISKWORK %s WORK.TXT" % mode)
        dos.start()
        dos.wait_for_file("WORK.RDY")
        return dos

    def open_and_look(self, dos, address, size=1):
        """Opens the menu; returns the bytes at address read with the
        machine held as soon as the menu shows."""
        dos.press("ctrl+alt+m")
        deadline = time.monotonic() + MENU_WAIT
        while time.monotonic() < deadline:
            with dos.paused():
                screen = dos.screen()
                seen = dos.read_memory(address, size)
            if screen.row_bytes(0) == IDLE_MENU:
                return seen
        raise AssertionError("the menu did not open in %d s; top row: %r" % (MENU_WAIT, screen.row_text(0)))

    def save_from_the_menu(self, dos, name):
        dos.press("ctrl+alt+m")
        dos.wait_for_screen(row_zero_is(IDLE_MENU), timeout=MENU_WAIT)
        dos.press("s")
        dos.wait_for_screen(row_zero_starts(" Save:"), timeout=5)
        dos.type_text(name + "\n")
        dos.wait_for_screen(lambda s: not s.row_text(0).startswith(" Save:"), timeout=20)

    def finish_work(self, dos):
        dos.press("F10")
        dos.wait_until_finished(timeout=60)
        rounds, errors, _ = diskwork_results(dos.read_file("WORK.TXT"))
        self.assertGreater(rounds, 0)
        self.assertEqual(errors, 0, "DISKWORK's own disk work went wrong")
        self.assertEqual(dos.read_file("RES.OUT"), b"")
        status, report = dos.check_disk()
        self.assertEqual(status, 0, report)

    def test_popup_waits_for_dos_to_return_and_saves_in_a_gap(self):
        dos = self.work_session("DOS")
        in_dos = in_dos_address(dos, "WORK.RDY")
        seen = []
        for _ in range(OPENINGS):
            seen.append(self.open_and_look(dos, in_dos)[0])
            dos.press("Escape")
            time.sleep(0.2)
        self.assertEqual(seen, [0] * OPENINGS, "InDOS when the menu showed")
        self.save_from_the_menu(dos, "DOSWORK.KVN")
        self.finish_work(dos)
        self.assertEqual(dos.read_file("DOSWORK.KVN"), EMPTY_STORE_FILE)

    def test_popup_waits_for_a_slowed_bios_disk_call_and_saves_in_a_gap(self):
        dos = self.work_session("BIOS", resident=["DISKMARK"])
        calls = disk_calls_address(dos)
        dos.throttle_disk(SLOW_DISK_REQUESTS)
        seen = []
        for _ in range(OPENINGS):
            seen.append(struct.unpack("<H", self.open_and_look(dos, calls, 2))[0])
            dos.press("Escape")
            time.sleep(0.2)
        self.assertEqual(seen, [0] * OPENINGS, "BIOS disk calls under way when the menu showed")
        self.save_from_the_menu(dos, "BIOSWORK.KVN")
        dos.throttle_disk(0)
        self.finish_work(dos)
        self.assertEqual(dos.read_file("BIOSWORK.KVN"), EMPTY_STORE_FILE)

    # A program that idles with INT 28h does so with InDOS 0: the popup
    # from that call must leave InDOS as it found it, or the tick path and
    # every other resident program that waits for InDOS 0 waits for ever.
    def test_indos_as_it_was_after_a_popup_from_a_programs_idle_call(self):
        dos = self.work_session("IDLE")
        in_dos = in_dos_address(dos, "WORK.RDY")
        self.open_and_look(dos, in_dos)
        dos.press("Escape")
        dos.wait_for_screen(lambda s: s.row_bytes(0) != IDLE_MENU, timeout=5)
        time.sleep(0.2)
        after = dos.read_memory(in_dos, 1)[0]
        dos.press("F10")
        dos.wait_until_finished()
        _, _, busy = diskwork_results(dos.read_file("WORK.TXT"))
        self.assertEqual((after, busy), (0, 0), "InDOS after the popup; INT 28h returns with InDOS not 0")


if __name__ == "__main__":
    unittest.main()
