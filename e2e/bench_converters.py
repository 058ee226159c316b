"""Figures of the two converters in DOSBox, printed, never asserted: how
many times one pass over the listing each of them takes, on a slow machine
(fixed 3000 cycles, a 386-class speed).

  C1  the largest store of named keys: 65,519 store bytes of the bracketed
      key names of every key section, as a recording lists them;
  C2  the largest store of letters (one-character tokens).

One session times everything in BIOS ticks: ONEPASS MARK writes the tick
count between the commands, and ONEPASS READ, which reads the listing
through DOS in 16 KiB parts and looks at every byte once, is the pass the
converters are measured against. One pass takes only a few ticks, so each
figure of it is a row of passes between two marks, divided by their number,
and the median of a few such rows is taken. TXT2KVN is set against a pass over the listing it reads,
KVN2TXT against a pass over the listing it writes.

    ctest --test-dir build -R e2e_converter_benchmarks -V
"""
import re
import sys
import unittest

import corpus
import harness

CYCLES = 3000
READER_ROWS = 3
PASSES_IN_A_ROW = 4
TICKS_PER_DAY = 0x1800B0  # the BIOS count starts again at midnight
SESSION_SECONDS = 900


def report(text):
    sys.stderr.write("\n" + text + "\n")


class Timeline:
    """The batch lines of one session with a tick mark after each step."""

    def __init__(self, dos):
        self.dos = dos
        self.marks = 0
        self.steps = []  # (label, mark before, mark after)
        dos.batch("ONEPASS MARK M0.TXT")

    def step(self, label, *commands):
        self.dos.batch(*commands)
        self.marks += 1
        self.dos.batch("ONEPASS MARK M%d.TXT" % self.marks)
        self.steps.append((label, self.marks - 1, self.marks))

    def ticks(self):
        """{label: [ticks of each run]}"""
        read = lambda number: int(re.search(rb"ticks (\d+)", self.dos.read_file("M%d.TXT" % number)).group(1))
        marks = [read(number) for number in range(self.marks + 1)]
        found = {}
        for label, before, after in self.steps:
            found.setdefault(label, []).append((marks[after] - marks[before]) % TICKS_PER_DAY)
        return found


def median(values):
    return sorted(values)[len(values) // 2]


class ConverterFigures(harness.DosBoxTestCase):
    def test_converters_against_one_pass(self):
        stores = [("C1", "NAMED", "named keys", corpus.named_key_store(harness.source_dir())),
                  ("C2", "LETTERS", "letters", corpus.largest_store())]
        dos = self.dosbox(cycles=CYCLES, timeout=SESSION_SECONDS)
        dos.copy_programs("TXT2KVN", "KVN2TXT", "ONEPASS")
        timeline = Timeline(dos)
        for _, stem, _, listing in stores:
            dos.write_file(stem + ".TXT", listing)
            timeline.step(stem + " compile", "TXT2KVN %s.TXT %s.KVN > %s.CMS" % (stem, stem, stem))
            timeline.step(stem + " list", "KVN2TXT %s.KVN %s.LST > %s.LMS" % (stem, stem, stem))
            for row in range(READER_ROWS):
                for source, label, report_name in (("TXT", " read", "RD"), ("LST", " reread", "RL")):
                    timeline.step(stem + label, *["ONEPASS READ %s.%s %s.%s%d" % (stem, source, stem, report_name, run)
                                                  for run in range(PASSES_IN_A_ROW)])
        dos.run(timeout=SESSION_SECONDS)
        ticks = timeline.ticks()
        for tag, stem, what, listing in stores:
            # Figures of a run that went wrong would mean nothing.
            self.assertEqual(dos.read_file(stem + ".CMS"), b"\r\nThe macro file will require %d bytes of memory.\r\n"
                             % corpus.LARGEST_STORE)
            self.assertEqual(dos.read_file(stem + ".LMS"), b"")
            written = dos.read_file(stem + ".LST")
            for name, data in ((stem + ".RD0", listing), (stem + ".RL0", written)):
                self.assertEqual(dos.read_file(name).decode(),
                                 "bytes %d lines %d sum %d\r\n" % (len(data), data.count(b"\n"), sum(data) % 65536))
            passes = lambda label: [t / PASSES_IN_A_ROW for t in ticks[stem + label]]
            read, reread = median(passes(" read")), median(passes(" reread"))
            compile_ticks, list_ticks = ticks[stem + " compile"][0], ticks[stem + " list"][0]
            report("%s %s, %d store bytes, listing %d bytes (written %d), cycles=fixed %d, in BIOS ticks:\n"
                   "   one pass over the listing %.2f (rows of %d: %s), over the written one %.2f (%s);\n"
                   "   TXT2KVN %d ticks = %.1f passes; KVN2TXT %d ticks = %.1f passes"
                   % (tag, what, corpus.LARGEST_STORE, len(listing), len(written), CYCLES, read, PASSES_IN_A_ROW,
                      ticks[stem + " read"], reread, ticks[stem + " reread"], compile_ticks,
                      compile_ticks / max(read, 0.25), list_ticks, list_ticks / max(reread, 0.25)))


if __name__ == "__main__":
    unittest.main()
