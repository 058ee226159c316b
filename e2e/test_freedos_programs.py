"""Macros for one program on the FreeDOS kernel: the DOSBox cases of
test_engine_programs (the prompt's macro at the FreeCOM prompt, KEYLOG's
inside KEYLOG, under KVNRES and under KVNRUN) on a real kernel, which names
each program's memory block as DOS 4 and later do.
"""
import unittest

import freedos_harness
import test_engine_programs


class FreeDosProgramMacroTests(test_engine_programs.ProgramMacroChecks, freedos_harness.FreeDosTestCase):
    pass


if __name__ == "__main__":
    unittest.main()
