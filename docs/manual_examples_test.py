#!/usr/bin/env python3
"""Every macro example of the manual compiles with txt2kvn, lists back with
kvn2txt (plain and -R), and the listing compiles to the same bytes; every
event keyword of the key-name table has an example; every option of every
program's usage text is in that program's section; the DOS manual is ASCII
in CR LF lines; the manual, its source and the manual pages fit 80 columns.

    manual_examples_test.py MANUAL.md KEY_NAMES TXT2KVN KVN2TXT KEYVANE.TXT
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import render_manual  # noqa: E402

MANUAL, KEY_NAMES, TXT2KVN, KVN2TXT, TEXT = sys.argv[1:6]
SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SCREEN_COLUMNS = 80
# The files that hold the programs' usage texts ("/?").
HELP_SOURCES = ("resident/launcher_help.cpp", "convert/converter_help.cpp", "config/configurator_help.cpp")


def examples():
    with open(MANUAL, encoding="utf-8") as f:
        blocks = render_manual.parse(f.readlines())
    return [code for kind, code in blocks
            if kind in ("code", "itemcode") and any(line.lower().startswith("macro:") for line in code)]


def readme_examples():
    """The README's indented blocks that hold a macro line, as they stand."""
    with open(os.path.join(SOURCE, "README.md"), encoding="utf-8") as f:
        lines = f.read().split("\n")
    blocks, block = [], []
    for line in lines + [""]:
        if line.startswith("    ") and line.strip():
            block.append(line)
            continue
        if any(text.lstrip().lower().startswith("macro:") for text in block):
            blocks.append(block)
        block = []
    return blocks


def run(program, *arguments, folder):
    done = subprocess.run([program] + list(arguments), cwd=folder, stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, timeout=30)
    return done.returncode, done.stdout.decode("latin-1")


