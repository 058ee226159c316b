"""Macro listings for the converter end-to-end tests: the project's own
corpus (samples/, tests/corpus/) and listings generated from a fixed seed,
among them the largest store the engine can load.

    python3 e2e/corpus.py largest > BIG.TXT     # the 65,519-byte store
    python3 e2e/corpus.py named > NAMED.TXT     # the same of named keys
"""
import codecs
import glob
import os
import random
import re
import sys

# The engine loads at most this many store bytes (one 16-bit segment less a
# paragraph); a record costs 5 bytes plus 2 a word, the terminator 5.
LARGEST_STORE = 65519
RECORD_BYTES = 5
TERMINATOR_BYTES = 5
MOST_WORDS_PER_MACRO = 16383
# Scan codes above this are event kinds; 00FFh is the no-key event, which
# lists as the character FFh.
HIGHEST_KEY_SCAN_CODE = 0xF0
NO_KEY_CODE = (0x00, 0xFF)
DEFAULT_LINE_LIMIT = 65
KEY_NAME_ROWS = 632

# Key tokens as a listing writes them; each gives one event word.
NAMED_KEYS = [
    "<Enter>", "<Esc>", "<Tab>", "<Backspace>", "<Space>", "<F1>", "<F10>", "<F12>", "<Home>", "<End>",
    "<PgUp>", "<PgDn>", "<Up Arrow>", "<Left Arrow>", "<Del>", "<Ins>", "<Gray Home>", "<Gray Delete>",
    "<Enter NumPad>", "<Gray />", "<Shift F4>", "<BackTab>", "<Shift 7 NumPad>", "<Ctrl a>", "<Ctrl z>",
    "<Ctrl Enter>", "<Ctrl F4>", "<Ctrl Left Arrow>", "<Ctrl PrtSc>", "<Alt x>", "<Alt 1>", "<Alt F1>",
    "<Alt Gray Delete>", "<Alt Enter NumPad>", "<No Key>", "<Key 45 [5]>",
]
# Trigger keys for "Macro:" lines, with the shift keywords that may precede them.
TRIGGER_KEYS = ["<F1>", "<F2>", "<Alt F1>", "<Ctrl F5>", "<Shift F9>", "<Alt x>", "<Alt 7>", "<Ctrl q>", "a", "Z"]
SHIFT_KEYWORDS = ["<Alt>", "<Ctrl>", "<Left Shift>", "<Right Shift>"]
# Printable characters that stand for themselves ("<" must be written "<<").
PLAIN_CHARACTERS = [chr(c) for c in range(0x20, 0x7F) if chr(c) not in "<"]
MATCH_TEXT_CHARACTERS = [c for c in PLAIN_CHARACTERS if c not in "<>"]


def project_listings(source_dir):
    """(name, bytes) of every listing in samples/ and tests/corpus/."""
    found = []
    for pattern in ("samples/*.txt", "tests/corpus/*.txt"):
        for path in sorted(glob.glob(os.path.join(source_dir, pattern))):
            with open(path, "rb") as f:
                found.append((os.path.relpath(path, source_dir), f.read()))
    return found


def _special_event(rng):
    kind = rng.randrange(9)
    if kind == 0:
        return "<Delay:%d>" % rng.randrange(256)
    if kind == 1:
        return "<Delay All:%d>" % rng.randrange(256)
    if kind == 2:
        return "<Pause>"
    if kind == 3:
        count = rng.randrange(1, 4)
        return "<Pause Until:%d>" % count + "".join(rng.choice(NAMED_KEYS[:10]) for _ in range(count))
    if kind == 4:
        return "<Print Screen>"
    if kind == 5:
        text = "".join(rng.choice(MATCH_TEXT_CHARACTERS) for _ in range(rng.randrange(1, 30)))
        return "<Match Screen:%d,%d,%s>" % (rng.randrange(1, 101), rng.randrange(1, 81), text)
    if kind == 6:
        return "".join(rng.sample(SHIFT_KEYWORDS, rng.randrange(1, 4)))
    if kind == 7:
        return "<Shift Clear>"
    return rng.choice(PLAIN_CHARACTERS) * rng.randrange(3, 300)  # a run: one repeat word


def _body_token(rng):
    roll = rng.random()
    if roll < 0.55:
        return rng.choice(PLAIN_CHARACTERS)
    if roll < 0.8:
        return rng.choice(NAMED_KEYS)
    return _special_event(rng)


