"""Figures of the resident engine in DOSBox, printed, never asserted (its
memory figures are in bench_footprint.py):

  P2  the iterations a busy foreground loop makes in a fixed number of
      ticks with KVNRES idle, divided by the same without it, in one run at
      fixed cycles;
  P3  the keys per tick that a program reading as fast as it can receives
      from a 10,000-key macro, through the INT 16h hook and with -F.

    ctest --test-dir build -R e2e_engine_benchmarks -V
"""
import re
import sys
import time
import unittest

import engine_support as support
import harness

BUSY_TICKS = 91  # five seconds
BUSY_RUNS = 3
MACRO_KEYS = 10000


def report(text):
    sys.stderr.write("\n" + text + "\n")


class EngineFigures(harness.DosBoxTestCase):
    def test_p2_busy_loop_with_the_engine_idle(self):
        dos = self.dosbox(timeout=180)
        dos.copy_programs("KVNRES", "BUSY")
        dos.batch("BUSY 9 WARM.TXT")
        for run in range(BUSY_RUNS):
            dos.batch("BUSY %d OFF%d.TXT" % (BUSY_TICKS, run))
        dos.batch("KVNRES")
        for run in range(BUSY_RUNS):
            dos.batch("BUSY %d ON%d.TXT" % (BUSY_TICKS, run))
        dos.run(timeout=180)
        count = lambda name: int(re.search(rb"iterations (\d+)", dos.read_file(name)).group(1))
        without = [count("OFF%d.TXT" % run) for run in range(BUSY_RUNS)]
        with_engine = [count("ON%d.TXT" % run) for run in range(BUSY_RUNS)]
        ratio = (sum(with_engine) / len(with_engine)) / (sum(without) / len(without))
        report("P2 busy loop in %d ticks at %d fixed cycles: without KVNRES %s, with it idle %s; ratio %.4f"
               % (BUSY_TICKS, harness.DEFAULT_CYCLES, without, with_engine, ratio))

    def test_p3_keys_per_tick_from_a_long_macro(self):
        keys = "abcdefghij" * (MACRO_KEYS // 10)
        lines = "\n".join(keys[i:i + 100] for i in range(0, len(keys), 100))  # listing lines end at 1,023
        macro = support.compile_listing("Macro:<F5>\n%s\nEndmacro\n" % lines)
        figures = []
        for options in ("", "-F"):
            dos = support.resident_session(self, macro, options, "KEYLOG BLOCK -%d FAST.TXT" % MACRO_KEYS,
                                           timeout=240)
            support.start_and_wait_ready(dos, "FAST.RDY")
            dos.press("F5")
            dos.wait_until_finished(timeout=240)
            ticks = int(re.search(rb"ticks (\d+)", dos.read_file("FAST.TXT")).group(1))
            figures.append("%s %d keys in %d ticks, %.1f a tick"
                           % (options or "hook", MACRO_KEYS, ticks, MACRO_KEYS / max(ticks, 1)))
        report("P3 a program reading as fast as it can: " + "; ".join(figures))


if __name__ == "__main__":
    unittest.main()
