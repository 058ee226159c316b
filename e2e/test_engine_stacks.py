"""Stack high-water marks of KVNRES and KVNRUN in DOSBox, for a measuring
build only:

    cmake -S . -B build-stack -DKEYVANE_DOS_STACK_REPORT=ON
    cmake --build build-stack -j && ctest --test-dir build-stack -R e2e_engine_stacks -V

A session drives every path that runs on the engine's stacks (macros into
three read styles, buffer feeding, the popup with its menu, the record,
clear, save and load prompts, pause and resume, completion); KVNRES's marks
are read out of its memory block by SURVEY STACKS, KVNRUN's come from its
report at exit. Each mark must stay inside the room the build gives it
(platform/dos/interrupt_stacks.h, the STACK sizes of platform/dos/
CMakeLists.txt); the figures are printed for the notes beside those sizes.
INT 13h and INT 28h are never called in DOSBox, so their marks stay 0 (INT 13h
has no reservation at all: it runs on the caller's stack), and nothing here
asks for the installation check (INT 2Fh): test_freedos_stacks drives those
on a real kernel with the checks of this file. Every reservation's floor
holds a canary word; no exit may find one overwritten.
The session runs once more with STACKHOG resident below the engines: older
handlers that take 330 bytes of whatever stack they are called on, which
must be the interrupted one, not a reservation.
"""
import os
import re
import sys
import time
import unittest

import engine_support as support
import harness

ENTRY_NAMES = ("KEYBOARD", "DISK", "KEYBOARD_SERVICE", "TIMER", "DOS_IDLE", "MULTIPLEX")
LISTING = (
    "Macro:<F5>\n"
    "ab<Delay:5>c<Delay All:2>ddd<Delay All:0><No Key>e<Pause Until:2><Enter><Esc>f\n"
    "Endmacro\n"
    "Macro:<F7>\n"
    "<Match Screen:1,1,C>xyz<Left Shift>q<Shift Clear>\n"
    "Endmacro\n"
    "Macro:<F8>\n"
    "echo one<Enter>\n"
    "Endmacro\n")


def measuring_build():
    cache = os.path.join(harness.build_dir(), "CMakeCache.txt")
    if not os.path.exists(cache):
        return False
    with open(cache) as f:
        return re.search(r"^KEYVANE_DOS_STACK_REPORT:BOOL=ON$", f.read(), re.M) is not None


def entry_budgets():
    with open(os.path.join(harness.source_dir(), "platform", "dos", "interrupt_stacks.h")) as f:
        text = f.read()
    return [int(re.search(r"#define %s_ENTRY_BYTES (\d+)" % name, text).group(1)) for name in ENTRY_NAMES]


def stack_layout(program):
    """(bottom, top) of a program's stack, from its link map."""
    with open(os.path.join(harness.build_dir(), "dos-work", program.lower(), program + ".map")) as f:
        text = f.read()
    symbol = lambda name: int(re.search(r"(0x[0-9a-f]+)\s+%s = " % name, text).group(1), 16)
    return symbol("__stack_bottom"), symbol("__stack_top")


def resident_marks(survey):
    """KVNRES's marks from SURVEY STACKS's file: (entries, popup depth,
    popup top, broken canaries). The first block that holds marks is the
    resident copy: a copy that ran later and ended (one that found it
    resident) can only have left its image higher up."""
    lines = [line for line in survey.decode("latin-1").split("\r\n") if line]
    if not lines:
        raise AssertionError("SURVEY STACKS found no marks in memory")
    words = [int(w) for w in lines[0].split()[1:]]
    entries = len(ENTRY_NAMES)
    return words[:entries], words[entries], words[entries + 1], words[entries + 3]


def check_marks(test, program, entries, popup, popup_top, canaries, report):
    """Each entry's mark inside its reservation, no canary broken, and the
    popup inside the program stack; appends the figures to report."""
    budgets = entry_budgets()
    test.assertEqual(len(entries), len(budgets), program + ": a mark for every entry")
    for name, used, budget in zip(ENTRY_NAMES, entries, budgets):
        test.assertLessEqual(used, budget, "%s %s entry" % (program, name))
    test.assertEqual(canaries, 0, program + ": an entry ran past its reservation's floor")
    bottom, top = stack_layout(program.split()[0])
    program_use = top - popup_top + popup
    test.assertLessEqual(program_use, top - bottom, program + " popup")
    report.append("%s: entries %s of %s; popup %d bytes below a top %d under the stack top: %d of %d"
                  % (program, entries, budgets, popup, top - popup_top, program_use, top - bottom))


