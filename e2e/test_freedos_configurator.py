"""KVNCFG on the FreeDOS kernel, answered with keys, with FreeCOM as the
command interpreter it runs for "cls": each answer waits for its question
on the screen. Esc at the first question changes nothing; answering every
question for both programs rewrites exactly the settings bytes of the
build's KVNRES.EXE and KVNRUN.EXE, and the configured KVNRES then draws its
menu in the new colours.
"""
import unittest

import freedos_harness
import harness
import test_configurator as configurator

VERSION = "What version of Keyvane do you want to configure?"
# Each question, then the keys that answer it.
ANSWERS = [
    (VERSION, ["Down", "Down", "Return"]),                            # Both
    ("What VIDEO option best suits your hardware?", ["Down", "Return"]),  # Snowchecked
    ("Choose a FOREGROUND color for NORMAL text.", ["Down", "Return"]),   # Black -> Blue
    ("Choose a BACKGROUND color for NORMAL text.", ["Return"]),
    ("Choose a FOREGROUND color for INVERSE text.", ["Return"]),
    ("Choose a BACKGROUND color for INVERSE text.", ["Return"]),
    ("How many characters do you want checked", ["Escape", "2", "5", "Return"]),
    ("Do you have and want to support an extended keyboard?", ["Down", "Return"]),  # Yes
]
CONFIGURED = bytes([0x01, 0x71, 0x1E, 25, 0x01])


class ConfiguratorTests(freedos_harness.FreeDosTestCase):
    def test_esc_then_every_question_answered_for_both_programs(self):
        files = {}
        for name in ("KVNRES", "KVNRUN"):
            with open(harness.dos_program(name), "rb") as f:
                files[name + ".EXE"] = f.read()
        dos = self.freedos()
        dos.copy_programs("KVNCFG")
        for name, data in files.items():
            dos.write_file(name, data)
        dos.batch("SET COMSPEC=A:\\COMMAND.COM")
        dos.run_program("KVNCFG", status="ESC.RC")
        dos.run_program("KVNCFG", status="CFG.RC")
        dos.batch("KVNRES > RES.OUT", "COMMAND")
        dos.start()

        dos.wait_for_screen(VERSION)
        dos.press("Escape")
        # KVNCFG clears the screen through FreeCOM on its way out.
        dos.wait_for_screen(lambda s: VERSION not in s.text())
        for question, keys in ANSWERS:
            dos.wait_for_screen(question)
            dos.press(*keys)
        dos.wait_for_prompt()
        dos.press("ctrl+alt+m")
        menu = dos.wait_for_screen(lambda s: "Keyvane" in s.row_text(0), timeout=5)
        self.assertEqual(menu.cell(0, 3), ("P", 0x1E))
        self.assertEqual(menu.cell(0, 4), ("a", 0x71))
        dos.press("Escape")
        dos.finish("exit\n")

        self.assertEqual(dos.exit_status("ESC.RC"), 0)
        self.assertEqual(dos.exit_status("CFG.RC"), 0)
        self.assertEqual(dos.read_file("RES.OUT"), b"")
        for name, before in files.items():
            with self.subTest(name):
                at = configurator.block_offset(before)
                after = dos.read_file(name)
                self.assertEqual(len(after), len(before))
                self.assertEqual(after[at:at + 16], configurator.MARKER + CONFIGURED)
                self.assertTrue(all(at + 11 <= i < at + 16 for i in configurator.differing_offsets(before, after)))


if __name__ == "__main__":
    unittest.main()
