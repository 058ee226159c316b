"""TXT2KVN and KVN2TXT inside DOSBox against the host build of the same
programs: byte-identical files, the same messages (with CR LF line ends on
DOS), and the exit codes the README documents (0 success, 1 any error).

Each test runs its commands once in DOSBox and once on the host, in the same
order on the same files, then compares every file left behind.
"""
import os
import random
import shutil
import struct
import subprocess
import tempfile
import unittest

import corpus
import harness

# Files the harness itself puts on the drive or that tell results apart.
HARNESS_FILES = {harness.BATCH_NAME, harness.END_MARK, "TXT2KVN.EXE", "KVN2TXT.EXE"}
RANDOM_LISTINGS = 6


def macro_file(records):
    """A macro file from (scanCode, character, shiftMask, words) records."""
    store = b""
    for scan_code, character, shift_mask, words in records:
        store += struct.pack("<BBBH", scan_code, character, shift_mask, len(words))
        store += struct.pack("<%dH" % len(words), *words)
    store += bytes(5)
    paragraphs = len(store) // 16 + 1
    return b"KVN1.0" + struct.pack("<3H", paragraphs, 0, 0) + bytes(28) + store + bytes(paragraphs * 16 - len(store))


def random_macro_file(seed):
    """Macros of random words: every kind, runs, repeats and match screens
    with texts that a listing must escape or cannot show."""
    rng = random.Random(seed)
    awkward = [0x333C, 0x343E, 0x326D, 0x1265, 0x3920, 0x0009, 0x000A, 0x000D, 0x001A, 0x00FF, 0x0000, 0xA800]
    records = []
    for _ in range(1 + rng.randrange(4)):
        words = []
        while len(words) < rng.randrange(300):
            choice = rng.randrange(8)
            if choice == 0:
                words.append(rng.randrange(0x10000))
            elif choice == 1:
                words.append(((0xF9 + rng.randrange(7)) << 8) | rng.randrange(256))
            elif choice == 2:
                words += [rng.choice(awkward)] * (1 + rng.randrange(5))
            elif choice == 3:
                length = rng.randrange(10)
                words += [0xFA00 | length, (rng.randrange(82) << 8) | rng.randrange(102)]
                words += [rng.choice(b"ab>c<\n\x1a ") | (rng.choice(b"ab>c<\n\x1a ") << 8)
                          for _ in range((length + 1) // 2)]
            else:
                words.append(rng.choice(awkward))
        key = rng.randrange(1, 0x10000)
        records.append((key >> 8, key & 0xFF, rng.randrange(256), words))
    return macro_file(records)


# Failure cases: the files they need, the command, the exit code and the
# message the README promises, word for word (first line of the output).
FAILURE_FILES = {
    "GOOD.TXT": b"Macro:<F1>\nabc<Enter>\nEndmacro\n",
    "BADKEY.TXT": b"comment\nMacro:<F2>\nab<Bogus>c\nEndmacro\n",
    "NOKEY.TXT": b"Macro:<Alt>\nabc\nEndmacro\n",
    "TOOBIG.TXT": corpus.store_of_size(corpus.LARGEST_STORE + 2),
    "NOTKVN.KVN": b"KVN1.1" + bytes(50),
    "BADEVT.KVN": macro_file([(0x3B, 0, 0, [0x1E61, 0xF161, 0x1E61])]),
    "BADTRIG.KVN": macro_file([(0xF1, 0x00, 8, [0x1E61])]),
    "SHORT.KVN": macro_file([(0x3B, 0, 0, [0x1E61, 0x1E62])])[:48],
}
FAILURE_CASES = [
    ("TUSAGE", "TXT2KVN", 1, "Usage:  txt2kvn <textfile>[.txt] <macrofile>[.kvn]"),
    ("KUSAGE", "KVN2TXT -F -L10", 1, "Usage:  kvn2txt <macrofile>[.kvn] <textfile>[.txt]"),
    # Small letters: on Linux an added extension follows the name's case.
    ("TMISS", "TXT2KVN nosuch", 1, "Text file [nosuch.txt] not found."),
    ("KMISS", "KVN2TXT nosuch", 1, "Macro file [nosuch.kvn] not found."),
    ("TBADKEY", "TXT2KVN BADKEY.TXT BADKEY.KVN", 1, "Key definition incorrect on line 3."),
    ("TNOKEY", "TXT2KVN NOKEY.TXT NOKEY.KVN", 1, "No key definition for Macro on line 1."),
    ("TBIG", "TXT2KVN TOOBIG.TXT TOOBIG.KVN", 1, ""),
    ("KMAGIC", "KVN2TXT NOTKVN.KVN NOTKVN.LST", 1, "File [NOTKVN.KVN] is not a MACRO file."),
    ("KBADEVT", "KVN2TXT BADEVT.KVN BADEVT.LST", 1, "ERROR: Key=[61] Scan=[f1] not found."),
    ("KBADTRIG", "KVN2TXT BADTRIG.KVN BADTRIG.LST", 1, "ERROR: Key=[ 0] Scan=[f1] not found."),
    ("KSHORT", "KVN2TXT SHORT.KVN SHORT.LST", 1, "File [SHORT.KVN] ends before its end record."),
    ("KGOOD", "KVN2TXT -l0 BADEVT.KVN BADEVT.LS0", 1, None),
]
# Cases whose outcome depends on DOS file names (names without regard to
# case, one file under two names, a folder that does not exist), so the
# host build cannot be the reference.
DOS_ONLY_CASES = [
    ("TSELF", "TXT2KVN GOOD.TXT good.txt", 1, "Macro file [good.txt] is the text file itself."),
    ("KSELF", "KVN2TXT SELF.KVN .\\SELF.KVN", 1, "Text file [.\\SELF.KVN] is the macro file itself."),
    ("TNODIR", "TXT2KVN GOOD.TXT NODIR\\GOOD.KVN", 1, "Macro file [NODIR\\GOOD.KVN] could not be created."),
    ("TNAMES", "TXT2KVN good", 0, "\nThe macro file will require 18 bytes of memory."),
    ("KNAMES", "KVN2TXT good.kvn listing", 0, ""),
    # "/" starts an option on DOS (on Linux a path), and a letter it does
    # not know is passed over.
    ("KSLASH", "KVN2TXT /F /L20 /Q SELF.KVN SLASH.LST", 0, ""),
    ("TSLASH", "TXT2KVN /C /Q GOOD.TXT", 0, "\nThe macro file will require 18 bytes of memory."),
]


class ConverterChecks:
    """The converter tests on any platform: mixed into a test case that
    gives session() (DOSBox below; FreeDOS in test_freedos_converters)."""

    random_listings = RANDOM_LISTINGS

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.dos_programs = [harness.dos_program("TXT2KVN"), harness.dos_program("KVN2TXT")]
        cls.host_programs = {"TXT2KVN": harness.host_program("txt2kvn"), "KVN2TXT": harness.host_program("kvn2txt")}

    # --- running one set of commands in both places ----------------------

    def run_in_dos(self, files, commands, **options):
        """Runs (tag, command) pairs in one DOS session; returns the
        session (its drive holds tag.MSG and tag.RC for each command)."""
        dos = self.session(**options)
        for program in self.dos_programs:
            dos.copy_in(program)
        for name, data in files.items():
            dos.write_file(name, data)
        for tag, command in commands:
            dos.run_program(command, output=tag + ".MSG", status=tag + ".RC")
        dos.run()
        return dos

    def run_on_host(self, files, commands):
        """The same commands with the host programs, in a scratch folder:
        {tag: (output with CR LF line ends, exit status 0 or 1)} and the files."""
        folder = tempfile.mkdtemp(prefix="kvn-host-")
        self.addCleanup(shutil.rmtree, folder, True)
        for name, data in files.items():
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data)
        results = {}
        for tag, command in commands:
            program, *arguments = command.split()
            # On Linux problems go to standard error; DOS has them on its
            # one standard output, in the same order.
            done = subprocess.run([self.host_programs[program]] + arguments, cwd=folder,
                                  stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=60)
            results[tag] = (done.stdout.replace(b"\n", b"\r\n"), min(done.returncode, 1))
        return results, self.folder_files(folder)

    @staticmethod
    def folder_files(folder):
        found = {}
        for name in os.listdir(folder):
            with open(os.path.join(folder, name), "rb") as f:
                found[name.upper()] = f.read()
        return found

    def assert_same_as_host(self, files, commands, **options):
        dos = self.run_in_dos(files, commands, **options)
        host_results, host_files = self.run_on_host(files, commands)
        tags = {tag for tag, _ in commands}
        for tag, command in commands:
            with self.subTest(command):
                output, status = host_results[tag]
                self.assertEqual(dos.read_file(tag + ".MSG"), output)
                self.assertEqual(dos.exit_status(tag + ".RC"), status)
        dos_files = self.folder_files(dos.drive)
        for name in list(dos_files):
            if name in HARNESS_FILES or os.path.splitext(name)[0] in tags:
                del dos_files[name]
        self.assertEqual(sorted(dos_files), sorted(host_files))
        for name, data in host_files.items():
            with self.subTest(file=name):
                self.assertTrue(dos_files[name] == data, "%s differs from the host's (%d bytes, host %d)"
                                % (name, len(dos_files[name]), len(data)))
        return dos, host_results

    # --- the tests ---------------------------------------------------------

    def test_round_trip_corpus_matches_host(self):
        listings = [data for _, data in corpus.project_listings(harness.source_dir())]
        listings += [corpus.random_listing(seed) for seed in range(self.random_listings)]
        # As a DOS editor saves it: CR LF line ends and a Ctrl-Z at the end.
        listings.append(corpus.random_listing(self.random_listings).replace(b"\n", b"\r\n") + b"\x1a")
        files, commands = {}, []
        for number, data in enumerate(listings):
            stem = "L%02d" % number
            files[stem + ".TXT"] = data
            commands += [
                (stem + "C", "TXT2KVN %s.TXT %s.KVN" % (stem, stem)),
                (stem + "L", "KVN2TXT %s.KVN %s.LST" % (stem, stem)),
                (stem + "F", "KVN2TXT -F %s.KVN %s.LSF" % (stem, stem)),
                (stem + "N", "KVN2TXT %s.KVN -L30 %s.L30" % (stem, stem)),
                (stem + "R", "TXT2KVN %s.LST %s.KV2" % (stem, stem)),
            ]
        self.assertGreater(len(listings), self.random_listings, "no listings found in samples/ or tests/corpus/")
        dos, results = self.assert_same_as_host(files, commands)
        for tag, command in commands:
            with self.subTest(command):
                self.assertEqual(dos.exit_status(tag + ".RC"), 0)
                if command.startswith("TXT2KVN"):
                    self.assertRegex(dos.read_file(tag + ".MSG"),
                                     rb"^\r\nThe macro file will require \d+ bytes of memory\.\r\n"
                                     rb"(Warning on line \d+: [^\r\n]*\.\r\n)*$")
                else:
                    self.assertEqual(dos.read_file(tag + ".MSG"), b"")
        for name in dos.files():
            if name.endswith((".LST", ".LSF", ".L30")):
                self.assertNotIn(b"\r", dos.read_file(name), "%s has a CR: listings keep bare line feeds" % name)

    def test_lossless_listing_of_every_word_compiles_back(self):
        """KVN2TXT -R lists macro files of random words of every kind so that
        TXT2KVN gives back the same bytes, on DOS as on the host."""
        files, commands = {}, []
        for number in range(self.random_listings):
            stem = "W%02d" % number
            files[stem + ".KVN"] = random_macro_file(number)
            commands += [
                (stem + "L", "KVN2TXT -R %s.KVN %s.LSR" % (stem, stem)),
                (stem + "F", "KVN2TXT %s.KVN -r -F %s.LRF" % (stem, stem)),
                (stem + "C", "TXT2KVN %s.LSR %s.KV2" % (stem, stem)),
                (stem + "D", "TXT2KVN %s.LRF %s.KV3" % (stem, stem)),
            ]
        dos, _ = self.assert_same_as_host(files, commands)
        for number in range(self.random_listings):
            stem = "W%02d" % number
            for copy in ("KV2", "KV3"):
                self.assertTrue(dos.read_file("%s.%s" % (stem, copy)) == files[stem + ".KVN"],
                                "%s.%s differs from %s.KVN" % (stem, copy, stem))

    def test_failures_match_host_and_documented_messages(self):
        commands = [(tag, command) for tag, command, _, _ in FAILURE_CASES]
        dos, _ = self.assert_same_as_host(FAILURE_FILES, commands)
        for tag, command, status, first_line in FAILURE_CASES:
            with self.subTest(command):
                self.assertEqual(dos.exit_status(tag + ".RC"), status)
                if first_line is not None:
                    self.assertEqual(dos.read_file(tag + ".MSG").split(b"\r\n")[0], first_line.encode())

    def test_dos_file_names(self):
        files = {"GOOD.TXT": FAILURE_FILES["GOOD.TXT"], "SELF.KVN": macro_file([(0x3B, 0, 0, [0x1E61])])}
        dos = self.run_in_dos(files, [(tag, command) for tag, command, _, _ in DOS_ONLY_CASES])
        for tag, command, status, message in DOS_ONLY_CASES:
            with self.subTest(command):
                expected = (message + "\n").replace("\n", "\r\n").encode() if message else b""
                self.assertEqual(dos.read_file(tag + ".MSG"), expected)
                self.assertEqual(dos.exit_status(tag + ".RC"), status)
        self.assertEqual(dos.read_file("GOOD.TXT"), files["GOOD.TXT"], "the text file was overwritten")
        self.assertEqual(dos.read_file("SELF.KVN"), files["SELF.KVN"], "the macro file was overwritten")
        # The derived names (GOOD.KVN, LISTING.TXT) hold what the host
        # writes under explicit names.
        _, host_files = self.run_on_host(files, [("H1", "TXT2KVN GOOD.TXT GOOD.KVN"),
                                                 ("H2", "KVN2TXT GOOD.KVN LISTING.TXT"),
                                                 ("H3", "KVN2TXT -F -L20 SELF.KVN SLASH.LST")])
        self.assertEqual(dos.read_file("GOOD.KVN"), host_files["GOOD.KVN"])
        self.assertEqual(dos.read_file("LISTING.TXT"), host_files["LISTING.TXT"])
        self.assertEqual(dos.read_file("SLASH.LST"), host_files["SLASH.LST"])

    def test_names_with_folders(self):
        """Run from C:\\SUB: the input as typed, then with its extension
        when its last part has none; a derived output with its extension
        whatever "." the folders hold."""
        listing = FAILURE_FILES["GOOD.TXT"]
        files = {"FIRST.TXT": listing, "SUB\\HERE.TXT": listing, "DIR.V2\\WORK.TXT": listing}
        cases = [
            ("P1", "TXT2KVN ..\\FIRST.TXT", 0, "FIRST.KVN"),
            ("P2", "TXT2KVN ..\\FIRST ..\\AGAIN", 0, "AGAIN.KVN"),
            ("P3", "TXT2KVN .\\HERE", 0, "SUB\\HERE.KVN"),
            ("P4", "TXT2KVN ..\\DIR.V2\\WORK", 0, "DIR.V2\\WORK.KVN"),
            ("P5", "KVN2TXT ..\\FIRST ..\\LISTED", 0, "LISTED.TXT"),
            ("P6", "KVN2TXT .\\HERE .\\HERE.LST", 0, "SUB\\HERE.LST"),
            ("P7", "TXT2KVN ..\\NOSUCH", 1, None),
        ]
        dos = self.session()
        for program in self.dos_programs:
            dos.copy_in(program)
        for name, data in files.items():
            dos.write_file(name, data)
        dos.batch("CD SUB")
        for tag, command, _, _ in cases:
            dos.run_program("..\\" + command, output="..\\%s.MSG" % tag, status="..\\%s.RC" % tag)
        dos.batch("CD ..")
        dos.run()
        _, host_files = self.run_on_host({"GOOD.TXT": listing}, [("H1", "TXT2KVN GOOD.TXT GOOD.KVN"),
                                                                  ("H2", "KVN2TXT GOOD.KVN GOOD.LST")])
        for tag, command, status, written in cases:
            with self.subTest(command):
                self.assertEqual(dos.exit_status(tag + ".RC"), status)
                if written:
                    expected = host_files["GOOD.LST" if command.startswith("KVN2TXT") else "GOOD.KVN"]
                    self.assertTrue(dos.read_file(written) == expected, "%s differs from the host's" % written)
        self.assertEqual(dos.read_file("P7.MSG"), b"Text file [..\\NOSUCH] not found.\r\n")

    def test_backups_warnings_and_check_match_host(self):
        """Each converter keeps the file it replaces under its own backup
        name and says so; -C writes nothing; warnings and <Key:hhhh> read
        the same on DOS."""
        files = {
            "MINE.TXT": b"Hand-written.\r\nMacro:<Shift F1>\r\ndir<Enter>\r\nEndmacro\r\n",
            "WARN.TXT": b"Macro:<Ctrl><F1>\nx<Delay:300><Key:FB00>\nEndmacro\nMacro:<F2>\nEndmacro\nMacro:<F2>\n",
        }
        files["CHK.TXT"] = files["WARN.TXT"]
        commands = [
            # Full names: the host's names are case-sensitive.
            ("C1", "TXT2KVN MINE.TXT MINE.KVN"),  # new: no backup
            ("C2", "TXT2KVN MINE.TXT MINE.KVN"),  # MINE.KVN kept as MINE.KBK
            ("L1", "KVN2TXT MINE.KVN MINE.TXT"),  # the hand-written MINE.TXT kept as MINE.TBK
            ("C3", "TXT2KVN MINE.TBK MINE.KVN"),
            ("K1", "TXT2KVN -C CHK.TXT"),         # check only: no CHK.KVN
            ("K2", "TXT2KVN WARN.TXT WARN.KVN -E"),
            ("R1", "TXT2KVN MINE.KBK MINE.KVN"),  # would lose its own input: refused
        ]
        dos, results = self.assert_same_as_host(files, commands)
        self.assertTrue(dos.read_file("C2.MSG").endswith(b" bytes of memory.\r\n"
                                                         b"Old macro file [MINE.KVN] kept as [MINE.KBK].\r\n"))
        self.assertEqual(dos.read_file("L1.MSG"), b"Old text file [MINE.TXT] kept as [MINE.TBK].\r\n")
        self.assertEqual(dos.read_file("MINE.TBK"), files["MINE.TXT"])
        self.assertFalse(dos.has_file("CHK.KVN"), "-C wrote a macro file")
        self.assertIn(b"Warning on line 1: the macro key <F1> cannot be typed with Ctrl held; use <Ctrl F1>.\r\n",
                      dos.read_file("K1.MSG"))
        self.assertIn(b"WARN.TXT:6:7: warning: the macro on line 4 has the same key and shift keys, so this one "
                      b"never plays\r\n", dos.read_file("K2.MSG"))
        self.assertEqual(dos.exit_status("R1.RC"), 1)
        for tag in ("C1", "C2", "L1", "C3", "K1", "K2"):
            self.assertEqual(dos.exit_status(tag + ".RC"), 0, tag)

    def test_largest_store_both_directions(self):
        """65,519 store bytes, the most the engine loads; prints how long
        each direction takes in DOSBox at the harness's fixed cycles."""
        files = {"BIG.TXT": corpus.largest_store()}
        commands = [("BIGC", "TXT2KVN BIG.TXT BIG.KVN"), ("BIGL", "KVN2TXT BIG.KVN BIG.LST")]
        marks = []
        dos = self.session()
        for program in self.dos_programs:
            dos.copy_in(program)
        dos.write_file("BIG.TXT", files["BIG.TXT"])
        for number, (tag, command) in enumerate(commands):
            dos.batch("ECHO mark> T%d.MRK" % number)
            dos.run_program(command, output=tag + ".MSG", status=tag + ".RC")
        dos.batch("ECHO mark> T%d.MRK" % len(commands))
        dos.run(timeout=300)
        for number in range(len(commands) + 1):
            marks.append(os.stat(os.path.join(dos.drive, "T%d.MRK" % number)).st_mtime)
        self.assertEqual(dos.read_file("BIGC.MSG"), b"\r\nThe macro file will require 65519 bytes of memory.\r\n"
                         b"Warning: the engine keeps only 15 bytes for recording beside these macros, not 512.\r\n")
        host_results, host_files = self.run_on_host(files, commands)
        self.assertTrue(dos.read_file("BIG.KVN") == host_files["BIG.KVN"], "BIG.KVN differs from the host's")
        self.assertTrue(dos.read_file("BIG.LST") == host_files["BIG.LST"], "BIG.LST differs from the host's")
        self.assertEqual(len(host_files["BIG.KVN"]), 40 + (corpus.LARGEST_STORE // 16 + 1) * 16)
        for tag, _ in commands:
            self.assertEqual(dos.exit_status(tag + ".RC"), 0)
        if hasattr(dos, "cycles"):
            print("\n[timing] cycles=fixed %d: TXT2KVN %.2f s, KVN2TXT %.2f s for the 65,519-byte store; "
                  "whole DOSBox session %.2f s" % (dos.cycles, marks[1] - marks[0], marks[2] - marks[1], dos.elapsed))
        else:
            # FAT keeps file times in 2-second steps: only the whole session tells.
            print("\n[timing] %s session with the 65,519-byte store both ways: %.2f s"
                  % (type(dos).__name__, dos.elapsed))


class ConverterTests(ConverterChecks, harness.DosBoxTestCase):
    pass


if __name__ == "__main__":
    unittest.main()