class ManualTests(unittest.TestCase):
    def test_every_example_compiles_and_lists_back_to_the_same_macros(self):
        found = examples()
        self.assertGreaterEqual(len(found), 10)
        for number, code in enumerate(found, 1):
            with self.subTest(example=number, first_line=code[0]), tempfile.TemporaryDirectory() as folder:
                with open(os.path.join(folder, "example.txt"), "w", encoding="latin-1") as f:
                    f.write("\n".join(code) + "\n")
                status, output = run(TXT2KVN, "example.txt", "example.kvn", folder=folder)
                self.assertEqual(status, 0, output)
                self.assertIn("The macro file will require", output)
                for options in ([], ["-R"]):
                    status, output = run(KVN2TXT, *options, "example.kvn", "listed.txt", folder=folder)
                    self.assertEqual(status, 0, output)
                    status, output = run(TXT2KVN, "listed.txt", "again.kvn", folder=folder)
                    self.assertEqual(status, 0, output)
                    with open(os.path.join(folder, "example.kvn"), "rb") as a, \
                            open(os.path.join(folder, "again.kvn"), "rb") as b:
                        self.assertEqual(a.read(), b.read(), "listed with %s" % (options or "no option"))

    def test_examples_copied_with_their_indentation_say_they_hold_no_macro(self):
        # A user who copies an example from the manual or the README as it
        # stands, indented, gets comments only: txt2kvn says so.
        blocks = [("    " + line for line in code) for code in examples()] + readme_examples()
        self.assertGreaterEqual(len(blocks), 12)
        for number, code in enumerate(blocks, 1):
            code = list(code)
            with self.subTest(example=number, first_line=code[0]), tempfile.TemporaryDirectory() as folder:
                with open(os.path.join(folder, "copied.txt"), "w", encoding="latin-1") as f:
                    f.write("\n".join(code) + "\n")
                status, output = run(TXT2KVN, "copied.txt", folder=folder)
                self.assertEqual(status, 0, output)
                self.assertIn("The macro file will require 5 bytes of memory.", output)
                for line, text in enumerate(code, 1):
                    if text.lstrip().lower().startswith("macro:"):
                        self.assertIn("Warning on line %d: blanks before \"Macro:\": this line starts no "
                                      "macro." % line, output)
                self.assertIn("Warning: the text holds no macro line, so the macro file holds no macro.", output)
                # Without the indentation the same lines give their macros
                # (an example of another warning still shows it).
                with open(os.path.join(folder, "plain.txt"), "w", encoding="latin-1") as f:
                    f.write("\n".join(line.strip() for line in code) + "\n")
                status, output = run(TXT2KVN, "plain.txt", folder=folder)
                self.assertEqual(status, 0, output)
                self.assertNotIn("no macro", output)

    def test_the_other_spellings_of_key_names_are_those_txt2kvn_reads(self):
        with open(KEY_NAMES, encoding="latin-1") as f:
            rows = [line.rstrip("\n").split("\t") for line in f]
        aliases = sorted((fields[1], fields[2]) for fields in rows if fields[0] == "alias")
        shifts = [fields[1] for fields in rows if fields[0] == "shift"]
        self.assertGreater(len(aliases), 20)
        with open(MANUAL, encoding="utf-8") as f:
            manual = f.read()
        section = re.search(r"\n## TXT2KVN: other spellings of key names\n(.*?)(?=\n## )", manual, re.S).group(1)
        text = " ".join(section.split())
        # "- `<Page Up>`: `<PgUp>`; `<Page Down>`, `<Pg Down>`: `<PgDn>`"
        listed = []
        for item in re.findall(r"^- (.*?)(?=^- |^$|\Z)", section, re.S | re.M):
            for group in " ".join(item.split()).split("; "):
                spellings, name = group.rsplit(": ", 1)
                listed += [(spelling.strip("`"), name.strip("`")) for spelling in spellings.split(", ")]
        self.maxDiff = None
        self.assertEqual(sorted(listed), aliases)
        for shift in shifts:
            self.assertIn("`%s`" % shift, text)
        # Each listed spelling compiles to the key of its name.
        for spelling, name in aliases:
            with self.subTest(spelling=spelling), tempfile.TemporaryDirectory() as folder:
                results = []
                for number, key in enumerate((spelling, name)):
                    with open(os.path.join(folder, "k%d.txt" % number), "w", encoding="latin-1") as f:
                        f.write("Macro:<F1>\nx%sy\nEndmacro\n" % key)
                    status, output = run(TXT2KVN, "k%d.txt" % number, folder=folder)
                    self.assertEqual(status, 0, output)
                    with open(os.path.join(folder, "k%d.kvn" % number), "rb") as f:
                        results.append(f.read())
                self.assertEqual(results[0], results[1])

    def test_every_event_keyword_has_an_example(self):
        sections = render_manual.read_key_names(KEY_NAMES)
        keywords = [name for section in sections if section["title"].startswith("Event keywords")
                    for _, _, name in section["rows"]]
        keywords.append("<No Key>")
        text = "\n".join("\n".join(code) for code in examples()).lower()
        for keyword in keywords:
            with self.subTest(keyword=keyword):
                stem = re.escape(keyword[:-1].lower())
                self.assertRegex(text, stem + "[:>]")

    def test_every_option_of_a_usage_text_is_in_its_programs_section(self):
        with open(MANUAL, encoding="utf-8") as f:
            manual = f.read()
        found = {}
        for name in HELP_SOURCES:
            with open(os.path.join(SOURCE, name), encoding="latin-1") as f:
                text = f.read()
            # Each usage text runs from its "Usage:" line to the next one.
            for part in re.split(r"(?=Usage:  )", text)[1:]:
                program = re.match(r"Usage:  (\w+)", part).group(1).upper()
                found[program] = sorted(set(re.findall(r'"  [-/](\S+?)[n ,]', part)))
        self.assertEqual(sorted(found), ["KVN2TXT", "KVNCFG", "KVNRES", "KVNRUN", "TXT2KVN"])
        for program, options in found.items():
            section = re.search(r"\n## %s:(.*?)(?=\n## )" % program, manual, re.S)
            self.assertIsNotNone(section, "no section for " + program)
            for option in options:
                with self.subTest(program=program, option=option):
                    self.assertRegex(section.group(1), r"`[^`]*/%s" % re.escape(option))

    def test_the_dos_manual_is_ascii_text_in_cr_lf_lines(self):
        with open(TEXT, "rb") as f:
            data = f.read()
        self.assertTrue(data.endswith(b"\r\n"))
        self.assertEqual(data.count(b"\n"), data.count(b"\r\n"))
        self.assertEqual(data.count(b"\r"), data.count(b"\r\n"))
        self.assertTrue(all(32 <= byte < 127 for byte in data.replace(b"\r\n", b"")))
        # Prose keeps a margin on an 80-column screen; examples fit it.
        lines = data.split(b"\r\n")
        prose = [line for line in lines if not line.startswith(b"    ")]
        self.assertLessEqual(max(len(line) for line in prose), 78)

    def test_every_line_fits_an_80_column_screen(self):
        # The manual pages as man shows them, from groff's plain-text output.
        groff = shutil.which("groff")
        self.assertIsNotNone(groff, "groff is not installed (tools/install-packages.sh build installs it)")
        pages = {}
        for name in render_manual.MAN_PAGES:
            done = subprocess.run([groff, "-man", "-Tascii", "-P-c", "-P-b", "-P-u",
                                   os.path.join(os.path.dirname(TEXT), name + ".1")],
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=30)
            self.assertEqual(done.returncode, 0, done.stderr)
            self.assertEqual(done.stderr, b"", "groff warns")
            pages[name + ".1"] = done.stdout.decode("ascii").splitlines()
        with open(MANUAL, encoding="utf-8") as f:
            pages["manual.md"] = f.read().splitlines()
        with open(TEXT, "rb") as f:
            pages["KEYVANE.TXT"] = f.read().decode("ascii").split("\r\n")
        for name, lines in pages.items():
            with self.subTest(name):
                wide = ["%d: %s" % (number, line) for number, line in enumerate(lines, 1)
                        if len(line) > SCREEN_COLUMNS]
                self.assertEqual(wide, [])


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
