"""KVNRUN and KVNRES as DOS starts them: KVNRUN runs its child with the
child's arguments and a copy of the environment, found in the order a DOS
shell searches, with and without -F, and puts the five vectors back; its
messages; the start-up failures of both programs (message, bell, exit code
1, nothing hooked); and the settings block inside both executables.
"""
import time
import unittest

import engine_support as support
import corpus
import harness

HOOKED = ("09", "13", "16", "1C", "28")
BELL = b"\x07"

# The configurator finds the settings block by its marker and rewrites the
# bytes behind it; they must stand once, where it looks, as shipped.
SHIPPED_SETTINGS = bytes.fromhex("242424 5041524D53 242424 00 70 1E 0A 00".replace(" ", ""))
SETTINGS_SEARCH_LIMIT = 60000


def vectors(text):
    """SURVEY VECTORS's lines as {"09": (segment, offset), ...}."""
    table = {}
    for line in text.decode("latin-1").split("\r\n"):
        if line:
            number, address = line.split()
            segment, offset = address.split(":")
            table[number] = (int(segment, 16), int(offset, 16))
    return table


class SettingsBlockTests(unittest.TestCase):
    def test_each_launcher_holds_the_shipped_settings_once_near_its_start(self):
        for name in ("KVNRES", "KVNRUN"):
            with self.subTest(name):
                with open(harness.dos_program(name), "rb") as f:
                    data = f.read()
                self.assertEqual(data.count(SHIPPED_SETTINGS[:11]), 1, "the marker stands once")
                at = data.find(SHIPPED_SETTINGS)
                self.assertNotEqual(at, -1, "the shipped values follow the marker")
                self.assertLessEqual(at + len(SHIPPED_SETTINGS), SETTINGS_SEARCH_LIMIT)


