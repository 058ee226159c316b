"""KVNRES beside other people's keyboard programs, on the FreeDOS kernel
under QEMU, with KEYHOOK standing in for them.

A keyboard driver that enables interrupts and takes a few ticks before it
chains on (KEYHOOK SLOW), resident before or after the engine: keys typed
meanwhile come in nested, at the first IRET that enables interrupts. Every
key must still reach the engine once, with the shift keys it was typed
with: Ctrl+Alt+M typed as a quick chord opens the menu, and a macro key
typed right behind another key plays. A program before the engine that
reads a key out of the buffer right after the BIOS stored it (KEYHOOK EAT):
the engine must not take that key back, which would leave the buffer
reading as full of stale keys. And with nothing beside the engine: Alt
with the keypad's plus and minus, which QEMU's BIOS stores with F0h in the
character byte, start and stop a recording.
"""
import os
import re
import struct
import time
import unittest

import engine_support as support
import freedos_harness
import harness

SLOW_TICKS = 3
# Opening the menu and playing a macro several times makes a lost key all
# but certain to show when one can be lost.
ROUNDS = 4
# A lost chord never opens the menu, so a long wait costs nothing when the
# engine is right; under the memory manager on a loaded host the emulated
# machine runs several times slower than alone.
MENU_WAIT = 20
ORDERS = ("before", "after")
# The menu's chord with the left-hand keys, and with the right-hand ones,
# whose E0h prefixes make five bytes before the M key's release: with the
# slow handler installed before KVNRES, each byte comes in one level deeper
# inside the engine's own keyboard entry, since each level waits in the
# slow handler while the next byte's interrupt comes in after the BIOS's
# acknowledgement.
MENU_CHORDS = ("ctrl+alt+m", "control_r+alt_r+m")
MACROS = "".join("Macro:<F%d>\necho %s>%s.TXT<Enter>\nEndmacro\n" % (5 + n, name.lower(), name)
                 for n, name in enumerate(("ONE", "TWO")))
F5_WORD = 0x3F00
# Two reads of the machine's memory through QEMU's socket are a moment
# apart, and a loaded host may hold the machine back between them; the
# ticks lost to a full pool were dozens.
TICKS_BETWEEN_READS = 2


def tick_counts(dos):
    """KVNRES's count of the ticks its timer entry met, and the BIOS's: its
    segment from the timer vector (KEYHOOK hooks only the keyboard's), the
    count's offset from its link map."""
    with open(os.path.join(harness.build_dir(), "dos-work", "kvnres", "KVNRES.map")) as f:
        offset = int(re.search(r"\.bss\.ticksSeen\s+(0x[0-9a-f]+)", f.read()).group(1), 16)
    segment = dos.vectors([0x1C])[0x1C][0]
    engine = struct.unpack("<H", dos.read_far(segment, offset, 2))[0]
    bios = struct.unpack("<H", dos.read_far(0x40, 0x6C, 2))[0]
    return engine, bios


