"""What the engine costs in conventional memory, printed, never asserted,
measured by walking the DOS memory block chain (SURVEY MEMORY) in DOSBox
and on the FreeDOS kernel under QEMU:

  F1  the bytes KVNRES keeps with no macro file, block by block with their
      16-byte headers, the program block split into PSP, code, data, BSS,
      entry stacks, program stack, padding and store (from the link map);
  F2  the same with a 4 KB macro file;
  F3  the memory a program run under KVNRUN loses: the block the program
      gets alone, less the block it gets under KVNRUN (its own block as
      the walk finds it, shrunk by its start-up, and the free blocks right
      behind, which it gave back);
  F4  on FreeDOS under the 386 memory manager, KVNRES loaded high (LH):
      where its block lands, what it keeps there, and the free
      conventional and upper memory before, while resident and after
      KVNRES /U (SURVEY UPPER: the chain with upper memory linked in).

    ctest --test-dir build -R e2e_footprint_benchmarks -V
"""
import os
import re
import sys
import unittest

import engine_support as support
import freedos_harness
import harness

PARAGRAPH = 16
UPPER_MEMORY_START = 0xA000  # the first segment past conventional memory
PSP_BYTES = 256
# 16 macros of 125 keys: 16 x (5 + 250) bytes and the terminator fill 256
# paragraphs, a 4 KiB store body.
FOUR_KB_LISTING = "".join("Macro:<Alt %s>\n%s\nEndmacro\n" % (key, "abcde" * 25) for key in "abcdefghijklmnop")
SMALL_LISTING = "Macro:<F5>\ndir<Enter>\nEndmacro\n"


def report(text):
    sys.stderr.write("\n" + text + "\n")


def link_layout(program):
    """The resident part of a DOS program from its link map: code, data,
    BSS without the entry stacks, entry stacks, program stack, and the
    padding up to the end of the resident part, in bytes."""
    with open(os.path.join(harness.build_dir(), "dos-work", program.lower(), program + ".map")) as f:
        text = f.read()
    section = lambda name: int(re.search(r"^\%s\s+0x[0-9a-f]+\s+(0x[0-9a-f]+)" % name, text, re.M).group(1), 16)
    symbol = lambda name: int(re.search(r"(0x[0-9a-f]+)\s+%s = " % name, text).group(1), 16)
    pool = re.search(r"\.bss\.interruptStackPool\s*\n?\s+0x[0-9a-f]+\s+(0x[0-9a-f]+)", text)
    pool_bytes = int(pool.group(1), 16)
    parts = {
        "code": section(".text"),
        "data": section(".rodata") + section(".data"),
        "bss": symbol("__bss_end") - symbol("__bss_start") - pool_bytes,
        "entry stacks": pool_bytes,
        "program stack": symbol("__stack_top") - symbol("__stack_bottom"),
    }
    parts["padding"] = symbol("__resident_end") - PSP_BYTES - sum(parts.values())
    return parts


def memory_blocks(text):
    """SURVEY MEMORY's lines as (header segment, owner, paragraphs, name)."""
    blocks = []
    for line in text.decode("latin-1").split("\r\n"):
        match = re.match(r"([0-9A-F]{4}) owner ([0-9A-F]{4}) paragraphs (\d+) name ?(\S*)", line)
        if match:
            blocks.append((int(match.group(1), 16), int(match.group(2), 16), int(match.group(3)), match.group(4)))
    return blocks


