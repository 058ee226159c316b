"""Shared pieces of the engine's end-to-end tests: macro files compiled by
the host build of TXT2KVN, KEYLOG's logs read back, BIOS key words, and a
session that starts KVNRES (or KVNRUN) in front of a program.

DOSBox never issues INT 28h and keeps its InDOS byte at 0, and it never
calls INT 13h for a mounted folder: the DOS idle path, the InDOS test and
the disk hook are proven by the host tests on the simulated PC, not here.
"""
import os
import subprocess
import tempfile
import time

import harness

# KEYLOG stops at F10, which no test macro uses.
STOP_KEY = "F10"
STOP_WORD = 0x4400

# BIOS key words (scan code high, character low) of the US keyboard's keys
# the tests type or play.
_SCAN_CODES = {
    "1": 0x02, "2": 0x03, "3": 0x04, "4": 0x05, "5": 0x06, "6": 0x07, "7": 0x08, "8": 0x09, "9": 0x0A, "0": 0x0B,
    "q": 0x10, "w": 0x11, "e": 0x12, "r": 0x13, "t": 0x14, "y": 0x15, "u": 0x16, "i": 0x17, "o": 0x18, "p": 0x19,
    "a": 0x1E, "s": 0x1F, "d": 0x20, "f": 0x21, "g": 0x22, "h": 0x23, "j": 0x24, "k": 0x25, "l": 0x26,
    "z": 0x2C, "x": 0x2D, "c": 0x2E, "v": 0x2F, "b": 0x30, "n": 0x31, "m": 0x32,
    " ": 0x39, ".": 0x34, ">": 0x34, "\r": 0x1C,
}


def key_word(character):
    return (_SCAN_CODES[character] << 8) | ord(character)


def key_words(text):
    return [key_word(c) for c in text]


def host_tool(name):
    return harness.host_program(name)


def compile_listing(listing):
    """The macro file the host TXT2KVN makes of a listing (str)."""
    with tempfile.TemporaryDirectory(prefix="kvn-listing-") as folder:
        with open(os.path.join(folder, "m.txt"), "wb") as f:
            f.write(listing.encode("latin-1"))
        # Relative names: an argument that starts with "/" is an option.
        done = subprocess.run([host_tool("txt2kvn"), "m.txt", "m.kvn"], cwd=folder,
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=30)
        if done.returncode != 0:
            raise AssertionError("txt2kvn refused the test listing: %s" % done.stdout.decode("latin-1"))
        with open(os.path.join(folder, "m.kvn"), "rb") as f:
            return f.read()


def read_log(data):
    """KEYLOG's lines as (key word, tick) pairs."""
    pairs = []
    for line in data.decode("latin-1").split("\r\n"):
        if line:
            word, tick = line.split()
            pairs.append((int(word, 16), int(tick)))
    return pairs


def words_of(log):
    return [word for word, _ in log]


def hex_words(words):
    return " ".join("%04X" % w for w in words)


def resident_session(test, macro_file=None, options="", program=None, cycles=harness.DEFAULT_CYCLES,
                     extra_files=(), timeout=harness.DEFAULT_TIMEOUT):
    """A session (DOSBox, or FreeDOS for a FreeDOS test case) with KVNRES
    loaded (with the given macro file bytes) and, when program is a KEYLOG
    command line, that program started; the caller types once start() has
    seen KEYLOG.RDY."""
    dos = test.session(cycles=cycles, timeout=timeout)
    dos.copy_programs("KVNRES", "KEYLOG")
    for path in extra_files:
        dos.copy_in(path)
    name = ""
    if macro_file is not None:
        dos.write_file("M.KVN", macro_file)
        name = " M.KVN"
    dos.batch("KVNRES%s%s > RES.OUT" % (options and " " + options, name))
    if program:
        dos.batch(program)
    return dos


def start_and_wait_ready(dos, mark):
    dos.start()
    dos.wait_for_file(mark)
    # The program writes its mark just before its first read.
    time.sleep(0.3)


def list_macro_file(data):
    """The listing the host KVN2TXT makes of a macro file (bytes)."""
    with tempfile.TemporaryDirectory(prefix="kvn-listing-") as folder:
        with open(os.path.join(folder, "m.kvn"), "wb") as f:
            f.write(data)
        done = subprocess.run([host_tool("kvn2txt"), "m.kvn", "m.txt"], cwd=folder,
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=30)
        if done.returncode != 0:
            raise AssertionError("kvn2txt refused the macro file: %s" % done.stdout.decode("latin-1"))
        with open(os.path.join(folder, "m.txt"), "rb") as f:
            return f.read().decode("latin-1")
