"""KVNRES loaded high on FreeDOS under the 386 memory manager, as most real
DOS PCs ran it: DOS in V86 mode and in the HMA, upper memory blocks linked
into the memory chain past the top of conventional memory.

One session shows that the machine really runs that way (the CPU in V86
mode at the prompt, the manager's own report of its upper memory), loads
KVNRES with LH into an upper memory block and leaves conventional memory
as it was, loads a second file into that copy, opens the menu, plays a
macro, records one and saves it, and removes the copy with /U, which gives
the upper memory block back (the whole chain as before, upper memory
included). KVNRUN then plays the saved recording into a program.

With less upper memory than KVNRES and a large store need, the program
block goes high and the store low, in a block of its own; /U frees both.
"""
import re
import time
import unittest

import engine_support as support
import freedos_harness
import test_freedos_popup as popup
import test_one_copy as one_copy

# Conventional memory ends where the video memory begins; every block from
# here on is upper memory.
UPPER_MEMORY_START = 0xA000
PROTECTED_MODE = 0x0001  # CR0, the machine status word's low bit
V86_MODE = 0x20000       # EFLAGS VM
# The CPU spends a little of its time in the manager's own protected-mode
# code (reflected interrupts, trapped HLT and ports): a few looks at the
# prompt find it in V86 mode.
REGISTER_LOOKS = 40
# Upper memory from CD2Ch to D7FFh only (the manager told to leave the rest
# alone): room for KVNRES, not for a store of 40,000 bytes behind it.
SMALL_UPPER_MEMORY = freedos_harness.MANAGER_OPTIONS + " X=D800-E7FF"
LARGE_STORE_BYTES = 40000
RECORDED = "echo hi"
SECOND_FILE = "Macro:<F5>\necho second> PLAYED.TXT<Enter>\nEndmacro\n"


def blocks(text):
    """SURVEY UPPER's lines as (header segment, owner, paragraphs, name)."""
    rows = []
    for line in text.decode("latin-1").split("\r\n"):
        match = re.fullmatch(r"([0-9A-F]{4}) owner ([0-9A-F]{4}) paragraphs (\d+) name ?(\S*)", line)
        if match:
            rows.append((int(match.group(1), 16), int(match.group(2), 16), int(match.group(3)), match.group(4)))
    return rows


def whole_chain(text):
    """The chain as (segment, owner, paragraphs), free neighbours as one
    block: a kernel may leave them apart until its next allocation."""
    chain = []
    for segment, owner, paragraphs, _ in blocks(text):
        if owner == 0 and chain and chain[-1][1] == 0:
            chain[-1] = (chain[-1][0], 0, chain[-1][2] + 1 + paragraphs)
        else:
            chain.append((segment, owner, paragraphs))
    return chain


def conventional(text):
    return [line for line in one_copy.memory_chain(text) if int(line.split()[0], 16) < UPPER_MEMORY_START]


def supplied_upper_memory(report):
    """The segment range the manager's report gives its UMBs ("UMB supplied
    at cd2c-e7ff")."""
    match = re.search(r"UMB supplied at ([0-9a-fA-F]{4})-([0-9a-fA-F]{4})", report.decode("latin-1"))
    if not match:
        raise AssertionError("the manager reports no upper memory: %r" % report)
    return int(match.group(1), 16), int(match.group(2), 16)


