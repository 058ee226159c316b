"""KVNRES's stack high-water marks on the FreeDOS kernel, for a measuring
build only (as test_engine_stacks in DOSBox, with its checks):

    cmake -S . -B build-stack -DKEYVANE_DOS_STACK_REPORT=ON
    cmake --build build-stack -j && ctest --test-dir build-stack -R freedos_stacks -V

A real kernel runs the entries DOSBox leaves alone: at the FreeCOM prompt
DOS waits inside INT 21h and issues INT 28h thousands of times a second, so
the popup opens from the idle call there (the menu, Record and Stop, a Save,
a Save that fails on a write-protected disk, a Load); a second KVNRES finds
the first through the installation check (INT 2Fh) and loads its file into
it; DOS reads the hard disk through INT 13h; the popup waits for a gap in
DISKWORK's DOS work and saves there. Macros play into KEYLOG as in DOSBox.
SURVEY STACKS then reads the marks out of the resident copy: each within
its reservation, no canary broken, and the idle and installation-check
entries really used. Once more with STACKHOG's greedy older handlers
resident below the engine.
"""
import sys
import time
import unittest

import engine_support as support
import freedos_harness
import test_engine_stacks as stacks

CANNOT_CREATE = "ERROR: Could not open file for writing."
DISKWORK_OPENINGS = 3
IDLE = stacks.ENTRY_NAMES.index("DOS_IDLE")
MULTIPLEX = stacks.ENTRY_NAMES.index("MULTIPLEX")


def top_row_starts(text):
    def shown(screen):
        return screen.row_text(0).startswith(text)
    shown.what = "a top row starting %r" % text
    return shown


def open_menu(dos, timeout=5):
    dos.press("ctrl+alt+m")
    dos.wait_for_screen("Record", timeout=timeout)


def close_popup(dos):
    dos.press("Escape")
    dos.wait_for_screen(lambda s: "Record" not in s.row_text(0), timeout=5)


def save_as(dos, name, outcome_timeout=10):
    """Save from the menu under a name typed over the one offered."""
    open_menu(dos)
    dos.press("s")
    dos.wait_for_screen(top_row_starts(" Save:"), timeout=5)
    dos.press("Escape")  # clears the name offered
    dos.type_text(name + "\n")
    dos.wait_for_screen(lambda s: not s.row_text(0).startswith(" Save:"), timeout=outcome_timeout)


def work_at_the_prompt(dos):
    """The popup from the idle call: menu, Record and Stop, Save, a Save
    that fails, Load, and the recorded macro played back."""
    dos.wait_for_prompt()
    open_menu(dos)
    close_popup(dos)
    dos.press("alt+equal")
    dos.wait_for_screen("Record: Press", timeout=5)
    dos.press("F6")
    dos.wait_for_prompt()
    dos.type_text("echo hi")
    dos.press("alt+minus")
    time.sleep(0.5)  # the stop runs in a popup of its own, for a moment
    dos.type_text("\n")
    dos.wait_for_prompt()

    save_as(dos, "REC.KVN")
    save_as(dos, "b:x.kvn", outcome_timeout=20)
    dos.wait_for_screen(CANNOT_CREATE, timeout=5)
    dos.type_text(" ")
    dos.wait_for_screen("Record", timeout=5)  # the menu again
    close_popup(dos)

    open_menu(dos)
    dos.press("l")
    dos.wait_for_screen(top_row_starts(" Load:"), timeout=5)
    dos.press("Escape")
    dos.type_text("REC.KVN\n")
    dos.wait_for_screen(lambda s: not s.row_text(0).startswith(" Load:"), timeout=10)
    dos.wait_for_prompt()
    dos.press("F6")
    dos.wait_for_screen(lambda s: s.cursor_line().endswith("echo hi"), timeout=5)
    dos.type_text("\nexit\n")


def work_while_dos_works(dos):
    """Popups that must wait for a gap in DISKWORK's DOS work, one saving."""
    dos.wait_for_file("WORK.RDY")
    for _ in range(DISKWORK_OPENINGS):
        open_menu(dos, timeout=10)
        close_popup(dos)
        time.sleep(0.2)
    save_as(dos, "WORK.KVN", outcome_timeout=20)
    dos.press("F10")


class FreeDosStackMarkTests(stacks.StackMarkSessions, freedos_harness.FreeDosTestCase):
    def work_and_check_marks(self, below=()):
        dos = self.freedos(timeout=180, drive_b="write-protected")
        dos.copy_programs("KVNRES", "KEYLOG", "SURVEY", "DISKWORK", *below)
        dos.write_file("M.KVN", support.compile_listing(stacks.LISTING))
        logs = ["BLOCK", "POLL"]
        dos.batch(*below)
        # The second KVNRES finds the first by the installation check.
        dos.batch("KVNRES M > RES.OUT", "KVNRES M > AGAIN.OUT", "COMMAND")
        for style in logs:
            dos.batch("KEYLOG %s %04X %s.LOG" % (style, support.STOP_WORD, style))
        dos.batch("DISKWORK DOS WORK.TXT", "SURVEY STACKS STACKS.TXT")
        dos.start()
        work_at_the_prompt(dos)
        for name in logs:
            dos.wait_for_file(name + ".RDY")
            time.sleep(0.3)
            stacks.work_the_engine(dos)
        work_while_dos_works(dos)
        dos.wait_until_finished()

        self.assertEqual(dos.read_file("RES.OUT"), b"")
        for saved in ("REC.KVN", "WORK.KVN"):
            self.assertTrue(dos.read_file(saved).startswith(b"KVN1.0"), saved)
        entries, popup, popup_top, canaries = stacks.resident_marks(dos.read_file("STACKS.TXT"))
        report = []
        stacks.check_marks(self, "KVNRES", entries, popup, popup_top, canaries, report)
        # A session that never reached the idle call or the installation
        # check would pass the sizes without measuring them.
        self.assertGreater(entries[IDLE], 0, "no popup from the idle call")
        self.assertGreater(entries[MULTIPLEX], 0, "no installation check")
        sys.stderr.write("\nFreeDOS, " + "".join(name + " below: " for name in below) + "\n".join(report) + "\n")


if __name__ == "__main__":
    unittest.main()
