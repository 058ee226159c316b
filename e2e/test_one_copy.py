"""One resident copy of KVNRES, and help on every program.

"/?" shows each program's usage text (the very text of the sources, with
CR LF line ends) and exits 0 without doing anything else: KVNRES leaves the
vectors and the memory chain as they were, KVNCFG reads no file.

A second KVNRES finds the first through INT 2Fh and loads its file into
that copy (one copy in the memory chain, the new macros play); KVNRES /U
puts the six vectors back and leaves the memory chain as it was before the
first KVNRES; a KVNRES installed again after KVNCFG shows the new colours;
inside KVNRUN's child KVNRES /U refuses, since the vectors are KVNRUN's.

The checks run on either platform: DOSBox here, the FreeDOS kernel under
QEMU in test_freedos_one_copy.
"""
import ast
import os
import re
import time

import engine_support as support
import harness

SIX_VECTORS = ("09", "13", "16", "1C", "28", "2F")

HELP_TEXTS = {
    "KVNRES": ("resident/launcher_help.cpp", "residentHelp"),
    "KVNRUN": ("resident/launcher_help.cpp", "runnerHelp"),
    "KVN2TXT": ("convert/converter_help.cpp", "kvn2txtHelp"),
    "TXT2KVN": ("convert/converter_help.cpp", "txt2kvnHelp"),
    "KVNCFG": ("config/configurator_help.cpp", "configuratorHelp"),
}


def play_macros(dos, *keys):
    """Starts the session, and once KEYLOG reads (KEYS.RDY) presses each
    macro key, then the stop key; back when the session has ended."""
    support.start_and_wait_ready(dos, "KEYS.RDY")
    for key in keys:
        dos.press(key)
        time.sleep(0.5)  # fed keys go into the buffer at the ticks after the press
    dos.press(support.STOP_KEY)
    dos.wait_until_finished()


def logged_words(dos):
    """The key words KEYLOG wrote to KEYS.LOG."""
    return support.words_of(support.read_log(dos.read_file("KEYS.LOG")))


def help_text(program):
    """The usage text as the source spells it: the C string literals of the
    array's initialiser, joined (they hold only \\n and \\" escapes)."""
    path, name = HELP_TEXTS[program]
    with open(os.path.join(harness.source_dir(), path), encoding="latin-1") as f:
        source = f.read()
    start = source.index("const char %s[] =" % name)
    initialiser = source[start:source.index(";\n", start)]
    return "".join(ast.literal_eval(piece) for piece in re.findall(r'"(?:[^"\\]|\\.)*"', initialiser))


def memory_chain(text):
    """SURVEY MEMORY's lines without the names: a free block's name field
    holds whatever the last program there left."""
    return [line.split(" name ")[0] for line in text.decode("latin-1").split("\r\n") if line]


def memory_in_use(text):
    """The blocks in use, and the free paragraphs in all: what MEM tells. A
    kernel may leave two free neighbours apart until its next allocation."""
    used, free = [], 0
    for line in memory_chain(text):
        segment, _, owner, _, paragraphs = line.split()
        if owner == "0000":
            free += int(paragraphs)
        else:
            used.append(line)
    return used, free


def vectors(text):
    """SURVEY VECTORS's lines as {"09": "SSSS:OOOO", ...}."""
    return dict(line.split() for line in text.decode("latin-1").split("\r\n") if line)


def first_line(data):
    return data.decode("latin-1").split("\r\n")[0]


