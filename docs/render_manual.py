#!/usr/bin/env python3
"""Renders the manual (docs/manual.md) into the DOS text file, the README's
reference section and the converters' manual pages:

    render_manual.py --source docs/manual.md --key-names NAMES
                     [--text KEYVANE.TXT] [--markdown REFERENCE.md]
                     [--man-dir DIR] [--update-readme README.md] [--check-readme README.md]

NAMES is what keyvane_key_names prints: the key-name table section by
section. The source is a small part of Markdown: headings, paragraphs,
lists ("- " with two-space continuation lines), code blocks (four spaces),
inline code, and the line "@keynames" where the table's names go.
Python 3 standard library only.
"""
import argparse
import re
import sys
import textwrap

WIDTH = 78
README_START = "<!-- reference: rendered from docs/manual.md (cmake --build build --target readme_reference); edit it there -->"
README_END = "<!-- end of the reference -->"
# Man pages: the program, its one-line summary, the sections they hold and
# the pages they point to. The synopsis is the lines of the Linux section's
# command block that start with the program's name.
LINUX_SECTION = "The converters on Linux"
LINUX_MESSAGES = "The Linux converters' own messages"
MAN_PAGES = {
    "kvn2txt": ("list a Keyvane macro file as an editable text", ["KVN2TXT", LINUX_SECTION, LINUX_MESSAGES],
                "txt2kvn"),
    "txt2kvn": ("compile a Keyvane macro text into a macro file",
                ["TXT2KVN", LINUX_SECTION, LINUX_MESSAGES, "The listing language", "Key names"], "kvn2txt"),
}
MAN_SEE_ALSO = ("The whole manual, with the DOS programs KVNRES, KVNRUN and KVNCFG: KEYVANE.TXT in "
                "KEYVANE.ZIP (DOC\\KEYVANE) and on the floppy KEYVANE.IMG, and README.md in the sources.")


# --- the source ----------------------------------------------------------

def parse(lines):
    """Blocks: (kind, data) with kind heading (level, text), para (text),
    item (text), code (lines), keynames."""
    blocks = []
    i = 0
    while i < len(lines):
        line = lines[i].rstrip("\n")
        if not line.strip():
            i += 1
            continue
        if line.startswith("#"):
            level = len(line) - len(line.lstrip("#"))
            blocks.append(("heading", (level, line[level:].strip())))
            i += 1
        elif line.strip() == "@keynames":
            blocks.append(("keynames", None))
            i += 1
        elif line.startswith("    "):
            # Six spaces: a code block inside the list item above it.
            nested = line.startswith("      ") and bool(blocks) and blocks[-1][0] in ("item", "itemcode")
            indent = 6 if nested else 4
            code = []
            while i < len(lines) and (lines[i].startswith(" " * indent) or not lines[i].strip()):
                code.append(lines[i].rstrip("\n")[indent:])
                i += 1
            while code and not code[-1].strip():
                code.pop()
            blocks.append(("itemcode" if nested else "code", code))
        elif line.startswith("- "):
            text = [line[2:].strip()]
            i += 1
            while i < len(lines) and lines[i].startswith("  ") and not lines[i].startswith("    ") \
                    and lines[i].strip():
                text.append(lines[i].strip())
                i += 1
            blocks.append(("item", " ".join(text)))
        else:
            text = [line.strip()]
            i += 1
            while i < len(lines) and lines[i].strip() and not lines[i].startswith(("#", "- ", "    ", "@")):
                text.append(lines[i].strip())
                i += 1
            blocks.append(("para", " ".join(text)))
    return blocks


def read_key_names(path):
    sections = []
    with open(path, encoding="latin-1") as f:
        for line in f:
            fields = line.rstrip("\n").split("\t")
            if fields[0] == "section":
                sections.append({"title": fields[1], "rows": []})
            elif fields[0] == "row":
                sections[-1]["rows"].append((int(fields[1], 16), int(fields[2], 16), fields[3]))
            elif fields[0] == "program":
                sections[-1]["program"] = fields[1]
    return sections


