#!/usr/bin/env python3
"""cmake --install of the Linux converters into a scratch prefix: both
programs in bin/ run, and their manual pages are in share/man/man1.

    install_test.py BUILD
"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

BUILD = sys.argv[1]


class InstallTests(unittest.TestCase):
    def test_install_puts_the_converters_and_their_manual_pages_in_the_prefix(self):
        with tempfile.TemporaryDirectory() as prefix:
            done = subprocess.run(["cmake", "--install", BUILD, "--prefix", prefix], stdout=subprocess.PIPE,
                                  stderr=subprocess.STDOUT, timeout=120)
            self.assertEqual(done.returncode, 0, done.stdout)
            installed = sorted(os.path.relpath(os.path.join(folder, name), prefix)
                               for folder, _, names in os.walk(prefix) for name in names)
            self.assertEqual(installed, ["bin/kvn2txt", "bin/txt2kvn",
                                         "share/man/man1/kvn2txt.1", "share/man/man1/txt2kvn.1"])
            for program in ("kvn2txt", "txt2kvn"):
                with self.subTest(program=program):
                    ran = subprocess.run([os.path.join(prefix, "bin", program), "--help"],
                                         stdout=subprocess.PIPE, timeout=30)
                    self.assertEqual(ran.returncode, 0)
                    self.assertIn(b"Usage:  " + program.encode(), ran.stdout)
                    with open(os.path.join(prefix, "share", "man", "man1", program + ".1"), "rb") as f:
                        page = f.read().decode("ascii")
                    self.assertTrue(page.startswith(".TH %s 1 " % program.upper()))
                    self.assertIn("\n.SH SYNOPSIS\n", page)
                    if shutil.which("man"):
                        shown = subprocess.run(["man", "-l", os.path.join(prefix, "share", "man", "man1",
                                                                           program + ".1")],
                                               env=dict(os.environ, MANWIDTH="80", MAN_KEEP_FORMATTING="0"),
                                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
                        self.assertEqual(shown.returncode, 0, shown.stderr)
                        self.assertEqual(shown.stderr, b"")


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
