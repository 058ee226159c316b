"""Figures of the resident engine in DOSBox, printed, never asserted:

  P1  KVNRES's resident size with the empty 528-byte store, read from the
      DOS memory block chain after it is installed, with its parts (from
      the link map);
  P2  the iterations a busy foreground loop makes in a fixed number of
      ticks with KVNRES idle, divided by the same without it, in one run at
      fixed cycles;
  P3  the keys per tick that a program reading as fast as it can receives
      from a 10,000-key macro, through the INT 16h hook and with -F.

    ctest --test-dir build -R e2e_engine_benchmarks -V
"""
import os
import re
import sys
import time
import unittest

import engine_support as support
import harness

PARAGRAPH = 16
PSP_BYTES = 256
BUSY_TICKS = 91  # five seconds
BUSY_RUNS = 3
MACRO_KEYS = 10000


def report(text):
    sys.stderr.write("\n" + text + "\n")


def link_parts(program):
    """Code, data, BSS without the entry stacks, entry stacks and program
    stack of a DOS program, in bytes, from its link map."""
    with open(os.path.join(harness.build_dir(), "dos-work", program.lower(), program + ".map")) as f:
        text = f.read()
    section = lambda name: int(re.search(r"^\%s\s+0x[0-9a-f]+\s+(0x[0-9a-f]+)" % name, text, re.M).group(1), 16)
    symbol = lambda name: int(re.search(r"(0x[0-9a-f]+)\s+%s = " % name, text).group(1), 16)
    pool = re.search(r"\.bss\.interruptStackPool\s*\n?\s+0x[0-9a-f]+\s+(0x[0-9a-f]+)", text)
    pool_bytes = int(pool.group(1), 16)
    return {
        "code": section(".text"),
        "data": section(".rodata") + section(".data"),
        "bss": symbol("__bss_end") - symbol("__bss_start") - pool_bytes,
        "entry stacks": pool_bytes,
        "program stack": symbol("__stack_top") - symbol("__stack_bottom"),
    }


def memory_blocks(text):
    """SURVEY MEMORY's lines as (header segment, owner, paragraphs, name)."""
    blocks = []
    for line in text.decode("latin-1").split("\r\n"):
        match = re.match(r"([0-9A-F]{4}) owner ([0-9A-F]{4}) paragraphs (\d+) name ?(\S*)", line)
        if match:
            blocks.append((int(match.group(1), 16), int(match.group(2), 16), int(match.group(3)), match.group(4)))
    return blocks


class EngineFigures(harness.DosBoxTestCase):
    def test_p1_resident_size_with_the_empty_store(self):
        dos = self.dosbox()
        dos.copy_programs("KVNRES", "SURVEY")
        dos.batch("KVNRES", "SURVEY MEMORY MEM.TXT")
        dos.run()
        blocks = memory_blocks(dos.read_file("MEM.TXT"))
        program_block = next(b for b in blocks if b[3] == "KVNRES")
        owner = program_block[1]
        owned = [b for b in blocks if b[1] == owner]
        program_bytes = program_block[2] * PARAGRAPH
        store = next(b for b in owned if b[0] > program_block[0] and b is not program_block)
        others = [b for b in owned if b is not program_block and b is not store]
        total = sum((b[2] + 1) * PARAGRAPH for b in owned)
        parts = link_parts("KVNRES")
        parts_text = ", ".join("%s %d" % item for item in parts.items())
        report("P1 KVNRES resident: %d bytes (%.1f KiB) in %d blocks with their 16-byte headers:\n"
               "   program block %d = PSP %d, %s, alignment %d;\n"
               "   store block %d (the 528-byte store, rounded up to paragraphs);\n"
               "   environment and other blocks %s"
               % (total, total / 1024.0, len(owned), program_bytes, PSP_BYTES, parts_text,
                  program_bytes - PSP_BYTES - sum(parts.values()), store[2] * PARAGRAPH,
                  [b[2] * PARAGRAPH for b in others]))
        # The store is the next block behind the program's shrunk block.
        self.assertEqual(store[0], program_block[0] + 1 + program_block[2])
        self.assertEqual(store[2], 528 // PARAGRAPH + 1)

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
