"""The DOS runtime inside DOSBox, through PROBE.EXE (e2e/programs/)."""
import unittest

import harness

# Command tails and the arguments start-up must hand to programMain.
ARGUMENT_CASES = [
    ("ARGS", []),
    ("ARGS one two", ["one", "two"]),
    ("ARGS   spaced    out  ", ["spaced", "out"]),
    ('ARGS "two words" x"y z"w', ["two words", "xy zw"]),
    ("ARGS /F -L20 IN.KVN", ["/F", "-L20", "IN.KVN"]),
]


def probe_lines(output):
    return output.decode("latin-1").split("\r\n")


class RuntimeTests(harness.DosBoxTestCase):
    def run_probe(self, dos, name, command):
        dos.run_program("PROBE " + command, output=name + ".OUT", status=name + ".RC")

    def assert_all_checks_pass(self, dos, name):
        lines = [line for line in probe_lines(dos.read_file(name + ".OUT")) if line]
        failures = [line for line in lines if not line.startswith("ok ")]
        self.assertTrue(lines, "%s printed nothing" % name)
        self.assertEqual(failures, [])
        self.assertEqual(dos.exit_status(name + ".RC"), 0)

    def test_start_up_files_and_machine(self):
        with self.dosbox() as dos:
            dos.copy_programs("PROBE")
            self.run_probe(dos, "FILES", "FILES")
            self.run_probe(dos, "MEMORY", "MEMORY")  # after FILES dirtied the memory
            self.run_probe(dos, "FAR", "FAR")
            self.run_probe(dos, "MACHINE", "MACHINE")
            dos.run()
            for name in ("FILES", "MEMORY", "FAR", "MACHINE"):
                with self.subTest(name):
                    self.assert_all_checks_pass(dos, name)
            self.assertFalse(dos.has_file("PROBE.DAT") or dos.has_file("RENAMED.DAT"))

    def test_command_tail_becomes_arguments(self):
        with self.dosbox() as dos:
            dos.copy_programs("PROBE")
            for number, (tail, _) in enumerate(ARGUMENT_CASES):
                self.run_probe(dos, "ARGS%d" % number, tail)
            dos.run()
            for number, (tail, expected) in enumerate(ARGUMENT_CASES):
                with self.subTest(tail):
                    lines = probe_lines(dos.read_file("ARGS%d.OUT" % number))
                    self.assertEqual(lines[0], "argc=%d" % (len(expected) + 2))
                    self.assertEqual(lines[2:2 + len(expected)], ["[%s]" % word for word in expected])
                    self.assertEqual(lines[1], "[ARGS]")
                    self.assertIn("ok argv0", lines)
                    self.assertIn("ok argv end", lines)

    def test_exit_codes_reach_errorlevel(self):
        with self.dosbox() as dos:
            dos.copy_programs("PROBE")
            for code in (0, 1, 200):
                self.run_probe(dos, "EXIT%d" % code, "EXIT %d" % code)
            dos.run()
            for code in (0, 1, 200):
                with self.subTest(code=code):
                    self.assertEqual(dos.exit_status("EXIT%d.RC" % code), min(code, 1))


class CpuCheckTests(harness.DosBoxTestCase):
    """Every program checks the CPU before its first 386 instruction. The
    test builds read the flags as an older CPU would; the real builds run."""

    def test_an_older_cpu_gets_the_message_and_exit_code_1(self):
        with self.dosbox() as dos:
            dos.copy_programs("RES86", "RUN286", "PROBE")
            for name in ("RES86", "RUN286"):
                # Exactly 1: ERRORLEVEL n holds for every code of n and above.
                dos.batch(name + " X.KVN PROBE > %s.OUT" % name,
                          "IF ERRORLEVEL 2 GOTO %sHI" % name, "IF ERRORLEVEL 1 GOTO %sONE" % name,
                          "ECHO 0> %s.RC" % name, "GOTO %sEND" % name,
                          ":%sHI" % name, "ECHO 2> %s.RC" % name, "GOTO %sEND" % name,
                          ":%sONE" % name, "ECHO 1> %s.RC" % name, ":%sEND" % name)
            dos.run_program("PROBE EXIT 0", status="AFTER.RC")
            dos.run()
            for name in ("RES86", "RUN286"):
                with self.subTest(name):
                    self.assertEqual(dos.read_file(name + ".OUT"), b"This program needs a 386 or later.\r\n")
                    self.assertEqual(dos.exit_status(name + ".RC"), 1)
            self.assertEqual(dos.exit_status("AFTER.RC"), 0)


class KeystrokeTests(harness.DosBoxTestCase):
    """The harness's keys reach a DOS program as the BIOS key words a user's
    keys would give (scan code high, character low)."""

    def test_typed_text_and_chords_arrive_in_order(self):
        text = "Hello, World! <a|b>\n"  # ctrl+Left is the gray arrow: character E0h
        chords = ["ctrl+a", "alt+x", "F1", "shift+F2", "ctrl+Left", "KP_Enter", "Escape"]
        expected = ["2348", "1265", "266C", "266C", "186F", "332C", "3920", "1157", "186F", "1372", "266C", "2064",
                    "0221", "3920", "333C", "1E61", "2B7C", "3062", "343E", "1C0D",
                    "1E01", "2D00", "3B00", "5500", "73E0", "E00D", "011B"]
        with self.dosbox() as dos:
            dos.copy_programs("PROBE")
            dos.run_program("PROBE KEYS", output="KEYS.OUT", status="KEYS.RC")
            dos.start()
            dos.wait_for_file("KEYS.RDY")
            dos.type_text(text)
            dos.press(*chords)
            dos.wait_until_finished()
            self.assertEqual(probe_lines(dos.read_file("KEYS.OUT"))[:-1], expected)
            self.assertEqual(dos.exit_status("KEYS.RC"), 0)


if __name__ == "__main__":
    unittest.main()
