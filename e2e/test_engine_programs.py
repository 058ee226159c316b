"""Macros for one program, with real keystrokes: one key, two macros. At
the prompt the general one plays; it starts KEYLOG, inside which the same
key plays the macro for KEYLOG. Under KVNRUN the same, with the command
interpreter as its child and KEYLOG run from there. And NAMEPROB: the
names as the engine reads them, from the memory block and from the path
behind the environment, the second being what DOS 3 offers.
"""
import time
import unittest

import engine_support as support
import harness

LISTING = (
    "KEYLOG's macro first: the general one takes the key everywhere else.\n"
    "Macro:<F5>\n"
    "<Program:keylog>kl\n"
    "Endmacro\n"
    "Macro:<F5>\n"
    "echo pr> PROMPT.TXT<Enter>KEYLOG POLL %04X P.LOG<Enter>\n"
    "Endmacro\n" % support.STOP_WORD)



class ProgramMacroChecks:
    """Mixed into a test case that gives session(): DOSBox below, FreeDOS in
    test_freedos_programs. Both keep the current PSP where the engine reads
    it and name each program's memory block, as DOS 4 and later do; where a
    DOS does neither, start-up says so (the host tests show it)."""

    def play_at_prompt_then_inside(self, dos):
        dos.wait_for_file("PROMPT.RDY")
        time.sleep(1.0)  # the nested shell prints its banner, then waits
        dos.press("F5")
        dos.wait_for_file("P.RDY")
        time.sleep(0.3)
        dos.press("F5")
        time.sleep(1.0)
        dos.press(support.STOP_KEY)
        time.sleep(0.5)
        dos.type_text("exit")
        dos.press("Return")
        dos.wait_until_finished()
        self.assertEqual(dos.read_file("PROMPT.TXT"), b"pr\r\n")
        inside = support.words_of(support.read_log(dos.read_file("P.LOG")))
        self.assertEqual(support.hex_words(inside), support.hex_words(support.key_words("kl")))

    def test_names_read_from_the_memory_block_and_from_the_environment(self):
        # NAMEPROB asks about its own name, 8 characters: whole, one short,
        # second of two, none named, a shorter name; from each source, with
        # its PSP given and with the one DOS keeps current; then with none.
        dos = self.session()
        dos.copy_programs("NAMEPROB")
        dos.batch("NAMEPROB N.TXT")
        dos.start()
        dos.wait_until_finished()
        expected = []
        for source in ("1 ", "1+", "2 ", "2+"):
            expected += [source + "a 0005", source + "b 8005", source + "c 0009", source + "d 0000", source + "e 8003"]
        expected += ["0 a 8005", "0 b 8005", "0 c 8009", "0 d 0000", "0 e 8003"]
        self.assertEqual(dos.read_file("N.TXT").decode("ascii").split("\r\n")[:-1], expected)

    def test_one_key_plays_the_prompts_macro_and_the_programs_macro(self):
        dos = support.resident_session(self, support.compile_listing(LISTING))
        dos.batch("ECHO ready> PROMPT.RDY", "COMMAND")
        dos.start()
        self.play_at_prompt_then_inside(dos)
        self.assertEqual(dos.read_file("RES.OUT"), b"")  # no word about unknown names

    def test_under_kvnrun_the_child_and_what_it_runs(self):
        dos = self.session()
        dos.copy_programs("KVNRUN", "KEYLOG")
        dos.write_file("M.KVN", support.compile_listing(LISTING))
        dos.batch("ECHO ready> PROMPT.RDY", "KVNRUN M.KVN COMMAND")
        dos.start()
        self.play_at_prompt_then_inside(dos)


class ProgramMacroTests(ProgramMacroChecks, harness.DosBoxTestCase):
    pass


if __name__ == "__main__":
    unittest.main()