def key_name_blocks(sections):
    """The key names as blocks, with code spans, for every renderer."""
    blocks = []
    for section in sections:
        rows = section["rows"]
        blocks.append(("heading", (3, "%s (%d %s)" % (section["title"], len(rows),
                                                         "row" if len(rows) == 1 else "rows"))))
        named = []
        characters = []
        for scan, char, name in rows:
            if name:
                if name not in named:
                    named.append(name)
            else:
                characters.append((scan, char))
        if characters and not named and all(scan == 0 for scan, _ in characters):
            blocks.append(("para", "Every character code from %02Xh to %02Xh, one row each: a character of "
                                   "the text that no row above names (a tab, a character from 80h up) is "
                                   "this key with scan code 0." % (characters[0][1], characters[-1][1])))
            continue
        if characters:
            shown = [chr(char) for _, char in characters if char != 0x20]
            blank = " and the blank (the space key)" if any(char == 0x20 for _, char in characters) else ""
            blocks.append(("para", "One character each, typed as itself%s:" % blank))
            blocks.append(("keys", shown))
        if named:
            blocks.append(("keys", named))
        if "program" in section:
            blocks.append(("para", "And %s, which no row holds: NAME is a program's, and it stands only "
                                   "at the start of a macro's body." % code_span(section["program"])))
    return blocks


def code_span(text):
    if "`" in text:
        return "`` %s ``" % text
    return "`%s`" % text


INLINE_CODE = re.compile(r"(`+) ?(.+?) ?\1")
NO_BREAK = "\x00"


# --- plain text (the DOS manual) ----------------------------------------

def to_text(blocks, title_line=None):
    out = []

    def plain(text):
        # Code spans lose their marks; a message (words, not a key name) and
        # punctuation alone (".", "<<") are quoted, or they would run into
        # the sentence.
        def unmarked(m):
            span = m.group(2)
            if not re.search(r"[A-Za-z0-9]", span) or ((" " in span or NO_BREAK in span) and not span.startswith("<")):
                return '"%s"' % span
            return span
        return INLINE_CODE.sub(unmarked, text)

    def wrap(text, indent="", hanging=None):
        # A key name is never broken across lines; a message may be.
        text = INLINE_CODE.sub(lambda m: m.group(0).replace(" ", NO_BREAK) if len(m.group(2)) <= 24
                               else m.group(0), text)
        lines = textwrap.wrap(plain(text), WIDTH - 2, initial_indent=indent,
                              subsequent_indent=hanging if hanging is not None else indent,
                              break_long_words=False, break_on_hyphens=False)
        return [line.replace(NO_BREAK, " ") for line in lines]

    for kind, data in blocks:
        if kind == "heading":
            level, text = data
            text = plain(text)
            if level == 1:
                out += [text.center(WIDTH).rstrip(), ("=" * len(text)).center(WIDTH).rstrip(), ""]
            else:
                out += ["", text, ("=" if level == 2 else "-") * len(text), ""]
        elif kind == "para":
            out += wrap(data) + [""]
        elif kind == "item":
            out += wrap(data, "  - ", "    ")
            out.append("")
        elif kind == "keys":
            names = "   ".join(name.replace(" ", NO_BREAK) for name in data)
            out += [line.replace(NO_BREAK, " ") for line in
                    textwrap.wrap(names, WIDTH - 2, initial_indent="  ", subsequent_indent="  ",
                                  break_long_words=False, break_on_hyphens=False)] + [""]
        elif kind in ("code", "itemcode"):
            indent = " " * (8 if kind == "itemcode" else 4)
            out += [indent + line if line else "" for line in code_lines(data)] + [""]
    # Items of one list stand without blank lines between them.
    text = "\n".join(out)
    text = re.sub(r"(\n  - [^\n]*(?:\n    [^\n]*)*)\n(?=\n  - )", r"\1", text)
    return text.rstrip("\n") + "\n"