class RunnerTests(harness.DosBoxTestCase):
    def session(self):
        dos = self.dosbox()
        dos.copy_programs("KVNRUN", "KEYLOG", "SURVEY")
        dos.write_file("M.KVN", support.compile_listing("Macro:<F5>\nabc\nEndmacro\n"))
        return dos

    def test_child_gets_its_arguments_and_the_macro_and_the_vectors_come_back(self):
        for options in ("", "-F"):
            with self.subTest(options=options or "hook"):
                dos = self.session()
                dos.batch("SET KVNTEST=copied")
                dos.batch("SURVEY VECTORS BEFORE.TXT")
                dos.run_program("KVNRUN %s M.KVN KEYLOG BLOCK %04X RUN.LOG" % (options, support.STOP_WORD),
                                output="RUN.OUT", status="RUN.RC")
                dos.batch("SURVEY VECTORS AFTER.TXT", "KVNRUN %s M SURVEY VECTORS DURING.TXT" % options,
                          "KVNRUN M SURVEY ENV ENV.TXT")
                support.start_and_wait_ready(dos, "RUN.RDY")
                dos.press("F5")
                time.sleep(0.5)  # fed keys go into the buffer at the ticks after the press
                dos.press(support.STOP_KEY)
                dos.wait_until_finished()
                self.assertEqual(support.words_of(support.read_log(dos.read_file("RUN.LOG"))),
                                 support.key_words("abc"))
                self.assertEqual(dos.read_file("RUN.OUT"), b"")
                self.assertEqual(dos.exit_status("RUN.RC"), 0)
                before, after = vectors(dos.read_file("BEFORE.TXT")), vectors(dos.read_file("AFTER.TXT"))
                during = vectors(dos.read_file("DURING.TXT"))
                self.assertEqual(before, after)
                hooked = [n for n in HOOKED if not (n == "16" and options == "-F")]
                for number in HOOKED:
                    self.assertEqual(during[number] != before[number], number in hooked, number)
                self.assertEqual(len({during[n][0] for n in hooked}), 1, "all entries lie in KVNRUN")
                self.assertIn("KVNTEST=copied", dos.read_file("ENV.TXT").decode("latin-1").split("\r\n"))

    def test_the_popup_during_the_child_leaves_the_return_from_exec_alone(self):
        # The popup calls DOS with KVNRUN's PSP current while KVNRUN waits
        # in EXEC; DOS returns from EXEC to the SS:SP kept in that PSP. Once
        # it came back on the popup's stack instead: KVNRUN ended without
        # putting its vectors back, leaving them in memory DOS had freed.
        dos = self.session()
        dos.batch("SURVEY VECTORS BEFORE.TXT")
        dos.run_program("KVNRUN M KEYLOG BLOCK %04X RUN.LOG" % support.STOP_WORD, output="RUN.OUT", status="RUN.RC")
        dos.batch("SURVEY VECTORS AFTER.TXT")
        support.start_and_wait_ready(dos, "RUN.RDY")
        dos.press("ctrl+alt+m", delay_ms=30)
        time.sleep(0.6)
        dos.press("Escape", delay_ms=30)
        time.sleep(0.6)
        dos.press(support.STOP_KEY)
        dos.wait_until_finished()
        self.assertEqual(dos.read_file("RUN.OUT"), b"")
        self.assertEqual(dos.exit_status("RUN.RC"), 0)
        self.assertEqual(vectors(dos.read_file("BEFORE.TXT")), vectors(dos.read_file("AFTER.TXT")))

    def test_child_gets_the_rest_of_the_tail_as_typed_and_fcbs_parsed_from_it(self):
        dos = self.session()
        dos.copy_programs("PROBE")
        dos.run_program('KVNRUN -d M PROBE TAIL  *.TXT "two  words" A:X', output="TAIL.OUT", status="TAIL.RC")
        dos.run()
        self.assertEqual(dos.read_file("TAIL.OUT").decode("latin-1").split("\r\n"),
                         ['tail [ TAIL  *.TXT "two  words" A:X]',
                          "fcb1 0 [TAIL       ]",
                          "fcb2 0 [????????TXT]", ""])
        self.assertEqual(dos.exit_status("TAIL.RC"), 0)

    def test_a_child_that_leaves_esp_wide_and_the_direction_flag_set(self):
        # DOS gives back only SP after EXEC; KVNRUN's 32-bit code must not
        # address its stack through what the child left in ESP's upper half.
        dos = self.session()
        dos.copy_programs("PROBE")
        dos.batch("SURVEY VECTORS BEFORE.TXT")
        dos.run_program("KVNRUN M PROBE WIDE", output="WIDE.OUT", status="WIDE.RC")
        dos.batch("SURVEY VECTORS AFTER.TXT")
        dos.run()
        self.assertEqual(dos.read_file("WIDE.OUT"), b"")
        self.assertEqual(dos.exit_status("WIDE.RC"), 0)
        self.assertEqual(vectors(dos.read_file("BEFORE.TXT")), vectors(dos.read_file("AFTER.TXT")))

    def test_messages_leave_the_vectors_as_they_were(self):
        cases = [
            ("KVNRUN", 0, b"Usage:  kvnrun <macrofile>[.kvn] <program>[.exe|.com] [program parms...]\r\n"),
            ("KVNRUN -a M", 1, b"No program to run.\r\n"),
            ("KVNRUN M NOSUCH", 1, b"Could not run program [NOSUCH].\r\n"),
            ("KVNRUN M NOSUCH?", 1, b"Could not run program [NOSUCH?].\r\n"),
            ("KVNRUN M SUB\\SURVEY VECTORS X.TXT", 1, b"Could not run program [SUB\\SURVEY].\r\n"),
        ]
        dos = self.session()
        dos.batch("SURVEY VECTORS BEFORE.TXT")
        for number, (command, _, _) in enumerate(cases):
            dos.run_program(command, output="M%d.OUT" % number, status="M%d.RC" % number)
            dos.batch("SURVEY VECTORS V%d.TXT" % number)
        dos.run()
        before = dos.read_file("BEFORE.TXT")
        for number, (command, status, message) in enumerate(cases):
            with self.subTest(command):
                self.assertEqual(dos.read_file("M%d.OUT" % number), message)
                self.assertEqual(dos.exit_status("M%d.RC" % number), status)
                self.assertEqual(dos.read_file("V%d.TXT" % number), before)

    def test_program_search_order(self):
        # SURVEY writes its file; KEYLOG, given the same arguments, only
        # prints its usage: which of the two ran shows in the file.
        survey, keylog = harness.dos_program("SURVEY"), harness.dos_program("KEYLOG")
        cases = [
            ("TOOL VECTORS T1.TXT", "T1.TXT", True),             # .COM before .EXE
            ("TOOL.EXE VECTORS T2.TXT", "T2.TXT", False),        # an extension is taken as given
            ("HERE VECTORS T3.TXT", "T3.TXT", True),             # the current folder before PATH
            ("ALONG VECTORS T4.TXT", "T4.TXT", True),            # PATH, in its order
            ("SUB\\ALONG VECTORS T5.TXT", "T5.TXT", True),       # a folder: only there
            ("SUB\\HERE VECTORS T6.TXT", "T6.TXT", False),
        ]
        dos = self.session()
        dos.copy_in(survey, "TOOL.COM")
        dos.copy_in(keylog, "TOOL.EXE")
        dos.copy_in(survey, "HERE.EXE")
        for folder, program, name in (("SUB", keylog, "HERE.EXE"), ("SUB", survey, "ALONG.EXE"),
                                      ("LATER", keylog, "ALONG.EXE")):
            with open(program, "rb") as f:
                dos.write_file(folder + "\\" + name, f.read())
        dos.batch("SET PATH=C:\\NONE;C:\\SUB;C:\\LATER")
        for command, _, _ in cases:
            dos.batch("KVNRUN M " + command)
        dos.run()
        for command, written, found in cases:
            with self.subTest(command):
                self.assertEqual(dos.has_file(written), found)


