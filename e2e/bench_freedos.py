"""The resident engine's figure on the FreeDOS kernel, printed, never
asserted: KVNRES's resident size with the empty 528-byte store, from the
DOS memory block chain (SURVEY MEMORY) after it is installed, with its
parts from the link map, as the DOSBox figure P1 does.

    ctest --test-dir build -R freedos_benchmarks -V
"""
import unittest

import bench_engine
import freedos_harness

PARAGRAPH = 16


class FreeDosFigures(freedos_harness.FreeDosTestCase):
    def test_resident_size_from_the_memory_chain(self):
        dos = self.freedos()
        dos.copy_programs("KVNRES", "SURVEY")
        dos.batch("SURVEY MEMORY BEFORE.TXT", "KVNRES", "SURVEY MEMORY MEM.TXT")
        dos.run()
        blocks = bench_engine.memory_blocks(dos.read_file("MEM.TXT"))
        program_block = next(b for b in blocks if b[3] == "KVNRES")
        owned = [b for b in blocks if b[1] == program_block[1]]
        total = sum((b[2] + 1) * PARAGRAPH for b in owned)
        free = lambda chain: sum(b[2] * PARAGRAPH for b in chain if b[1] == 0)
        before = bench_engine.memory_blocks(dos.read_file("BEFORE.TXT"))
        parts = bench_engine.link_parts("KVNRES")
        bench_engine.report(
            "FreeDOS KVNRES resident: %d bytes (%.1f KiB) in %d blocks with their 16-byte headers: %s;\n"
            "   program block %d bytes (%s); free memory %d bytes before KVNRES, %d after"
            % (total, total / 1024.0, len(owned), ", ".join("%d" % (b[2] * PARAGRAPH) for b in owned),
               program_block[2] * PARAGRAPH, ", ".join("%s %d" % item for item in parts.items()),
               free(before), free(blocks)))


if __name__ == "__main__":
    unittest.main()