class OneCopyChecks:
    """The tests on any platform: mixed into a test case that gives
    session() (DOSBox below; FreeDOS in test_freedos_one_copy)."""

    def test_every_program_shows_its_usage_and_does_nothing_else(self):
        dos = self.session()
        dos.copy_programs("KVNRES", "KVNRUN", "KVN2TXT", "TXT2KVN", "KVNCFG", "SURVEY")
        dos.write_file("KVNRUN.KVN", b"not a macro file")
        dos.batch("SURVEY VECTORS VBEFORE.TXT", "SURVEY MEMORY MBEFORE.TXT")
        for program in HELP_TEXTS:
            dos.run_program(program + " /?", output=program + ".HLP", status=program + ".RC")
        # kvncfg would report KVN(RES) not found and wait for a key; KVNRUN
        # would load the file named as its argument: neither happens.
        dos.run_program("KVNRUN -? KVNRUN", output="RUN2.HLP", status="RUN2.RC")
        dos.batch("SURVEY VECTORS VAFTER.TXT", "SURVEY MEMORY MAFTER.TXT")
        dos.run()
        for program in HELP_TEXTS:
            with self.subTest(program):
                expected = help_text(program).replace("\n", "\r\n").encode("latin-1")
                self.assertEqual(dos.read_file(program + ".HLP"), expected)
                self.assertEqual(dos.exit_status(program + ".RC"), 0)
        self.assertEqual(dos.read_file("RUN2.HLP"), help_text("KVNRUN").replace("\n", "\r\n").encode("latin-1"))
        self.assertEqual(dos.read_file("VBEFORE.TXT"), dos.read_file("VAFTER.TXT"))
        self.assertEqual(memory_in_use(dos.read_file("MBEFORE.TXT")), memory_in_use(dos.read_file("MAFTER.TXT")))


    def test_second_kvnres_loads_into_the_first_and_removal_gives_the_memory_back(self):
        dos = self.session()
        dos.copy_programs("KVNRES", "KEYLOG", "SURVEY")
        dos.write_file("A.KVN", support.compile_listing("Macro:<F5>\nabc\nEndmacro\n"))
        dos.write_file("B.KVN", support.compile_listing("Macro:<F5>\nxyz\nEndmacro\nMacro:<F6>\nqq\nEndmacro\n"))
        dos.batch("SURVEY MEMORY M0.TXT", "SURVEY VECTORS V0.TXT")
        dos.run_program("KVNRES A", output="A.OUT", status="A.RC")
        dos.batch("SURVEY MEMORY M1.TXT", "SURVEY VECTORS V1.TXT")
        dos.run_program("KVNRES B", output="B.OUT", status="B.RC")
        dos.run_program("KVNRES", output="AGAIN.OUT", status="AGAIN.RC")
        dos.batch("SURVEY MEMORY M2.TXT", "SURVEY VECTORS V2.TXT")
        dos.batch("KEYLOG BLOCK %04X KEYS.LOG" % support.STOP_WORD)
        dos.run_program("KVNRES /U", output="U.OUT", status="U.RC")
        dos.batch("SURVEY MEMORY M3.TXT", "SURVEY VECTORS V3.TXT")
        dos.run_program("KVNRES /U", output="U2.OUT", status="U2.RC")
        play_macros(dos, "F5", "F6")

        self.assertEqual(dos.read_file("A.OUT"), b"")
        self.assertEqual(dos.read_file("B.OUT"), b"[B.kvn] loaded into the resident KVNRES.\r\n")
        self.assertEqual(dos.exit_status("B.RC"), 0)
        self.assertEqual(dos.read_file("AGAIN.OUT"), b"KVNRES is already resident.\r\n\x07")
        self.assertEqual(dos.exit_status("AGAIN.RC"), 1)
        # One copy: the chain and the vectors as the first KVNRES left them.
        m0, m1, m2, m3 = (memory_in_use(dos.read_file("M%d.TXT" % n)) for n in range(4))
        self.assertNotEqual(m1, m0)
        self.assertEqual(m2, m1)
        v0, v1, v2, v3 = (vectors(dos.read_file("V%d.TXT" % n)) for n in range(4))
        self.assertEqual(v2, v1)
        for number in SIX_VECTORS:
            self.assertNotEqual(v1[number], v0[number], number)
        self.assertEqual(len({v1[n].split(":")[0] for n in SIX_VECTORS}), 1, "all six lie in KVNRES")
        # B's macros play.
        self.assertEqual(logged_words(dos), support.key_words("xyzqq"))
        # Removed: the vectors and the memory as before the first KVNRES.
        self.assertEqual(dos.read_file("U.OUT"), b"KVNRES removed from memory.\r\n")
        self.assertEqual(dos.exit_status("U.RC"), 0)
        self.assertEqual(v3, v0)
        self.assertEqual(m3, m0)
        self.assertEqual(dos.read_file("U2.OUT"), b"KVNRES is not resident.\r\n\x07")
        self.assertEqual(dos.exit_status("U2.RC"), 1)

    def test_refusals_of_a_load_leave_the_resident_macros(self):
        dos = self.session()
        dos.copy_programs("KVNRES", "KEYLOG")
        dos.write_file("A.KVN", support.compile_listing("Macro:<F5>\nabc\nEndmacro\n"))
        dos.write_file("BIG.KVN", support.compile_listing("Macro:<F6>\n" + "ab" * 400 + "\nEndmacro\n"))
        dos.write_file("BAD.KVN", b"KVN1.1" + bytes(50))
        dos.run_program("KVNRES A", status="A.RC")
        for name, command in (("BIG", "KVNRES BIG"), ("BAD", "KVNRES BAD"), ("NONE", "KVNRES NOSUCH")):
            dos.run_program(command, output=name + ".OUT", status=name + ".RC")
        dos.batch("KEYLOG BLOCK %04X KEYS.LOG" % support.STOP_WORD)
        play_macros(dos, "F5")
        self.assertEqual(dos.read_file("BIG.OUT"),
                         b"[BIG.kvn] too big for the resident MACRO memory of 544 bytes.\r\n"
                         b"To load it, remove KVNRES with KVNRES /U, then start KVNRES with the file.\r\n\x07")
        self.assertEqual(dos.read_file("BAD.OUT"), b"[BAD.kvn] not a MACRO file.\r\n\x07")
        self.assertEqual(dos.read_file("NONE.OUT"), b"File [NOSUCH.kvn] not found.\r\n\x07")
        for name in ("BIG", "BAD", "NONE"):
            self.assertEqual(dos.exit_status(name + ".RC"), 1, name)
        self.assertEqual(logged_words(dos), support.key_words("abc"))

    def test_inside_kvnrun_the_removal_refuses_and_both_engines_work(self):
        dos = self.session()
        dos.copy_programs("KVNRES", "KVNRUN", "KEYLOG", "SURVEY")
        dos.write_file("A.KVN", support.compile_listing("Macro:<F5>\nabc\nEndmacro\nMacro:<F6>\nqq\nEndmacro\n"))
        dos.write_file("B.KVN", support.compile_listing("Macro:<F7>\nxyz\nEndmacro\n"))
        dos.batch("SURVEY MEMORY M0.TXT")
        dos.run_program("KVNRES A", status="A.RC")
        dos.run_program("KVNRUN B KVNRES /U", output="INSIDE.OUT", status="INSIDE.RC")
        dos.batch("KVNRUN B KEYLOG BLOCK %04X KEYS.LOG" % support.STOP_WORD)
        dos.run_program("KVNRES /U", output="U.OUT", status="U.RC")
        dos.batch("SURVEY MEMORY M1.TXT")
        play_macros(dos, "F7", "F6")
        self.assertEqual(dos.read_file("INSIDE.OUT"),
                         b"INT 09h was hooked by another program after KVNRES: nothing changed.\r\n\x07")
        self.assertEqual(dos.exit_status("INSIDE.RC"), 0, "KVNRUN's own exit code after its program ran")
        # Both engines work: F7 is KVNRUN's macro, F6 the resident KVNRES's.
        self.assertEqual(logged_words(dos), support.key_words("xyzqq"))
        self.assertEqual(dos.read_file("U.OUT"), b"KVNRES removed from memory.\r\n")
        self.assertEqual(memory_in_use(dos.read_file("M1.TXT")), memory_in_use(dos.read_file("M0.TXT")))

    def test_a_kvnres_cut_out_by_kvnrun_does_not_stand_in_the_way_of_a_new_one(self):
        dos = self.session()
        dos.copy_programs("KVNRES", "KVNRUN", "KEYLOG")
        dos.write_file("A.KVN", support.compile_listing("Macro:<F5>\nabc\nEndmacro\n"))
        dos.write_file("B.KVN", support.compile_listing("Macro:<F6>\nqq\nEndmacro\n"))
        # Installed inside KVNRUN's program: KVNRUN puts its five vectors
        # back at its end, and only INT 2Fh still leads to that copy.
        dos.run_program("KVNRUN A KVNRES B", status="INSIDE.RC")
        dos.run_program("KVNRES B", output="NEW.OUT", status="NEW.RC")
        dos.batch("KEYLOG BLOCK %04X KEYS.LOG" % support.STOP_WORD)
        dos.run_program("KVNRES /U", output="U.OUT", status="U.RC")
        play_macros(dos, "F6")
        self.assertEqual(dos.read_file("NEW.OUT"), b"", "installed, not loaded into the copy left behind")
        self.assertEqual(dos.exit_status("NEW.RC"), 0)
        self.assertEqual(logged_words(dos), support.key_words("qq"))
        self.assertEqual(dos.read_file("U.OUT"), b"KVNRES removed from memory.\r\n")

    def test_a_kvnres_installed_again_after_kvncfg_shows_the_new_colour(self):
        dos = self.session()
        dos.copy_programs("KVNRES", "KVNCFG", "KEYLOG", "ROWCOPY")
        dos.copy_in(harness.dos_program("CLSLOG"))
        dos.batch("ROWCOPY")
        dos.run_program("KVNRES", status="FIRST.RC")
        dos.batch("SET COMSPEC=C:\\CLSLOG.EXE")
        dos.run_program("KVNCFG KVNRES", status="CFG.RC")
        dos.batch("SET COMSPEC=")
        dos.run_program("KVNRES", output="STILL.OUT")
        dos.run_program("KVNRES /U", output="U.OUT", status="U.RC")
        dos.run_program("KVNRES", output="AGAIN.OUT", status="AGAIN.RC")
        dos.batch("KEYLOG BLOCK %04X MENU.LOG" % support.STOP_WORD, "ROWCOPY DUMP ROWS.BIN")
        dos.start()
        dos.wait_for_file("CLS1.LOG")
        time.sleep(0.5)
        dos.press("Return")          # video: Fast, as found
        dos.press("Down", "Return")  # NORMAL foreground: Blue instead of Black
        dos.press("Return", "Return", "Return", "Return", "Return")  # the rest as found
        dos.wait_for_file("MENU.RDY")
        time.sleep(0.3)
        dos.press("ctrl+alt+m")
        time.sleep(0.6)
        dos.press("Escape")
        time.sleep(0.4)
        dos.press(support.STOP_KEY)
        dos.wait_until_finished()

        self.assertEqual(dos.exit_status("CFG.RC"), 0)
        self.assertEqual(first_line(dos.read_file("STILL.OUT")), "KVNRES is already resident.")
        self.assertEqual(dos.read_file("U.OUT"), b"KVNRES removed from memory.\r\n")
        self.assertEqual(dos.read_file("AGAIN.OUT"), b"")
        self.assertEqual(dos.exit_status("AGAIN.RC"), 0)
        # The menu drawn by the new copy: "Pause" and the rest in Blue on
        # Light Gray (71h) where the shipped NORMAL is Black (70h).
        data = dos.read_file("ROWS.BIN")
        rows = [data[i:i + 160] for i in range(0, len(data), 160)]
        menus = [row for row in rows if row[0::2].startswith(b"   Pause   Record")]
        self.assertTrue(menus, "the menu was drawn")
        self.assertEqual({row[1] for row in menus}, {0x71})


class OneCopyTests(OneCopyChecks, harness.DosBoxTestCase):
    pass
