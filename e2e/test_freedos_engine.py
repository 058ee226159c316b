"""The engine on the FreeDOS kernel under QEMU, where DOS's own handlers
are at work: the popup's Save and Load on a drive with no disk fail with
their error line, and so does Save on a write-protected disk, while the
program under the popup goes on (FreeCOM's
critical-error handler would otherwise ask on the screen and could end it),
KVNRUN hands its child the tail as typed, and after a print screen that
failed (a stand-in INT 5 leaves the BIOS's failure status FFh) macro keys
and the menu key still work.
"""
import time
import unittest

import engine_support as support
import freedos_harness

CANNOT_CREATE = "ERROR: Could not open file for writing."
NOT_FOUND = "ERROR: File not found."


class FreeDosEngineTests(freedos_harness.FreeDosTestCase):
    def test_after_a_failed_print_screen_macro_keys_and_the_menu_key_still_work(self):
        # The BIOS's own INT 09h issues INT 5 for Shift+PrtSc; the macro's
        # comes from the engine's timer tick.
        for print_key in ("shift+print", "F6"):
            with self.subTest(print_key):
                dos = self.freedos()
                dos.copy_programs("KVNRES", "SURVEY")
                dos.write_file("M.KVN", support.compile_listing(
                    "Macro:<F6>\n<Print Screen>\nEndmacro\n"
                    "Macro:<F5>\necho done>DONE.TXT<Enter>\nEndmacro\n"))
                dos.batch("SURVEY NOPRINTER", "KVNRES M", "COMMAND")
                dos.start()
                dos.wait_for_prompt()
                self.assertEqual(dos.read_far(0x50, 0, 1), b"\x00")
                dos.press(print_key)
                deadline = time.monotonic() + 5
                while dos.read_far(0x50, 0, 1) != b"\xff" and time.monotonic() < deadline:
                    time.sleep(0.05)
                self.assertEqual(dos.read_far(0x50, 0, 1), b"\xff", "the print screen failed")
                dos.press("F5")
                dos.wait_for_file("DONE.TXT", timeout=10)
                dos.wait_for_prompt()
                dos.press("ctrl+alt+m")
                dos.wait_for_screen("Record", timeout=5)
                dos.press("Escape")
                dos.wait_for_prompt()
                dos.finish("exit\n")

    def test_save_and_load_on_a_drive_without_a_disk_report_and_the_program_goes_on(self):
        self.check_save_and_load("empty", [("s", CANNOT_CREATE), ("l", NOT_FOUND)])

    def test_save_on_a_write_protected_disk_reports_and_the_program_goes_on(self):
        self.check_save_and_load("write-protected", [("s", CANNOT_CREATE)])

    def check_save_and_load(self, drive_b, commands):
        dos = self.freedos(drive_b=drive_b)
        dos.copy_programs("KVNRES", "PROBE")
        dos.write_file("M.KVN", support.compile_listing("Macro:<F5>\nabc\nEndmacro\n"))
        dos.batch("KVNRES M", "PROBE KEYS > KEYS.OUT")
        dos.start()
        dos.wait_for_file("KEYS.RDY")
        for command, line in commands:
            with self.subTest(command):
                dos.press("ctrl+alt+m")
                dos.wait_for_screen("Record")
                dos.type_text(command)
                dos.wait_for_screen("File?")
                dos.press("Escape")  # clears the name offered
                dos.type_text("b:x.kvn\n")
                screen = dos.wait_for_screen(line)
                self.assertIn(line, screen.row_text(0))
                dos.type_text(" ")
                dos.wait_for_screen("Record")  # the menu again
                dos.press("Escape")
                dos.wait_for_screen(lambda s: "Record" not in s.row_text(0))
        dos.press("Escape")  # PROBE KEYS ends at Esc
        dos.wait_until_finished()
        self.assertEqual(dos.read_file("KEYS.OUT").decode("latin-1").split("\r\n"), ["011B", ""])

    def test_kvnrun_hands_its_child_the_tail_as_typed(self):
        dos = self.freedos()
        dos.copy_programs("KVNRUN", "PROBE")
        dos.write_file("M.KVN", support.compile_listing("Macro:<F5>\nabc\nEndmacro\n"))
        dos.batch('KVNRUN M PROBE TAIL  *.TXT "two  words" A:X>TAIL.OUT')  # no blank before the redirection: FreeCOM would pass it on
        dos.run()
        self.assertEqual(dos.read_file("TAIL.OUT").decode("latin-1").split("\r\n"),
                         ['tail [ TAIL  *.TXT "two  words" A:X]',
                          "fcb1 0 [TAIL       ]",
                          "fcb2 0 [????????TXT]", ""])


if __name__ == "__main__":
    unittest.main()