class FreeDosSlowKeyboardHandlerTests(freedos_harness.FreeDosTestCase):
    def test_the_menu_chord_and_a_macro_key_behind_another_with_a_slow_handler_before_or_after(self):
        for order in ORDERS:
            with self.subTest("slow handler %s the engine" % order):
                dos = self.freedos()
                dos.copy_programs("KVNRES", "KEYHOOK")
                dos.write_file("M.KVN", support.compile_listing(MACROS))
                slow = "KEYHOOK SLOW %d" % SLOW_TICKS
                dos.batch(*([slow, "KVNRES M"] if order == "before" else ["KVNRES M", slow]), "COMMAND")
                dos.start()
                dos.wait_for_prompt()
                engine_before, bios_before = tick_counts(dos)
                for round_number, chord in enumerate(MENU_CHORDS * ROUNDS):
                    with self.subTest(round=round_number, chord=chord):
                        dos.press(chord)
                        dos.wait_for_screen("Record", timeout=MENU_WAIT)
                        dos.press("Escape")
                        dos.wait_for_prompt()
                with self.subTest("every tick under the chords reached the engine"):
                    # Nested deeper than the entries' stacks hold, a tick is
                    # passed on, and the engine counts it at its next one.
                    engine_after, bios_after = tick_counts(dos)
                    engine_ticks = (engine_after - engine_before) & 0xFFFF
                    bios_ticks = (bios_after - bios_before) & 0xFFFF
                    self.assertLessEqual(abs(engine_ticks - bios_ticks), TICKS_BETWEEN_READS,
                                         "the engine counted %d ticks of %d" % (engine_ticks, bios_ticks))
                for key, name in (("F5", "ONE"), ("F6", "TWO")):
                    with self.subTest(macro=key):
                        # Backspace goes to the empty prompt, the macro key
                        # right behind it, while the slow handler still waits.
                        dos.press("BackSpace", delay_ms=0)
                        dos.press(key)
                        dos.wait_for_file(name + ".TXT", timeout=10)
                        dos.wait_for_prompt()
                dos.finish("exit\n")
                self.assertEqual(dos.read_file("ONE.TXT"), b"one\r\n")
                self.assertEqual(dos.read_file("TWO.TXT"), b"two\r\n")


class FreeDosKeyEaterTests(freedos_harness.FreeDosTestCase):
    def test_a_key_an_older_handler_ate_leaves_no_stale_keys(self):
        dos = self.freedos()
        dos.copy_programs("KVNRES", "KEYHOOK")
        dos.write_file("M.KVN", support.compile_listing(MACROS))
        dos.batch("KEYHOOK EAT %04X" % F5_WORD, "KVNRES M", "COMMAND")
        dos.start()
        dos.wait_for_prompt()
        # Keys in the buffer's memory that a tail put back behind the head
        # would bring back.
        dos.type_text("echo one>ONE.TXT\n")
        dos.wait_for_file("ONE.TXT", timeout=10)
        before = dos.wait_for_prompt().text()
        dos.press("F5")
        time.sleep(1)
        after = dos.wait_for_prompt().text()
        self.assertEqual(after, before, "nothing reached the prompt: the eaten key was not taken back")
        head, tail = struct.unpack("<2H", dos.read_far(0x40, 0x1A, 4))
        self.assertEqual(head, tail, "the buffer is empty")
        dos.type_text("echo ok>OK.TXT\n")
        dos.wait_for_file("OK.TXT", timeout=10)
        dos.wait_for_prompt()
        dos.finish("exit\n")
        self.assertEqual(dos.read_file("OK.TXT"), b"ok\r\n")
        self.assertFalse(dos.has_file("TWO.TXT"))


class FreeDosKeypadHotKeyTests(freedos_harness.FreeDosTestCase):
    def test_alt_with_the_keypad_plus_and_minus_record_and_stop(self):
        dos = self.freedos()
        dos.copy_programs("KVNRES")
        dos.batch("KVNRES", "COMMAND")
        dos.start()
        dos.wait_for_prompt()
        dos.press("alt+kp_add")
        dos.wait_for_screen("Record: Press the key", timeout=MENU_WAIT)
        dos.press("F7")
        dos.wait_for_prompt()
        dos.type_text("echo rec>>REC.TXT\n")
        dos.wait_for_file("REC.TXT", timeout=10)
        dos.wait_for_prompt()
        dos.press("alt+kp_subtract")
        dos.wait_for_prompt()
        dos.press("F7")
        dos.wait_for_screen(lambda screen: screen.text().count("echo rec>>REC.TXT") == 2, timeout=10,
                            what="the recorded command a second time")
        dos.wait_for_prompt()
        dos.finish("exit\n")
        self.assertEqual(dos.read_file("REC.TXT"), b"rec\r\nrec\r\n")


if __name__ == "__main__":
    unittest.main()
