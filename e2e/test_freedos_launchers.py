"""KVNRUN on the FreeDOS kernel, around a test program and around a second
FreeCOM: the macro reaches the child, all five vectors lead into KVNRUN
while the child runs (seen from outside, in guest memory, as well as by
SURVEY) and are as before once it has ended, with and without -F. And its
ways out: a critical error on an empty drive B: (its own, and its child's
answered Abort), Ctrl+Break with BREAK ON at its own call and at the EXEC
that the inherited handler answers; after each the whole vector table is as
before and the next program, loaded where KVNRUN lay, runs.
"""
import re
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


class MacroFileTests(launchers.MacroFileChecks, freedos_harness.FreeDosTestCase):
    def launcher_session(self):
        return self.freedos()


MACRO = "Macro:<F5>\nabc\nEndmacro\n"
# FreeCOM's critical-error question.
QUESTION = "(A)bort"
# Its last character, whichever answers it offers.
QUESTION_END = "?"


class WayOutTests(freedos_harness.FreeDosTestCase):
    def second_shell(self, **options):
        dos = self.freedos(**options)
        dos.copy_programs("KVNRUN", "SURVEY", "BREAKAT")
        dos.write_file("M.KVN", support.compile_listing(MACRO))
        dos.batch("BREAK ON", "COMMAND")
        dos.start()
        dos.wait_for_prompt()
        # INT 22h at the prompt is the terminate address of the program
        # that ended last: one run from this shell first.
        self.command(dos, "SURVEY VECTORS BEFORE.TXT")
        return dos

    def command(self, dos, line, answer=None):
        """Types a command line and waits for the prompt after it; answer
        is typed at FreeCOM's critical-error question, which must come
        (None: it must not)."""
        dos.type_text(line + "\n")
        screen = dos.wait_for_screen(lambda s: QUESTION in s.cursor_line()
                                     or re.fullmatch(r"[A-Z]:\\[^>]*>", s.cursor_line()) is not None
                                     and line not in s.cursor_line(), timeout=30, what="the question or a prompt")
        asked = QUESTION in screen.cursor_line()
        self.assertEqual(asked, answer is not None, "FreeCOM's critical-error question after %r" % line)
        if asked:
            # FreeCOM prints the question a character at a time and then
            # reads with a flush of the keys typed so far (INT 21h 0Ch): an
            # answer typed before the whole question stands is thrown away.
            dos.wait_for_screen(lambda s: s.cursor_line().rstrip().endswith(QUESTION_END), timeout=30,
                                what="the whole question")
            time.sleep(freedos_harness.PROMPT_SETTLE_SECONDS)
            dos.type_text(answer)
        return dos.wait_for_prompt(timeout=30)

    def assert_nothing_left(self, dos, before):
        """Every vector as before, and a program loaded into the memory
        KVNRUN held runs to its end."""
        self.assertEqual(dos.vectors(), before)
        self.command(dos, "SURVEY VECTORS AFTER.TXT")
        dos.finish("exit\n", timeout=30)
        self.assertTrue(dos.has_file("AFTER.TXT"))

    def test_a_critical_error_under_kvnrun(self):
        cases = (
            # KVNRUN's own handler answers Fail: no question, no Abort.
            ("its own search on B:", "KVNRUN M.KVN B:PROG > RUN.OUT", None, b"Could not run program [B:PROG].\r\n"),
            # The child asks with the shell's handler, and Abort ends it alone.
            ("the child's file on B:", "KVNRUN M.KVN SURVEY VECTORS B:V.TXT > RUN.OUT", "a", b""),
        )
        for name, line, answer, output in cases:
            with self.subTest(name):
                dos = self.second_shell(drive_b="empty")
                before = dos.vectors()
                self.command(dos, line, answer)
                self.assert_nothing_left(dos, before)
                self.assertEqual(dos.read_file("RUN.OUT"), output)

    def test_ctrl_break_with_break_on(self):
        cases = (
            # After the child: KVNRUN's own INT 23h, and it goes on.
            ("at its exit code call", "4D", True),
            # At EXEC the handler is the inherited one, which ends KVNRUN:
            # its PSP's terminate address unhooks.
            ("at its EXEC", "4B", False),
        )
        for name, function, child_ran in cases:
            with self.subTest(name):
                dos = self.second_shell()
                # The second of these calls from now on: the shell's EXEC of
                # KVNRUN or its 4Dh after BREAKAT, then KVNRUN's own.
                self.command(dos, "BREAKAT %s 2" % function)
                before = dos.vectors()
                screen = self.command(dos, "KVNRUN M.KVN SURVEY VECTORS DURING.TXT")
                self.assertIn("^C", screen.text())
                # After a break the shell drops the first key typed.
                dos.press("Return")
                dos.wait_for_prompt(timeout=30)
                self.assertEqual(dos.read_running_file("DURING.TXT") is not None, child_ran)
                self.assert_nothing_left(dos, before)


if __name__ == "__main__":
    unittest.main()
