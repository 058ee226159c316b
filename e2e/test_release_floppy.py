"""The release's floppy image as a user gets it: mounted as drive A: in
DOSBox, its TXT2KVN compiles a listing and its KVNRES plays the macro at
the prompt."""
import os
import shutil

import harness

MACROS = b"Macro:<F5>\r\necho played> PLAYED.TXT<Enter>exit<Enter>\r\nEndmacro\r\n"


class ReleaseFloppyTests(harness.DosBoxTestCase):
    def test_kvnres_from_the_floppy_plays_a_macro_compiled_by_its_txt2kvn(self):
        image = os.path.join(harness.build_dir(), "release", "KEYVANE.IMG")
        self.assertTrue(os.path.exists(image), "no %s: cmake --build build --target release" % image)
        dos = self.dosbox()
        # A copy, so that DOSBox never writes into the build's image.
        floppy = os.path.join(dos.workdir, "KEYVANE.IMG")
        shutil.copyfile(image, floppy)
        dos.write_file("MINE.TXT", MACROS)
        dos.batch('imgmount a "%s" -t floppy' % floppy, "DIR A: /B > FLOPPY.LST")
        dos.run_program("A:\\TXT2KVN MINE.TXT MINE.KVN", output="TXT2KVN.MSG", status="TXT2KVN.RC")
        dos.run_program("A:\\KVNRES MINE.KVN", output="KVNRES.MSG", status="KVNRES.RC")
        dos.batch("ECHO ready> READY.MRK", "COMMAND")
        dos.start()
        dos.wait_for_file("READY.MRK")
        dos.press("F5")
        dos.wait_until_finished()
        listed = dos.read_file("FLOPPY.LST").decode("latin-1").split()
        self.assertTrue({"KVNRES.EXE", "TXT2KVN.EXE", "KEYVANE.TXT", "SAMPLES"} <= set(listed), listed)
        self.assertEqual(dos.exit_status("TXT2KVN.RC"), 0, dos.read_file("TXT2KVN.MSG"))
        self.assertEqual(dos.exit_status("KVNRES.RC"), 0, dos.read_file("KVNRES.MSG"))
        self.assertEqual(dos.read_file("KVNRES.MSG"), b"")
        self.assertEqual(dos.read_file("PLAYED.TXT").strip(), b"played")