# Macro file names with folders, run from C:\\SUB: the name as typed, then
# with .KVN when its last part has no extension; the launcher's output (empty
# when it loaded the file and ran SURVEY) and exit code.
FOLDER_NAME_CASES = [
    ("KVNRUN ..\\M ..\\SURVEY VECTORS ..\\N1.TXT", b"", 0, "N1.TXT"),
    ("KVNRUN ..\\M.KVN ..\\SURVEY VECTORS ..\\N2.TXT", b"", 0, "N2.TXT"),
    ("KVNRUN .\\HERE ..\\SURVEY VECTORS ..\\N3.TXT", b"", 0, "N3.TXT"),
    ("KVNRUN ..\\DIR.V2\\M ..\\SURVEY VECTORS ..\\N4.TXT", b"", 0, "N4.TXT"),
    ("KVNRUN ..\\NOSUCH ..\\SURVEY VECTORS ..\\N5.TXT", b"File [..\\NOSUCH] not found.\r\n" + BELL, 1, None),
    ("KVNRES ..\\M", b"", 0, None),
    ("KVNRES ..\\NOSUCH", b"File [..\\NOSUCH] not found.\r\n" + BELL, 1, None),
]


class MacroFileChecks:
    """The macro files the launchers load, by the names people type and up
    to the largest TXT2KVN writes. Mixed into a test case that gives
    launcher_session() (DOSBox here, FreeDOS in test_freedos_launchers)."""

    def test_the_largest_file_txt2kvn_writes_loads_with_less_recording_room(self):
        dos = self.launcher_session()
        dos.copy_programs("TXT2KVN", "KVNRES", "KVNRUN", "SURVEY")
        dos.write_file("BIG.TXT", corpus.largest_store())
        dos.run_program("TXT2KVN BIG.TXT BIG.KVN", output="BIG.MSG", status="BIG.RC")
        dos.run_program("KVNRUN BIG SURVEY VECTORS RAN.TXT", output="RUN.OUT", status="RUN.RC")
        dos.run_program("KVNRES BIG", output="RES.OUT", status="RES.RC")
        dos.run()
        note = b"[BIG.kvn] leaves 15 bytes of MACRO memory for recording.\r\n"
        self.assertEqual(dos.read_file("BIG.MSG"), b"\r\nThe macro file will require 65519 bytes of memory.\r\n"
                         b"Warning: the engine keeps only 15 bytes for recording beside these macros, not 512.\r\n")
        self.assertEqual(dos.read_file("RUN.OUT"), note)
        self.assertEqual(dos.exit_status("RUN.RC"), 0)
        self.assertTrue(dos.has_file("RAN.TXT"), "KVNRUN did not run its program")
        self.assertEqual(dos.read_file("RES.OUT"), note)
        self.assertEqual(dos.exit_status("RES.RC"), 0)

    def test_macro_file_names_with_folders(self):
        dos = self.launcher_session()
        dos.copy_programs("KVNRES", "KVNRUN", "SURVEY")
        macros = support.compile_listing("Macro:<F5>\nabc\nEndmacro\n")
        for name in ("M.KVN", "SUB\\HERE.KVN", "DIR.V2\\M.KVN"):
            dos.write_file(name, macros)
        dos.batch("CD SUB")
        for number, (command, _, _, _) in enumerate(FOLDER_NAME_CASES):
            dos.run_program("..\\" + command, output="..\\P%d.OUT" % number, status="..\\P%d.RC" % number)
        dos.batch("CD ..")
        dos.run()
        for number, (command, message, status, written) in enumerate(FOLDER_NAME_CASES):
            with self.subTest(command):
                self.assertEqual(dos.read_file("P%d.OUT" % number), message)
                self.assertEqual(dos.exit_status("P%d.RC" % number), status)
                if written:
                    self.assertTrue(dos.has_file(written), "the launcher did not run its program")


