"""Every listing in samples/, compiled by the host TXT2KVN and loaded into
KVNRES in DOSBox, does what its comment says when its keys are pressed:
the keys fire (DOSBox keeps none of them for itself), KEYLOG receives what
the macro types, delays and pauses hold keys back, a shift-state change
shows in the BIOS flags, and the match screen waits for its text at the
prompt.
"""
import os
import subprocess
import tempfile
import time
import unittest

import engine_support as support
import harness

# US keyboard: the scan code of each character's key, without and with Shift.
_ROWS = [
    (0x02, "1234567890-=", "!@#$%^&*()_+"),
    (0x10, "qwertyuiop[]", "QWERTYUIOP{}"),
    (0x1E, "asdfghjkl;'`", "ASDFGHJKL:\"~"),
    (0x2C, "zxcvbnm,./", "ZXCVBNM<>?"),
]
_SCAN = {" ": 0x39, "\r": 0x1C, "\\": 0x2B, "|": 0x2B}
for first, plain, shifted in _ROWS:
    for offset, (p, s) in enumerate(zip(plain, shifted)):
        _SCAN[p] = _SCAN[s] = first + offset

HOME, DOWN = 0x4700, 0x5000


def words(text):
    return [(_SCAN[c] << 8) | ord(c) for c in text]


def sample_path(name):
    return os.path.join(harness.source_dir(), "samples", name)


def compile_sample(test, name):
    """The host TXT2KVN's macro file of a sample; it must compile without a
    warning."""
    with tempfile.TemporaryDirectory(prefix="kvn-sample-") as folder:
        with open(sample_path(name), "rb") as f, open(os.path.join(folder, "s.txt"), "wb") as g:
            g.write(f.read())
        done = subprocess.run([harness.host_program("txt2kvn"), "s.txt", "s.kvn"], cwd=folder,
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=30)
        test.assertEqual(done.returncode, 0, done.stdout)
        test.assertNotIn(b"Warning", done.stdout, "%s compiles with a warning" % name)
        with open(os.path.join(folder, "s.kvn"), "rb") as f:
            return f.read()


