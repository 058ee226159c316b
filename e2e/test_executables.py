"""The DOS executables as DOS reads them: the MZ header that tools/mz_writer
writes. Needs no DOSBox."""
import struct
import unittest

import harness


class ExecutableHeaderTests(unittest.TestCase):
    """The MZ header that tools/mz_writer writes, read as DOS reads it."""

    def test_header_starts_the_image_like_a_com_file(self):
        for name in ("KVN2TXT", "TXT2KVN", "PROBE", "KVNRES", "KVNRUN"):
            with self.subTest(name):
                with open(harness.dos_program(name), "rb") as f:
                    data = f.read()
                (magic, last_page, pages, relocations, header_paragraphs, min_alloc, max_alloc,
                 ss, sp, _, ip, cs) = struct.unpack_from("<2s11H", data)
                self.assertEqual(magic, b"MZ")
                file_size = pages * 512 - ((512 - last_page) % 512)
                self.assertEqual(file_size, len(data))
                self.assertEqual(relocations, 0)
                self.assertEqual((cs, ip), (0xFFF0, 0x100))
                self.assertEqual(ss, 0xFFF0)
                image = data[header_paragraphs * 16:]
                self.assertEqual(image[2:6], b"KVNL")
                image_end, stack_top, memory_end = struct.unpack_from("<3H", image, 6)
                self.assertEqual(image_end, 0x100 + len(image))
                # The start-up stack lies at the very end of memory, clear of
                # the loaded bytes; start.S moves to the program's own.
                self.assertEqual(sp, memory_end)
                self.assertLessEqual(stack_top, memory_end)
                self.assertLess(image_end, memory_end)
                # DOS gives PSP + image + min_alloc paragraphs, which must end
                # at the end of memory, not beyond it.
                given = 16 + (len(image) + 15) // 16 + min_alloc
                self.assertEqual(given, (memory_end + 15) // 16)
                self.assertEqual(max_alloc, min_alloc)


if __name__ == "__main__":
    unittest.main()
