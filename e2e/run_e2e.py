#!/usr/bin/env python3
"""Runs end-to-end test modules for CTest.

    run_e2e.py --build-dir BUILD --source-dir SOURCE test_module...

Exits 1 on a failure, a missing tool (DOSBox, Xvfb, xdotool, xdpyinfo) or
a program that is not built included, 77 (CTest's SKIP_RETURN_CODE) when
every test skipped itself on purpose (the stack checks outside a measuring
build), 0 otherwise.
"""
import argparse
import os
import signal
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import harness  # noqa: E402


def _interrupt(*_):
    raise KeyboardInterrupt("terminated")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("--source-dir", required=True)
    parser.add_argument("modules", nargs="+")
    arguments = parser.parse_args()
    # CTest ends a test that ran out of time with SIGTERM. unittest passes
    # only KeyboardInterrupt through (it would record anything else as a
    # test error and go on), and on the way out the harness stops the Xvfb
    # and DOSBox it started.
    signal.signal(signal.SIGTERM, _interrupt)
    os.environ["KEYVANE_BUILD_DIR"] = os.path.abspath(arguments.build_dir)
    os.environ["KEYVANE_SOURCE_DIR"] = os.path.abspath(arguments.source_dir)

    suite = unittest.defaultTestLoader.loadTestsFromNames(arguments.modules)
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    if not result.wasSuccessful():
        return 1
    # A class skipped in setUpClass counts as a skip but not as a test run.
    skipped_tests = sum(1 for test, _ in result.skipped if isinstance(test, unittest.TestCase))
    if result.testsRun - skipped_tests == 0:
        return harness.SKIP_EXIT_CODE
    return 0


if __name__ == "__main__":
    sys.exit(main())
