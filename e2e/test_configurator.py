"""KVNCFG inside DOSBox, answered with real keystrokes.

The files configured are copies of programs that carry the parameter block:
KVNRES.EXE and KVNRUN.EXE of the build where they exist, otherwise data
files with the block inside (KVNCFG looks for nothing but the marker).
COMSPEC names CLSLOG.EXE, a stand-in command interpreter that records every
"cls" KVNCFG asks for in CLS1.LOG, CLS2.LOG, ...: the first file tells the
test that KVNCFG is past its start-up and about to ask, the last that it
has ended. One test runs with DOSBox's own command interpreter instead.
"""
import os
import time
import unittest

import harness

MARKER = b"$$$PARMS$$$"
SHIPPED_SETTINGS = bytes([0x00, 0x70, 0x1E, 0x0A, 0x00])
STAND_IN = "C:\\CLSLOG.EXE"
# After the first CLS1.LOG KVNCFG only sets the video mode and draws; a
# moment later it waits for the first key.
SETTLE_SECONDS = 0.5


def program_with_block(size, offset=None, settings=SHIPPED_SETTINGS):
    """size bytes that look like a program, with the block at offset (none
    without an offset)."""
    body = bytearray((i * 7 + i // 251) & 0xFF for i in range(size))
    for i, byte in enumerate(body):
        if byte == ord("$"):
            body[i] = ord("%")
    body[0:2] = b"MZ"
    if offset is None:
        return bytes(body)
    block = MARKER + settings
    body[offset:offset + len(block)] = block
    return bytes(body)


def block_offset(data):
    return data.find(MARKER)


def differing_offsets(before, after):
    return [i for i, (a, b) in enumerate(zip(before, after)) if a != b]


class ConfiguratorTests(harness.DosBoxTestCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.kvncfg = harness.dos_program("KVNCFG")
        cls.stand_in = harness.dos_program("CLSLOG")

    def session(self, files, lines):
        """A DOSBox session with KVNCFG, the stand-in and the files on C:."""
        dos = self.dosbox()
        dos.copy_in(self.kvncfg)
        dos.copy_in(self.stand_in)
        for name, data in files.items():
            dos.write_file(name, data)
        dos.batch("SET COMSPEC=" + STAND_IN)
        for line in lines:
            if isinstance(line, tuple):
                dos.run_program(line[0], status=line[1])
            else:
                dos.batch(line)
        dos.batch("SET COMSPEC=Z:\\COMMAND.COM")
        return dos

    def wait_for_question(self, dos, log):
        dos.wait_for_file(log)
        time.sleep(SETTLE_SECONDS)

    def assert_cleared_twice(self, dos, first):
        for number in (first, first + 1):
            self.assertEqual(dos.read_file("CLS%d.LOG" % number), b"/C cls")

    def test_answers_change_exactly_the_bytes_expected(self):
        # 45000 bytes: the block lies in the second 30000-byte part.
        target = program_with_block(45000, 40001)
        dos = self.session({"TARGET.EXE": target}, [("KVNCFG TARGET", "CFG.RC")])
        dos.start()
        self.wait_for_question(dos, "CLS1.LOG")
        dos.press("Down", "Return")          # Snowchecked
        dos.press("Up", "Return")            # NORMAL foreground: Black -> Black (top of the list)
        dos.press("Return", "Return", "Return")
        dos.press("Escape")                  # empties the check-characters field
        dos.type_text("25")
        dos.press("Return")
        dos.press("Down", "Return")          # extended keyboard: Yes
        dos.wait_until_finished()

        self.assertEqual(dos.exit_status("CFG.RC"), 0)
        after = dos.read_file("TARGET.EXE")
        self.assertEqual(len(after), len(target))
        self.assertEqual(after[40001:40017], MARKER + bytes([0x01, 0x70, 0x1E, 25, 0x01]))
        self.assertEqual(differing_offsets(target, after), [40001 + 11, 40001 + 14, 40001 + 15])
        self.assert_cleared_twice(dos, 1)

    def test_esc_on_the_first_question_leaves_the_file_unchanged(self):
        resident = program_with_block(12345, 999)
        dos = self.session({"KVNRES.EXE": resident},
                           [("KVNCFG", "VERSION.RC"), ("KVNCFG KVNRES.EXE", "VIDEO.RC")])
        dos.start()
        self.wait_for_question(dos, "CLS1.LOG")
        dos.press("Escape")                  # the version question
        self.wait_for_question(dos, "CLS3.LOG")
        dos.press("Escape")                  # the video question of the named file
        dos.wait_until_finished()

        self.assertEqual(dos.exit_status("VERSION.RC"), 0)
        self.assertEqual(dos.exit_status("VIDEO.RC"), 0)
        self.assertEqual(dos.read_file("KVNRES.EXE"), resident)
        self.assert_cleared_twice(dos, 1)
        self.assert_cleared_twice(dos, 3)

    def test_a_file_without_the_block_is_reported_and_left_alone(self):
        plain = program_with_block(5000)
        dos = self.session({"KVNRES.EXE": plain}, [("KVNCFG KVNRES", "CFG.RC")])
        dos.start()
        self.wait_for_question(dos, "CLS1.LOG")
        dos.press("space")                   # "Press any key to continue."
        dos.wait_until_finished()

        self.assertEqual(dos.exit_status("CFG.RC"), 1)
        self.assertEqual(dos.read_file("KVNRES.EXE"), plain)
        self.assert_cleared_twice(dos, 1)

    def test_both_with_the_real_command_interpreter_and_bios_output(self):
        """Both, from the version question, with the engine programs of the
        build where they exist. kvnrun's block asks for video method 2, so
        after the video question every screen goes through the BIOS."""
        files = {}
        for name, size, offset in (("KVNRUN.EXE", 33333, 31000), ("KVNRES.EXE", 20000, 555)):
            path = os.path.join(harness.build_dir(), "dos", name)
            if os.path.exists(path):
                with open(path, "rb") as f:
                    files[name] = f.read()
            else:
                files[name] = program_with_block(size, offset)
        run_at = block_offset(files["KVNRUN.EXE"])
        res_at = block_offset(files["KVNRES.EXE"])
        self.assertGreaterEqual(run_at, 0)
        self.assertGreaterEqual(res_at, 0)
        runner = bytearray(files["KVNRUN.EXE"])
        runner[run_at + 11] = 2
        files["KVNRUN.EXE"] = bytes(runner)

        dos = self.dosbox()
        dos.copy_in(self.kvncfg)
        for name, data in files.items():
            dos.write_file(name, data)
        dos.batch("ECHO ready> READY.MRK")
        dos.run_program("KVNCFG", status="CFG.RC")
        dos.start()
        dos.wait_for_file("READY.MRK")
        time.sleep(2.0)                      # Z:\COMMAND.COM /C cls, then the version question
        dos.press("Down", "Down", "Return")  # Both
        dos.press("Return")                  # video: keeps the 2 found
        dos.press("Down", "Return")          # NORMAL foreground Blue
        dos.press("Return", "Return", "Return")
        dos.press("Return", "Return")        # 10, No
        dos.wait_until_finished(timeout=120)

        self.assertEqual(dos.exit_status("CFG.RC"), 0)
        settings = bytes([0x02, 0x71, 0x1E, 0x0A, 0x00])
        for name, at in (("KVNRUN.EXE", run_at), ("KVNRES.EXE", res_at)):
            after = dos.read_file(name)
            self.assertEqual(len(after), len(files[name]), name)
            self.assertEqual(after[at:at + 16], MARKER + settings, name)
            self.assertTrue(all(at + 11 <= i < at + 16 for i in differing_offsets(files[name], after)), name)


if __name__ == "__main__":
    unittest.main()
