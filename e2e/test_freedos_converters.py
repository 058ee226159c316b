"""TXT2KVN and KVN2TXT on the FreeDOS kernel, against the host build: the
same cases as in DOSBox (test_converters), byte-identical files, the same
messages and exit codes, on a FAT16 hard disk that a real kernel writes
through its own buffers and INT 13h.
"""
import unittest

import freedos_harness
import test_converters


class FreeDosConverterTests(test_converters.ConverterChecks, freedos_harness.FreeDosTestCase):
    # The corpus and two generated listings: the DOSBox suite runs more.
    random_listings = 2


if __name__ == "__main__":
    unittest.main()
