"""Figures of the resident engine in DOSBox, printed, never asserted (its
memory figures are in bench_footprint.py):

  P2  the iterations a busy foreground loop makes in a fixed number of
      ticks with KVNRES idle, divided by the same without it, in one run at
      fixed cycles;
  P3  the keys per tick that a program reading as fast as it can receives
      from a 10,000-key macro, through the INT 16h hook and with -F;
  P4  the time the keyboard interrupt keeps interrupts off, the engine's
      work included, on the largest store of one-key macros KVNRES loads
      (9,283 of them, none on the key typed, so that every key walks the
      whole store), against the BIOS alone: KEYHOOK TIME's stop watch reads the
      timer's counter around the handlers, at fixed cycles (DOSBox paces
      the timer by the instructions it runs), in timer counts, milliseconds
      and ticks.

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
TIMED_KEYS = 10
# A slow 386: DOSBox runs this many instructions a millisecond; and ten
# times as many, where the figure is sure to stay under a tick.
SLOW_CYCLES = 3000
FAST_CYCLES = 30000
TIMER_COUNTS_PER_SECOND = 1193182
TICK_COUNTS = 65536
# The largest body KVNRES loads: with its 512 bytes of recording room it
# must fit one segment.
STORE_BYTES = 65536 - 512 - 32
RECORD_BYTES = 7  # a header of 5 and one key
TRIGGERS = ["<%s%s>" % (shift, key) for shift in ("", "Shift ", "Ctrl ", "Alt ")
            for key in ["F%d" % n for n in range(1, 13)]]


def one_key_macros_store():
    """The largest store KVNRES loads of macros of one key each, on F-keys
    (x is none's), and their number."""
    count = (STORE_BYTES - 5) // RECORD_BYTES
    return support.compile_listing("".join("Macro:%s\na\nEndmacro\n" % TRIGGERS[n % len(TRIGGERS)]
                                           for n in range(count))), count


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

    def test_p4_keyboard_interrupt_with_interrupts_off_on_a_full_store(self):
        store, macros = one_key_macros_store()
        counts = {}
        for label, engine, cycles in (("bios", False, SLOW_CYCLES), ("fast", True, FAST_CYCLES),
                                      ("slow", True, SLOW_CYCLES)):
            dos = self.dosbox(cycles=cycles, timeout=240)
            dos.copy_programs("KVNRES", "KEYHOOK")
            if engine:
                dos.write_file("M.KVN", store)
                dos.batch("KVNRES M > RES.OUT")
            dos.batch("KEYHOOK TIME %d TIME.TXT" % TIMED_KEYS)
            support.start_and_wait_ready(dos, "TIME.RDY")
            for _ in range(TIMED_KEYS):
                dos.press("x")
            dos.wait_until_finished(timeout=240)
            text = dos.read_file("TIME.TXT").decode("latin-1")
            match = re.search(r"interrupts (\d+) most (\d+)", text)
            if not match or int(match.group(1)) < TIMED_KEYS:
                raise AssertionError("KEYHOOK TIME wrote %r" % text)
            counts[label] = int(match.group(2))
        # DOSBox paces its clock by the instructions it runs: the slow figure
        # is ten times the fast one while it stays under a tick, where the
        # counter starts again.
        scale = FAST_CYCLES / SLOW_CYCLES
        slow = counts["slow"] if counts["slow"] > counts["fast"] * scale * 0.8 else counts["fast"] * scale
        figure = lambda n: "%d counts, %.2f ms, %.3f of a tick" % (n, n * 1000.0 / TIMER_COUNTS_PER_SECOND,
                                                                    n / TICK_COUNTS)
        report("P4 the longest INT 09h with interrupts off, KVNRES with %d one-key macros and a key that is "
               "none of theirs: at %d fixed cycles %s; at %d cycles %s%s (the BIOS alone at %d cycles: %s)"
               % (macros, FAST_CYCLES, figure(counts["fast"]), SLOW_CYCLES, figure(slow),
                  "" if slow == counts["slow"] else " (from the fast figure: past a tick the counter cannot tell)",
                  SLOW_CYCLES, figure(counts["bios"])))

if __name__ == "__main__":
    unittest.main()