def code_lines(lines):
    return [line.rstrip() for line in lines]


# --- Markdown (the README) ------------------------------------------------

def markdown_wrap(text, first, rest):
    # Lines of the README's width; a code span is never broken.
    text = INLINE_CODE.sub(lambda m: m.group(0).replace(" ", NO_BREAK), text)
    lines = textwrap.wrap(text, WIDTH, initial_indent=first, subsequent_indent=rest,
                          break_long_words=False, break_on_hyphens=False)
    return [line.replace(NO_BREAK, " ") for line in lines]


# The manual's opening sections, which the README tells in its own words.
README_LEAVES_OUT = ("What Keyvane does", "A first macro")


def to_markdown(blocks, demote=1):
    out = []
    previous = None
    skipping = False
    for kind, data in blocks:
        if kind == "heading" and data[0] <= 2:
            skipping = data[1] in README_LEAVES_OUT
        if skipping:
            continue
        if kind == "heading":
            level, text = data
            if level == 1:
                continue
            out += ["#" * (level + demote) + " " + text, ""]
        elif kind == "para":
            out += markdown_wrap(data, "", "") + [""]
        elif kind == "item":
            if previous == "item":
                out.pop()
            out += markdown_wrap(data, "- ", "  ") + [""]
        elif kind in ("code", "itemcode"):
            indent = " " * (6 if kind == "itemcode" else 4)
            out += [indent + line if line else "" for line in data] + [""]
        elif kind == "keys":
            out += markdown_wrap(" ".join(code_span(name) for name in data), "", "") + [""]
        previous = kind
    return "\n".join(out).rstrip("\n") + "\n"


# --- manual pages ---------------------------------------------------------

def roff_escape(text):
    text = text.replace("\\", "\\e").replace("-", "\\-")
    return text


def roff_inline(text):
    pieces = []
    last = 0
    for m in INLINE_CODE.finditer(text):
        pieces.append(roff_escape(text[last:m.start()]))
        pieces.append("\\fB" + roff_escape(m.group(2)) + "\\fR")
        last = m.end()
    pieces.append(roff_escape(text[last:]))
    line = "".join(pieces)
    if line.startswith((".", "'")):
        line = "\\&" + line
    return line


# The DOS spelling of a command in a code span, as Linux users type it:
# the converters in small letters, options with "-" ("/" starts a path).
CONVERTER_NAME = re.compile(r"\b(KVN2TXT|TXT2KVN)\b")
SLASH_OPTION = re.compile(r"(^|\s)/(?=[A-Za-z?](?:n|[0-9]+)?(?:\s|$))")


def linux_spelling(text):
    def span(m):
        code = CONVERTER_NAME.sub(lambda name: name.group(1).lower(), m.group(2))
        return m.group(1) + SLASH_OPTION.sub(r"\1-", code) + m.group(1)
    return INLINE_CODE.sub(span, text)


def linux_synopsis(name, blocks):
    """The lines of the Linux section's command blocks for one program."""
    lines = []
    in_linux = False
    for kind, data in blocks:
        if kind == "heading" and data[0] <= 2:
            in_linux = data[1] == LINUX_SECTION
        elif in_linux and kind == "code":
            lines += [line for line in data if line.split(" ", 1)[0] == name]
    return lines


