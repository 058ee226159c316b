"""KVNRES playing macros on the FreeDOS kernel: the DOSBox cases of
test_engine_playback (the events macro with its delays in ticks into
KEYLOG in each read style, with and without -F; the FreeCOM prompt, which
waits inside DOS and polls INT 16h 11h there; forty keys through the BIOS
buffer) give the same keys at the same ticks on a real kernel.
"""
import unittest

import freedos_harness
import test_engine_playback


class FreeDosPlaybackTests(test_engine_playback.PlaybackChecks, freedos_harness.FreeDosTestCase):
    pass


if __name__ == "__main__":
    unittest.main()
