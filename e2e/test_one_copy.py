"""One resident copy of KVNRES, and help on every program: "/?" shows each
program's usage text (the very text of the sources, with CR LF line ends)
and exits 0 without doing anything else: KVNRES leaves the vectors and the
memory chain as they were, KVNCFG reads no file and starts no command
interpreter.
"""
import ast
import os
import re

import harness

HELP_TEXTS = {
    "KVNRES": ("resident/launcher_help.cpp", "residentHelp"),
    "KVNRUN": ("resident/launcher_help.cpp", "runnerHelp"),
    "KVN2TXT": ("convert/converter_help.cpp", "kvn2txtHelp"),
    "TXT2KVN": ("convert/converter_help.cpp", "txt2kvnHelp"),
    "KVNCFG": ("config/configurator_help.cpp", "configuratorHelp"),
}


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


class HelpTests(harness.DosBoxTestCase):
    def test_every_program_shows_its_usage_and_does_nothing_else(self):
        dos = self.dosbox()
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
        self.assertEqual(memory_chain(dos.read_file("MBEFORE.TXT")), memory_chain(dos.read_file("MAFTER.TXT")))