class MacroFileTests(MacroFileChecks, harness.DosBoxTestCase):
    def launcher_session(self):
        return self.dosbox()


class StartUpFailureTests(harness.DosBoxTestCase):
    def test_failures_ring_the_bell_end_with_code_1_and_hook_nothing(self):
        cases = [
            ("KVNRES NOSUCH", b"File [NOSUCH.kvn] not found.\r\n"),
            ("KVNRES BAD", b"[BAD.kvn] not a MACRO file.\r\n"),
            ("KVNRUN NOSUCH SURVEY", b"File [NOSUCH.kvn] not found.\r\n"),
            ("KVNRUN -d BAD.KVN SURVEY", b"[BAD.KVN] not a MACRO file.\r\n"),
            # Memory taken by SURVEY HOG from here on: the program fits
            # (either launcher needs under 2,000 paragraphs with its
            # environment), its store of 60,000 bytes (3,751) does not.
            ("KVNRES -B60000", b"Not enough memory.\r\n"),
            ("KVNRUN -B60000 M SURVEY", b"Not enough memory.\r\n"),
        ]
        dos = self.dosbox()
        dos.copy_programs("KVNRES", "KVNRUN", "SURVEY")
        dos.write_file("M.KVN", support.compile_listing("Macro:<F5>\nabc\nEndmacro\n"))
        dos.write_file("BAD.KVN", b"KVN1.1" + bytes(60))
        dos.batch("SURVEY VECTORS BEFORE.TXT")
        for number, (command, _) in enumerate(cases):
            if command.startswith("KVNRES -B"):
                dos.batch("SURVEY HOG 2000")
            dos.run_program(command, output="F%d.OUT" % number, status="F%d.RC" % number)
            dos.batch("SURVEY VECTORS V%d.TXT" % number)
        dos.run()
        before = dos.read_file("BEFORE.TXT")
        for number, (command, message) in enumerate(cases):
            with self.subTest(command):
                self.assertEqual(dos.read_file("F%d.OUT" % number), message + BELL)
                self.assertEqual(dos.exit_status("F%d.RC" % number), 1)
                self.assertEqual(dos.read_file("V%d.TXT" % number), before)


if __name__ == "__main__":
    unittest.main()