def to_man(name, summary, blocks, see_also):
    # No hyphenation: a file name broken at the line's end reads as two.
    out = ['.TH %s 1 "" "Keyvane" "Keyvane manual"' % name.upper(), ".nh", ".SH NAME",
           "%s \\- %s" % (name, roff_escape(summary))]
    blocks = list(blocks)
    synopsis = linux_synopsis(name, blocks)
    # The first section is the description; its DOS command line gives way
    # to the Linux synopsis. Later sections keep their titles.
    if len(blocks) > 1 and blocks[0][0] == "heading" and blocks[1][0] == "code":
        blocks = blocks[2:]
    out += [".SH SYNOPSIS", ".nf"] + [roff_escape(line) for line in synopsis] + [".fi", ".SH DESCRIPTION"]
    for kind, data in blocks:
        if kind == "heading":
            level, text = data
            text = roff_inline(linux_spelling(text))
            out.append(".SH " + text.upper() if level <= 2 else ".SS " + text)
        elif kind == "para":
            out += [".PP", roff_inline(linux_spelling(data))]
        elif kind == "item":
            out += [".IP \\(bu 2", roff_inline(linux_spelling(data))]
        elif kind == "keys":
            out += [".PP", roff_inline(" ".join(code_span(name) for name in data))]
        elif kind in ("code", "itemcode"):
            # At the text's own indent: a message of 72 characters, as the
            # programs print it, still fits an 80-column terminal.
            out += [".PP", ".nf"] + [roff_escape(line) if not line.startswith((".", "'"))
                                     else "\\&" + roff_escape(line) for line in data] + [".fi"]
    out += [".SH SEE ALSO", ".BR %s (1)" % see_also, ".PP", roff_escape(MAN_SEE_ALSO)]
    return "\n".join(out) + "\n"


def sections_named(blocks, prefixes):
    """The level-2 sections whose heading starts with one of the prefixes."""
    chosen = []
    taking = False
    for kind, data in blocks:
        if kind == "heading" and data[0] <= 2:
            taking = data[0] == 2 and any(data[1].startswith(prefix) for prefix in prefixes)
        if taking:
            chosen.append((kind, data))
    return chosen


# --- README -------------------------------------------------------------

def readme_with(readme_text, reference):
    start = readme_text.find(README_START)
    end = readme_text.find(README_END)
    if start < 0 or end < start:
        raise SystemExit("README has no reference markers (%s ... %s)" % (README_START, README_END))
    return readme_text[:start] + README_START + "\n\n" + reference + "\n" + readme_text[end:]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True)
    parser.add_argument("--key-names", required=True)
    parser.add_argument("--text")
    parser.add_argument("--markdown")
    parser.add_argument("--man-dir")
    parser.add_argument("--update-readme")
    parser.add_argument("--check-readme")
    arguments = parser.parse_args()

    with open(arguments.source, encoding="utf-8") as f:
        source = f.readlines()
    names = key_name_blocks(read_key_names(arguments.key_names))
    blocks = []
    for kind, data in parse(source):
        blocks += names if kind == "keynames" else [(kind, data)]

    if arguments.text:
        text = to_text(blocks)
        data = text.replace("\n", "\r\n").encode("ascii")  # DOS text: fails on a non-ASCII character
        with open(arguments.text, "wb") as f:
            f.write(data)
    reference = to_markdown(blocks)
    if arguments.markdown:
        with open(arguments.markdown, "w", encoding="utf-8") as f:
            f.write(reference)
    if arguments.man_dir:
        for name, (summary, prefixes, see_also) in MAN_PAGES.items():
            with open("%s/%s.1" % (arguments.man_dir, name), "w", encoding="utf-8") as f:
                f.write(to_man(name, summary, sections_named(blocks, prefixes), see_also))
    if arguments.update_readme:
        with open(arguments.update_readme, encoding="utf-8") as f:
            old = f.read()
        new = readme_with(old, reference)
        if new != old:
            with open(arguments.update_readme, "w", encoding="utf-8") as f:
                f.write(new)
            print("updated the reference in %s" % arguments.update_readme)
    if arguments.check_readme:
        with open(arguments.check_readme, encoding="utf-8") as f:
            old = f.read()
        if readme_with(old, reference) != old:
            print("The README's reference differs from docs/manual.md: "
                  "cmake --build build --target readme_reference renders it again.")
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