class FootprintFigures:
    """The figures, on whichever platform session() starts."""

    def resident_blocks(self, listing):
        """The blocks KVNRES owns once resident: (program block, the others)."""
        dos = self.session()
        dos.copy_programs("KVNRES", "SURVEY")
        command = "KVNRES"
        if listing:
            dos.write_file("M.KVN", support.compile_listing(listing))
            command += " M"
        dos.batch(command, "SURVEY MEMORY MEM.TXT")
        dos.run()
        blocks = memory_blocks(dos.read_file("MEM.TXT"))
        program_block = next(b for b in blocks if b[3] == "KVNRES")
        owned = [b for b in blocks if b[1] == program_block[1]]
        return program_block, [b for b in owned if b is not program_block]

    def report_resident(self, figure, what, listing, store_bytes):
        program_block, others = self.resident_blocks(listing)
        blocks = [program_block] + others
        total = sum((b[2] + 1) * PARAGRAPH for b in blocks)
        parts = link_layout("KVNRES")
        program_bytes = program_block[2] * PARAGRAPH
        in_block_store = program_bytes - PSP_BYTES - sum(parts.values())
        report("%s %s: KVNRES keeps %d bytes (%.2f KiB) in %d block(s), headers included:\n"
               "   program block %d = PSP %d, %s, store %d (%d bytes asked for, in whole paragraphs);\n"
               "   other blocks %s; headers %d"
               % (figure, self.platform, total, total / 1024.0, len(blocks), program_bytes, PSP_BYTES,
                  ", ".join("%s %d" % item for item in parts.items()), in_block_store, store_bytes,
                  [(b[3] or "?", b[2] * PARAGRAPH) for b in others], len(blocks) * PARAGRAPH))

    def test_f1_kvnres_with_no_file(self):
        self.report_resident("F1", "no macro file", "", 528)

    def test_f2_kvnres_with_a_4kb_file(self):
        self.report_resident("F2", "a 4 KB macro file", FOUR_KB_LISTING, 4096 + 512)

    def test_f3_what_a_program_under_kvnrun_loses(self):
        dos = self.session()
        dos.copy_programs("KVNRUN", "SURVEY")
        dos.write_file("SMALL.KVN", support.compile_listing(SMALL_LISTING))
        dos.write_file("FOUR.KVN", support.compile_listing(FOUR_KB_LISTING))
        dos.batch("SURVEY MEMORY ALONE.TXT", "KVNRUN SMALL SURVEY MEMORY SMALL.TXT",
                  "KVNRUN FOUR SURVEY MEMORY FOUR.TXT")
        dos.run()
        given = {}
        for name in ("ALONE.TXT", "SMALL.TXT", "FOUR.TXT"):
            blocks = memory_blocks(dos.read_file(name))
            at = next(i for i, b in enumerate(blocks) if b[3] == "SURVEY")
            paragraphs = blocks[at][2]
            # DOSBox leaves free neighbours unmerged: every free block up to
            # the next one in use, with its header.
            for block in blocks[at + 1:]:
                if block[1] != 0:
                    break
                paragraphs += block[2] + 1
            given[name] = paragraphs * PARAGRAPH
        report("F3 %s: a program run under KVNRUN gets less memory by %d bytes with a one-macro file, "
               "%d with a 4 KB file (alone it gets %d bytes)"
               % (self.platform, given["ALONE.TXT"] - given["SMALL.TXT"], given["ALONE.TXT"] - given["FOUR.TXT"],
                  given["ALONE.TXT"]))


class FreeDosLoadedHighFootprint(freedos_harness.FreeDosTestCase):
    memory_manager = True

    def test_f4_kvnres_loaded_high(self):
        dos = self.freedos()
        dos.copy_programs("KVNRES", "SURVEY")
        dos.batch("SURVEY UPPER BEFORE.TXT", "LH KVNRES", "SURVEY UPPER LOADED.TXT", "KVNRES /U",
                  "SURVEY UPPER AFTER.TXT")
        dos.run()

        def free(name):
            # Free neighbours count as the one block the kernel makes of
            # them at its next allocation.
            merged = []
            for block in memory_blocks(dos.read_file(name)):
                if block[1] == 0 and merged and merged[-1][1] == 0:
                    merged[-1] = (merged[-1][0], 0, merged[-1][2] + 1 + block[2])
                else:
                    merged.append(block[:3])
            low = sum(b[2] for b in merged if b[1] == 0 and b[0] < UPPER_MEMORY_START) * PARAGRAPH
            high = sum(b[2] for b in merged if b[1] == 0 and b[0] >= UPPER_MEMORY_START) * PARAGRAPH
            return low, high
        program_block = next(b for b in memory_blocks(dos.read_file("LOADED.TXT")) if b[3] == "KVNRES")
        (low0, high0), (low1, high1), (low2, high2) = free("BEFORE.TXT"), free("LOADED.TXT"), free("AFTER.TXT")
        report("F4 FreeDOS under the memory manager: LH KVNRES, no file: its block at %04Xh (header), %d bytes "
               "(%d with the header); free conventional memory %d / %d / %d bytes, free upper memory %d / %d / %d "
               "bytes (before, resident, after KVNRES /U)"
               % (program_block[0], program_block[2] * PARAGRAPH, (program_block[2] + 1) * PARAGRAPH,
                  low0, low1, low2, high0, high1, high2))


class DosBoxFootprint(FootprintFigures, harness.DosBoxTestCase):
    platform = "DOSBox"


class FreeDosFootprint(FootprintFigures, freedos_harness.FreeDosTestCase):
    platform = "FreeDOS"


if __name__ == "__main__":
    unittest.main()