class LoadedHighTests(freedos_harness.FreeDosTestCase):
    memory_manager = True

    def assert_v86_mode(self, dos):
        looks = []
        for _ in range(REGISTER_LOOKS):
            registers = dos.cpu_registers()
            looks.append((registers["CR0"], registers["EFL"]))
            if registers["EFL"] & V86_MODE:
                break
            time.sleep(0.02)
        self.assertTrue(all(cr0 & PROTECTED_MODE for cr0, _ in looks), "CR0 at the prompt: %r" % looks)
        self.assertTrue(any(flags & V86_MODE for _, flags in looks), "EFLAGS at the prompt: %r" % looks)

    def record_and_save(self, dos, back):
        dos.press("alt+equal")
        dos.wait_for_screen(popup.row_zero_is(popup.RECORD_PROMPT), timeout=5)
        dos.press("F6")
        dos.wait_for_screen(back, timeout=5)
        dos.type_text(RECORDED)
        dos.press("alt+minus")
        time.sleep(0.3)  # the stop runs in a popup of its own, for a moment
        dos.wait_for_screen(back, timeout=5)
        dos.type_text("\n")
        dos.wait_for_prompt()
        dos.press("ctrl+alt+m")
        dos.wait_for_screen(popup.row_zero_is(popup.IDLE_MENU), timeout=5)
        dos.press("s")
        dos.wait_for_screen(popup.row_zero_starts(" Save:"), timeout=5)
        dos.press("Escape")  # clears the name offered, the file loaded last
        dos.type_text("REC.KVN\n")
        dos.wait_for_screen(back, timeout=10)

    def test_kvnres_loaded_high_works_and_its_removal_gives_the_upper_block_back(self):
        dos = self.freedos()
        dos.copy_programs("KVNRES", "KVNRUN", "KEYLOG", "SURVEY")
        dos.write_file("M.KVN", support.compile_listing("Macro:<F5>\necho first> PLAYED.TXT<Enter>\nEndmacro\n"))
        dos.write_file("B.KVN", support.compile_listing(SECOND_FILE))
        dos.batch("A:\\%s > JEMM.TXT" % freedos_harness.MEMORY_MANAGER,
                  "SURVEY VECTORS V0.TXT", "SURVEY UPPER M0.TXT")
        dos.run_program("LH KVNRES M", output="RES.OUT", status="RES.RC")
        dos.batch("SURVEY UPPER M1.TXT")
        dos.run_program("KVNRES B", output="B.OUT", status="B.RC")
        dos.batch("@ECHO OFF", "CLS", "ECHO " + popup.FIRST_ROW_TEXT, "COMMAND")
        dos.run_program("KVNRES /U", output="U.OUT", status="U.RC")
        dos.batch("SURVEY UPPER M2.TXT", "SURVEY VECTORS V2.TXT",
                  "KVNRUN REC KEYLOG BLOCK %04X RUN.LOG" % support.STOP_WORD)
        dos.start()
        dos.wait_for_screen(popup.FIRST_ROW_TEXT)
        dos.wait_for_prompt()
        self.assert_v86_mode(dos)

        first_row = dos.screen().row_bytes(0)
        back = popup.row_zero_is(first_row)
        dos.press("ctrl+alt+m")
        dos.wait_for_screen(popup.row_zero_is(popup.IDLE_MENU), timeout=5)
        dos.press("Escape")
        dos.wait_for_screen(back, timeout=5)
        dos.press("F5")
        dos.wait_for_file("PLAYED.TXT", timeout=10)
        dos.wait_for_prompt()
        self.record_and_save(dos, back)
        dos.press("F6")
        dos.wait_for_screen(lambda s: s.cursor_line().endswith(">" + RECORDED), timeout=5)
        dos.type_text("> PLAY.TXT\nexit\n")

        # The batch goes on: the removal, then KVNRUN with the saved file.
        dos.wait_for_file("RUN.RDY", timeout=30)
        time.sleep(0.3)  # KEYLOG writes its mark just before its first read
        dos.press("F6")
        time.sleep(0.8)  # fed keys go into the buffer at the ticks after the press
        dos.press(support.STOP_KEY)
        dos.wait_until_finished()

        with self.subTest("loaded high"):
            self.assertEqual(dos.read_file("RES.OUT"), b"")
            self.assertEqual(dos.exit_status("RES.RC"), 0)
            low, high = supplied_upper_memory(dos.read_file("JEMM.TXT"))
            before, loaded = dos.read_file("M0.TXT"), dos.read_file("M1.TXT")
            resident = [b for b in blocks(loaded) if b[3] == "KVNRES"]
            self.assertEqual(len(resident), 1, one_copy.memory_chain(loaded))
            header, owner, paragraphs, _ = resident[0]
            self.assertTrue(low <= header and header + paragraphs <= high, "KVNRES at %04X" % header)
            self.assertEqual(owner, header + 1, "the block is the program's own")
            # Nothing of it below: its environment given back, its store in
            # its own block; and that block is all it added.
            self.assertEqual(conventional(loaded), conventional(before))
            used_before, used_loaded = one_copy.memory_in_use(before)[0], one_copy.memory_in_use(loaded)[0]
            self.assertEqual(sorted(set(used_loaded) - set(used_before)), ["%04X owner %04X paragraphs %d" % resident[0][:3]])
            self.assertTrue(set(used_before) <= set(used_loaded))
        with self.subTest("the menu, a macro loaded into the copy, a recording saved"):
            self.assertEqual(dos.read_file("B.OUT"), b"[B.kvn] loaded into the resident KVNRES.\r\n")
            self.assertEqual(dos.read_file("PLAYED.TXT"), b"second\r\n")
            self.assertEqual(dos.read_file("PLAY.TXT"), b"hi\r\n")
            # The store holds the macro loaded into the copy, then the recording.
            expected = support.compile_listing(SECOND_FILE + "Macro:<F6>\n%s\nEndmacro\n" % RECORDED)
            self.assertEqual(support.list_macro_file(dos.read_file("REC.KVN")), support.list_macro_file(expected))
        with self.subTest("removed"):
            self.assertEqual(dos.read_file("U.OUT"), b"KVNRES removed from memory.\r\n")
            self.assertEqual(dos.exit_status("U.RC"), 0)
            self.assertEqual(dos.read_file("V2.TXT"), dos.read_file("V0.TXT"))
            removed = dos.read_file("M2.TXT")
            self.assertEqual(whole_chain(removed), whole_chain(before))
        with self.subTest("KVNRUN"):
            self.assertEqual(support.words_of(support.read_log(dos.read_file("RUN.LOG"))),
                             support.key_words(RECORDED))

    def test_a_store_too_large_for_the_upper_block_goes_low_and_the_removal_frees_both(self):
        dos = self.freedos(memory_manager=SMALL_UPPER_MEMORY)
        dos.copy_programs("KVNRES", "KEYLOG", "SURVEY")
        dos.write_file("M.KVN", support.compile_listing("Macro:<F5>\nabc\nEndmacro\n"))
        dos.batch("SURVEY UPPER M0.TXT")
        dos.run_program("LH KVNRES /B%d M" % LARGE_STORE_BYTES, output="RES.OUT", status="RES.RC")
        dos.batch("SURVEY UPPER M1.TXT", "KEYLOG BLOCK %04X KEYS.LOG" % support.STOP_WORD)
        dos.run_program("KVNRES /U", output="U.OUT", status="U.RC")
        dos.batch("SURVEY UPPER M2.TXT")
        one_copy.play_macros(dos, "F5")

        self.assertEqual(dos.read_file("RES.OUT"), b"")
        self.assertEqual(dos.exit_status("RES.RC"), 0)
        loaded = blocks(dos.read_file("M1.TXT"))
        program = [b for b in loaded if b[3] == "KVNRES"]
        self.assertEqual(len(program), 1, loaded)
        self.assertGreaterEqual(program[0][0], UPPER_MEMORY_START, "the program block loaded high")
        psp = program[0][0] + 1
        store = [b for b in loaded if b[1] == psp and b[0] != program[0][0]]
        self.assertEqual(len(store), 1, loaded)
        self.assertLess(store[0][0], UPPER_MEMORY_START, "the store below")
        self.assertGreaterEqual(store[0][2] * 16, LARGE_STORE_BYTES)
        self.assertEqual(one_copy.logged_words(dos), support.key_words("abc"))
        self.assertEqual(dos.read_file("U.OUT"), b"KVNRES removed from memory.\r\n")
        self.assertEqual(whole_chain(dos.read_file("M2.TXT")), whole_chain(dos.read_file("M0.TXT")))


if __name__ == "__main__":
    unittest.main()
