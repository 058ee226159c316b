"""One resident KVNRES and the help texts on the FreeDOS kernel under QEMU:
the same checks as in DOSBox (test_one_copy), with a real kernel's memory
chain, INT 2Fh and InDOS.
"""
import unittest

import freedos_harness
import test_one_copy


class FreeDosOneCopyTests(test_one_copy.OneCopyChecks, freedos_harness.FreeDosTestCase):
    pass


if __name__ == "__main__":
    unittest.main()