def random_listing(seed, macros=6, tokens=120):
    """A hand-written-looking listing: comments, macro lines with shift
    keywords, bodies with every kind of event, lines of any length."""
    rng = random.Random(seed)
    lines = ["Generated listing %d: text before the first macro is a comment." % seed, ""]
    for _ in range(macros):
        shifts = "".join(rng.sample(SHIFT_KEYWORDS, rng.randrange(0, 3)))
        lines.append("Macro:" + shifts + rng.choice(TRIGGER_KEYS))
        line = ""
        for _ in range(rng.randrange(0, tokens)):
            line += _body_token(rng)
            if len(line) > rng.randrange(20, 200):
                lines.append(line)
                line = ""
        if line:
            lines.append(line)
        lines.append("Endmacro")
        lines.append("between macros: ignored")
    return ("\n".join(lines) + "\n").encode("latin-1")


def _macro_sizes(store_bytes):
    """The event words of each macro of a store of exactly store_bytes, as
    large as a macro may be."""
    words_left = (store_bytes - TERMINATOR_BYTES)
    macros = []
    while words_left > 0:
        words = min(MOST_WORDS_PER_MACRO, (words_left - RECORD_BYTES) // 2)
        macros.append(words)
        words_left -= RECORD_BYTES + 2 * words
    if words_left != 0:
        raise ValueError("no store of %d bytes: records are 5 + 2n bytes" % store_bytes)
    return macros


def store_of_size(store_bytes):
    """A listing whose store takes exactly store_bytes: macros of alternating
    keys (no runs, so every key is one word), as large as a macro may be."""
    lines = []
    for number, words in enumerate(_macro_sizes(store_bytes)):
        lines.append("Macro:<Alt %d>" % (number + 1))
        body = "ab" * (words // 2) + "a" * (words % 2)
        lines += [body[i:i + 64] for i in range(0, len(body), 64)]
        lines.append("Endmacro")
    return ("\n".join(lines) + "\n").encode("latin-1")


def key_name_rows(source_dir):
    """(scan code, character, name bytes, section) of every row of the
    key-name table, in table order, read from its source."""
    rows, section = [], None
    with open(os.path.join(source_dir, "common", "key_name_table.cpp"), encoding="latin-1") as f:
        for line in f:
            comment = re.match(r"\s*// (.*)", line)
            if comment:
                section = comment.group(1)
            row = re.match(r'\s*\{0x([0-9A-Fa-f]{2}), 0x([0-9A-Fa-f]{2}), "(.*)"\},', line)
            if row:
                name = codecs.decode(row.group(3).encode("latin-1"), "unicode_escape").encode("latin-1")
                rows.append((int(row.group(1), 16), int(row.group(2), 16), name, section))
    if len(rows) != KEY_NAME_ROWS + 1:
        raise ValueError("read %d rows of the key-name table, not %d and the end row" % (len(rows), KEY_NAME_ROWS))
    return rows


def recorded_key_names(source_dir):
    """The bracketed names that a listing of recorded keys shows: every key
    row in angle brackets that is the first row of its code (a later row of
    the same code is never listed), from every section that has them."""
    first_row = {}
    names = []
    for scan_code, character, name, section in key_name_rows(source_dir):
        code = (scan_code, character)
        if code in first_row:
            continue
        first_row[code] = name
        if len(name) > 1 and name.startswith(b"<") and scan_code <= HIGHEST_KEY_SCAN_CODE and code != NO_KEY_CODE:
            names.append(name)
    return names


def listed_body(items, line_limit=DEFAULT_LINE_LIMIT):
    """Body lines as KVN2TXT wraps items: a line is written before an item
    that would make it longer than the limit."""
    lines, line = [], b""
    for item in items:
        if len(line) + len(item) > line_limit:
            lines.append(line)
            line = b""
        line += item
    return lines + [line]


def named_key_store(source_dir, store_bytes=LARGEST_STORE):
    """A listing as KVN2TXT writes a recording made only of named keys: the
    bracketed names of every key section in turn (no two alike side by side,
    so every key is one word), in macros as large as a macro may be, filling
    a store of exactly store_bytes. KVN2TXT lists its macro file back to the
    same bytes."""
    names = recorded_key_names(source_dir)
    text, used = b"", 0
    for number, words in enumerate(_macro_sizes(store_bytes)):
        items = [names[(used + i) % len(names)] for i in range(words)]
        used += words
        text += b"Macro:<Alt %d>\n" % (number + 1)
        text += b"".join(line + b"\n" for line in listed_body(items))
        text += b"Endmacro\n\n"
    return text + b"\n"


def largest_store():
    """The largest store the engine can load: 65,519 bytes."""
    return store_of_size(LARGEST_STORE)


if __name__ == "__main__":
    if sys.argv[1:] == ["largest"]:
        sys.stdout.buffer.write(largest_store())
    elif sys.argv[1:] == ["named"]:
        sys.stdout.buffer.write(named_key_store(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
    elif len(sys.argv) == 3 and sys.argv[1] == "random":
        sys.stdout.buffer.write(random_listing(int(sys.argv[2])))
    else:
        sys.exit("usage: corpus.py largest | named | random SEED")