class SampleTests(harness.DosBoxTestCase):
    def keylog_session(self, name, play):
        """KVNRES with the sample loaded and KEYLOG reading as the DOS prompt
        does; play(dos) presses the keys. Returns (key words, ticks, flags at
        KEYLOG's start and at its stop key)."""
        dos = support.resident_session(self, compile_sample(self, name),
                                       program="KEYLOG EXT %04X S.LOG" % support.STOP_WORD)
        support.start_and_wait_ready(dos, "S.RDY")
        play(dos)
        dos.press(support.STOP_KEY)
        dos.wait_until_finished()
        self.assertEqual(dos.read_file("RES.OUT"), b"")
        log = support.read_log(dos.read_file("S.LOG"))
        flags = [int(f, 16) for f in dos.read_file("S.FLG").split()]
        return support.words_of(log), [tick for _, tick in log], flags

    def assert_words(self, got, expected):
        self.assertEqual(support.hex_words(got), support.hex_words(expected))

    def test_prompt_sample(self):
        """F5 dir /w; F6 a greeting 2 ticks a key; F7 waits for Enter before
        its own Enter; F8 ver, a second, then the echo."""
        def play(dos):
            dos.press("F5")
            time.sleep(1.0)
            dos.press("F6")
            time.sleep(4.0)
            dos.press("F7")
            time.sleep(2.0)   # waiting: nothing more arrives until Enter
            dos.press("Return")
            time.sleep(1.0)
            dos.press("F8")
            time.sleep(3.0)
        got, ticks, _ = self.keylog_session("prompt.txt", play)
        f6 = "echo Hello from Keyvane!\r"
        f7 = "echo Keyvane waited for your Enter"
        expected = words("dir /w\r") + words(f6) + words(f7) + words("\r") + words("ver\r") + \
            words("echo One second later.\r")
        self.assert_words(got, expected)
        start = len("dir /w\r")
        gaps = [ticks[i] - ticks[i - 1] for i in range(start + 1, start + len(f6))]
        self.assertGreaterEqual(min(gaps), 2, "F6 typed faster than 2 ticks a key: %s" % gaps)
        enter = start + len(f6) + len(f7)
        self.assertGreaterEqual(ticks[enter] - ticks[enter - 1], 30, "F7 did not wait for Enter")
        echo = enter + 1 + len("ver\r")
        self.assertGreaterEqual(ticks[echo] - ticks[echo - 1], 18, "F8 did not wait a second")

    def test_commands_sample(self):
        """Shift+F1 dir /w; Shift+F2 time, two seconds, cls; Shift+F3 slowly."""
        def play(dos):
            dos.press("shift+F1")
            time.sleep(1.0)
            dos.press("shift+F2")
            time.sleep(3.5)
            dos.press("shift+F3")
            time.sleep(6.0)
        got, ticks, _ = self.keylog_session("commands.txt", play)
        slow = "echo one key at a time\r"
        self.assert_words(got, words("dir /w\r") + words("time\r\r") + words("cls\r") + words(slow))
        cls = len("dir /w\r") + len("time\r\r")
        self.assertGreaterEqual(ticks[cls] - ticks[cls - 1], 36, "Shift+F2 did not wait two seconds")
        gaps = [ticks[i] - ticks[i - 1] for i in range(cls + len("cls\r") + 1, len(ticks))]
        self.assertGreaterEqual(min(gaps), 3, "Shift+F3 typed faster than 3 ticks a key: %s" % gaps)

    def test_editing_sample(self):
        """Ctrl+Shift+U a line of 40 equals signs; Alt+C clears the shift
        state and types a copy command; F12 prints the screen (DOSBox has no
        printer: the macro goes on) and ten Down Arrows."""
        def play(dos):
            dos.press("ctrl+shift+u")
            time.sleep(1.0)
            dos.press("Caps_Lock")
            dos.press("x")
            dos.press("alt+c")
            time.sleep(1.0)
            dos.press("x")
            dos.press("F12")
            time.sleep(1.5)
        got, _, flags = self.keylog_session("editing.txt", play)
        self.assert_words(got, [HOME, DOWN] + words("=" * 40 + "\r") + words("X") + words("copy a:*.* c:\r") +
                          words("x") + [DOWN] * 10)
        self.assertEqual(flags[1], 0, "shift flags %02X at the start, %02X after Alt+C" % tuple(flags))

    def test_waiting_sample(self):
        """Alt+F1 waits for Enter or Space before its Enter; Alt+F3 waits for
        any key; both keys are taken by the engine."""
        def play(dos):
            dos.press("alt+F1")
            time.sleep(2.0)
            dos.press("space")
            time.sleep(1.0)
            dos.press("alt+F3")
            time.sleep(2.0)
            dos.type_text("z")
            time.sleep(1.5)
        got, ticks, _ = self.keylog_session("waiting.txt", play)
        first = "echo You said go"
        third = "echo press a key\r"
        self.assert_words(got, words(first + "\r") + words(third) + words("echo thank you\r"))
        self.assertGreaterEqual(ticks[len(first)] - ticks[len(first) - 1], 30, "Alt+F1 did not wait")
        rest = len(first) + 1 + len(third)
        self.assertGreaterEqual(ticks[rest] - ticks[rest - 1], 30, "Alt+F3 did not wait")

    def test_waiting_sample_match_screen(self):
        """Alt+F2 at the prompt: SEEN.TXT is written once Ready stands at
        row 3, column 1 (the DOSBox prompt starts on row 2 after CLS)."""
        dos = support.resident_session(self, compile_sample(self, "waiting.txt"))
        dos.batch("ECHO ready> PROMPT.RDY", "COMMAND")
        support.start_and_wait_ready(dos, "PROMPT.RDY")
        time.sleep(1.0)  # the nested shell prints its banner, then waits
        dos.press("alt+F2")
        dos.wait_for_file("SEEN.TXT", timeout=20)
        time.sleep(0.5)
        dos.type_text("exit\r")
        dos.wait_until_finished()
        self.assertEqual(dos.read_file("SEEN.TXT"), b"Ready was seen\r\n")

    def test_programs_sample(self):
        """F9 is Alt+F and S in EDIT, dir /w at the prompt (COMMAND), and F9
        itself in any other program: KEYLOG stands for each under its name."""
        dos = support.resident_session(self, compile_sample(self, "programs.txt"))
        keylog = harness.dos_program("KEYLOG")
        dos.copy_in(keylog, "EDIT.EXE")
        dos.write_file("T\\COMMAND.EXE", open(keylog, "rb").read())
        runs = (("EDIT", "E"), ("T\\COMMAND", "C"), ("KEYLOG", "K"))
        for program, log in runs:
            dos.batch("%s EXT %04X %s.LOG" % (program, support.STOP_WORD, log))
        dos.start()
        for _, log in runs:
            dos.wait_for_file(log + ".RDY")
            time.sleep(0.3)
            dos.press("F9")
            time.sleep(1.0)
            dos.press(support.STOP_KEY)
        dos.wait_until_finished()
        self.assertEqual(dos.read_file("RES.OUT"), b"")
        played = {log: support.words_of(support.read_log(dos.read_file(log + ".LOG"))) for _, log in runs}
        self.assert_words(played["E"], [0x2100] + words("s"))
        self.assert_words(played["C"], words("dir /w\r"))
        self.assert_words(played["K"], [0x4300])


if __name__ == "__main__":
    unittest.main()