def work_the_engine(dos):
    """Every path that runs on an engine stack, once or more."""
    steps = [("F5", 0.8), ("Return", 0.5), ("F7", 0.8), ("F8", 0.8),
             ("ctrl+alt+m", 0.4), ("Escape", 0.3),
             ("alt+equal", 0.4), ("F6", 0.3), ("type:hello", 0), ("alt+minus", 0.4), ("F6", 0.8),
             ("ctrl+alt+m", 0.4), ("s", 0.3)] + [("BackSpace", 0)] * 12 + [
             ("type:SAVED.KVN", 0), ("Return", 0.8),
             ("ctrl+alt+m", 0.4), ("l", 0.3), ("Return", 0.8),
             ("ctrl+alt+m", 0.4), ("c", 0.3), ("F6", 0.5),
             ("F5", 0.3), ("ctrl+alt+m", 0.4), ("p", 0.3), ("ctrl+alt+m", 0.4), ("p", 0.8), ("Return", 0.8),
             ("type:echo o", 0), ("grave", 0.8)]
    for key, pause in steps:
        if key.startswith("type:"):
            dos.type_text(key[5:])
        else:
            dos.press(key, delay_ms=30)
        time.sleep(pause)
    dos.press(support.STOP_KEY)


class StackMarkSessions:
    """The two sessions of a platform's stack test, which gives
    work_and_check_marks: the engine alone, and above older handlers that
    use a lot of whatever stack they are called on. Only measuring builds
    keep marks."""

    @classmethod
    def setUpClass(cls):
        if not measuring_build():
            raise unittest.SkipTest("not a measuring build (-DKEYVANE_DOS_STACK_REPORT=ON)")
        super().setUpClass()

    def test_marks_stay_inside_their_stacks(self):
        self.work_and_check_marks()

    def test_older_greedy_handlers_stay_off_the_engines_stacks(self):
        self.work_and_check_marks(below=["STACKHOG"])


class StackMarkTests(StackMarkSessions, harness.DosBoxTestCase):
    def work_and_check_marks(self, below=()):
        dos = self.dosbox(timeout=120)
        dos.copy_programs("KVNRES", "KVNRUN", "KEYLOG", "SURVEY", *below)
        dos.write_file("M.KVN", support.compile_listing(LISTING))
        logs = ["RUN", "RUNF", "POLL", "EXT", "BLOCK"]
        dos.batch(*below)
        dos.batch("KVNRUN M KEYLOG BLOCK %04X RUN.LOG > RUN.OUT" % support.STOP_WORD,
                  "KVNRUN -F M KEYLOG POLL %04X RUNF.LOG > RUNF.OUT" % support.STOP_WORD, "KVNRES M")
        for style in logs[2:]:
            dos.batch("KEYLOG %s %04X %s.LOG" % (style, support.STOP_WORD, style))
        dos.batch("SURVEY STACKS STACKS.TXT")
        dos.start()
        for name in logs:
            dos.wait_for_file(name + ".RDY")
            time.sleep(0.3)
            work_the_engine(dos)
        dos.wait_until_finished()

        report = []
        check_marks(self, "KVNRES", *resident_marks(dos.read_file("STACKS.TXT")), report)
        for name in ("RUN.OUT", "RUNF.OUT"):
            text = dos.read_file(name).decode("latin-1")
            entries = [int(n) for n in re.findall(r"int\w\w (\d+) of", text)]
            popup, top = re.search(r"popup (\d+) below (\d+)", text).groups()
            canaries = int(re.search(r"canaries broken (\d+)", text).group(1))
            check_marks(self, "KVNRUN " + name, entries, int(popup), int(top), canaries, report)
        sys.stderr.write("\n" + "".join(name + " below: " for name in below) + "\n".join(report) + "\n")


if __name__ == "__main__":
    unittest.main()
