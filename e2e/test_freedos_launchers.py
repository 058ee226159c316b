"""KVNRUN on the FreeDOS kernel, around a test program and around a second
FreeCOM: the macro reaches the child, all five vectors lead into KVNRUN
while the child runs (seen from outside, in guest memory, as well as by
SURVEY) and are as before once it has ended, with and without -F.
"""
import time
import unittest

import engine_support as support
import freedos_harness
import test_engine_launchers as launchers

HOOKED = [int(number, 16) for number in launchers.HOOKED]
NESTED_MACRO = "Macro:<F5>\nabc\nEndmacro\nMacro:<F6>\necho nested> NESTED.TXT<Enter>exit<Enter>\nEndmacro\n"


class RunnerTests(freedos_harness.FreeDosTestCase):
    def assert_hooked_by_one_program(self, before, during, options):
        hooked = [n for n in HOOKED if not (n == 0x16 and options == "-F")]
        for number in HOOKED:
            self.assertEqual(during[number] != before[number], number in hooked, "vector %02X" % number)
        self.assertEqual(len({during[n][0] for n in hooked}), 1, "all entries lie in KVNRUN")

    def test_around_a_program_and_a_second_freecom(self):
        for options in ("", "-F"):
            with self.subTest(options=options or "hook"):
                dos = self.freedos()
                dos.copy_programs("KVNRUN", "KEYLOG", "SURVEY")
                dos.write_file("M.KVN", support.compile_listing(NESTED_MACRO))
                dos.batch("SURVEY VECTORS BEFORE.TXT")
                dos.run_program("KVNRUN %s M.KVN KEYLOG BLOCK %04X RUN.LOG" % (options, support.STOP_WORD),
                                output="RUN.OUT", status="RUN.RC")
                dos.batch("SURVEY VECTORS AFTER.TXT", "KVNRUN %s M COMMAND" % options,
                          "SURVEY VECTORS NESTED.VEC")
                dos.start()
                dos.wait_for_file("RUN.RDY")
                before = launchers.vectors(dos.read_running_file("BEFORE.TXT"))
                before = {int(n, 16): address for n, address in before.items()}
                self.assert_hooked_by_one_program(before, dos.vectors(HOOKED), options)
                dos.press("F5")
                time.sleep(0.5)  # fed keys go into the buffer at the ticks after the press
                dos.press(support.STOP_KEY)

                # The second FreeCOM's prompt, with KVNRUN around it.
                dos.wait_for_screen(lambda s: s.cursor_line().endswith(":\\>")
                                    and dos.vectors([0x1C])[0x1C] != before[0x1C], timeout=20)
                self.assert_hooked_by_one_program(before, dos.vectors(HOOKED), options)
                dos.press("F6")
                dos.wait_until_finished()

                self.assertEqual(support.words_of(support.read_log(dos.read_file("RUN.LOG"))),
                                 support.key_words("abc"))
                self.assertEqual(dos.read_file("RUN.OUT"), b"")
                self.assertEqual(dos.exit_status("RUN.RC"), 0)
                self.assertEqual(dos.read_file("NESTED.TXT"), b"nested\r\n")
                self.assertEqual(dos.read_file("AFTER.TXT"), dos.read_file("BEFORE.TXT"))
                self.assertEqual(dos.read_file("NESTED.VEC"), dos.read_file("BEFORE.TXT"))


class FolderNameTests(launchers.FolderNameChecks, freedos_harness.FreeDosTestCase):
    def launcher_session(self):
        return self.freedos()


if __name__ == "__main__":
    unittest.main()
