"""./run.sh (tools/run-dosbox.sh) with a display: the drive it keeps
between starts, the files it updates and keeps, the programs on PATH, a
terminal without sound errors, and its second try when DOSBox fails at
start-up. DOSBox ends through "-c exit" after the autoexec. Without a
display: the script stops before it installs anything."""
import os
import shutil
import signal
import subprocess
import tempfile
import unittest

import harness

PROGRAMS = ("KVNRES", "KVNRUN", "KVN2TXT", "TXT2KVN", "KVNCFG")
SAMPLES = ("commands.txt", "editing.txt", "prompt.txt", "waiting.txt")


class RunScriptTests(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        missing = harness.missing_tools()
        if missing:
            raise harness.HarnessError("not installed: %s (%s)" % (", ".join(missing), harness.INSTALL_HINT))
        cls.xserver = harness.XServer().start()

    @classmethod
    def tearDownClass(cls):
        cls.xserver.stop()

    def setUp(self):
        # A build folder of its own: the script's drive lives in it.
        self.build = tempfile.mkdtemp(prefix="kvn-run-")
        self.addCleanup(shutil.rmtree, self.build, True)
        os.mkdir(os.path.join(self.build, "dos"))
        for program in PROGRAMS:
            shutil.copy(harness.dos_program(program), os.path.join(self.build, "dos"))
        shutil.copy(harness.host_program("txt2kvn"), self.build)
        self.drive = os.path.join(self.build, "dosbox-c")

    def start(self, *commands, path_first=None):
        arguments = [os.path.join(harness.source_dir(), "tools", "run-dosbox.sh"), "--no-build"]
        for command in commands + ("exit",):
            arguments += ["-c", command]
        environment = dict(os.environ, KEYVANE_BUILD_DIR=self.build, DISPLAY=self.xserver.display,
                           HOME=self.build)
        # The script keeps sound off itself: a driver set here would hide
        # what a user sees on a machine without a sound card.
        environment.pop("SDL_AUDIODRIVER", None)
        if path_first:
            environment["PATH"] = path_first + os.pathsep + environment["PATH"]
        # A session of its own, so that a hang ends the script and its
        # DOSBox together (by the group's id).
        process = subprocess.Popen(arguments, env=environment, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                   stderr=subprocess.STDOUT, start_new_session=True)
        try:
            output, _ = process.communicate(timeout=60)
        except subprocess.TimeoutExpired:
            os.killpg(process.pid, signal.SIGKILL)
            process.communicate()
            raise
        return process.returncode, output.decode("latin-1")

    def drive_file(self, name):
        with open(os.path.join(self.drive, name), "rb") as f:
            return f.read()

    def change_build_program(self, name, data):
        with open(os.path.join(self.build, "dos", name), "ab") as f:
            f.write(data)

    def test_first_start_fills_the_drive_and_runs_the_autoexec(self):
        status, output = self.start("echo started> STARTED.TXT")
        self.assertEqual(status, 0, output)
        names = set(os.listdir(self.drive))
        self.assertTrue({p + ".EXE" for p in PROGRAMS} | set(SAMPLES) | {"PROMPT.KVN"} <= names, names)
        self.assertEqual(self.drive_file("KVNRES.EXE"), open(harness.dos_program("KVNRES"), "rb").read())
        self.assertTrue(self.drive_file("PROMPT.KVN").startswith(b"KVN1.0"))
        self.assertIn("STARTED.TXT", names)
        self.assertNotIn("ALSA", output)

    def test_the_programs_are_found_from_any_folder(self):
        status, output = self.start("MD SUB", "CD SUB", "TXT2KVN /? > USAGE.TXT", "KVN2TXT /? >> USAGE.TXT",
                                    "CD \\")
        self.assertEqual(status, 0, output)
        usage = self.drive_file(os.path.join("SUB", "USAGE.TXT")).decode("latin-1")
        self.assertRegex(usage, r"(?i)usage: +txt2kvn")
        self.assertRegex(usage, r"(?i)usage: +kvn2txt")

    def test_the_drive_is_kept_and_only_unchanged_copies_are_updated(self):
        self.assertEqual(self.start()[0], 0)
        # A file made in DOSBox, and KVNRES.EXE changed on the drive (as
        # KVNCFG does).
        self.assertEqual(self.start("echo mine> MINE.TXT")[0], 0)
        with open(os.path.join(self.drive, "KVNRES.EXE"), "ab") as f:
            f.write(b"settings")
        changed_on_drive = self.drive_file("KVNRES.EXE")
        # Then a new build of both KVNRES and KVN2TXT.
        self.change_build_program("KVNRES.EXE", b"new build")
        self.change_build_program("KVN2TXT.EXE", b"new build")
        status, output = self.start()
        self.assertEqual(status, 0, output)
        self.assertEqual(self.drive_file("MINE.TXT").strip(), b"mine")
        self.assertEqual(self.drive_file("KVNRES.EXE"), changed_on_drive)
        self.assertIn("kept KVNRES.EXE on drive C: it was changed there", output)
        self.assertTrue(self.drive_file("KVN2TXT.EXE").endswith(b"new build"))
        self.assertIn("updated KVN2TXT.EXE on drive C:", output)
        self.assertNotIn("TXT2KVN.EXE", output)
        # A file deleted from the drive comes back as the build's.
        os.remove(os.path.join(self.drive, "KVNRES.EXE"))
        self.assertEqual(self.start()[0], 0)
        self.assertTrue(self.drive_file("KVNRES.EXE").endswith(b"new build"))

    def test_dosbox_that_fails_at_start_up_is_started_once_more(self):
        wrappers = os.path.join(self.build, "wrappers")
        os.mkdir(wrappers)
        attempts = os.path.join(self.build, "attempts")
        real = shutil.which("dosbox")
        for name, first_failures in (("once", 1), ("always", 99)):
            folder = os.path.join(wrappers, name)
            os.mkdir(folder)
            with open(os.path.join(folder, "dosbox"), "w") as f:
                f.write('#!/bin/bash\necho x >> %s\n[ $(wc -l < %s) -le %d ] && '
                        '{ echo "Exit to error: Can\'t init SDL" >&2; exit 1; }\nexec %s "$@"\n'
                        % (attempts, attempts, first_failures, real))
            os.chmod(os.path.join(folder, "dosbox"), 0o755)
        with self.subTest("fails once"):
            status, output = self.start(path_first=os.path.join(wrappers, "once"))
            self.assertEqual(status, 0, output)
            self.assertIn("trying once more", output)
        os.remove(attempts)
        with self.subTest("fails every time"):
            status, output = self.start(path_first=os.path.join(wrappers, "always"))
            self.assertEqual(status, 1, output)
            with open(attempts) as f:
                self.assertEqual(len(f.read().split()), 2)


def free_display():
    """A display number that no X server on this machine has taken."""
    number = 90
    while os.path.exists("/tmp/.X11-unix/X%d" % number) or os.path.exists("/tmp/.X%d-lock" % number):
        number += 1
    return ":%d" % number


class WithoutDisplayTests(unittest.TestCase):
    """The script in a copy of tools/ whose install-packages.sh only notes
    that it ran."""

    def test_no_display_stops_the_script_before_any_package_is_installed(self):
        root = tempfile.mkdtemp(prefix="kvn-run-root-")
        self.addCleanup(shutil.rmtree, root, True)
        os.mkdir(os.path.join(root, "tools"))
        shutil.copy(os.path.join(harness.source_dir(), "tools", "run-dosbox.sh"), os.path.join(root, "tools"))
        installer = os.path.join(root, "tools", "install-packages.sh")
        marker = os.path.join(root, "installer-ran")
        with open(installer, "w") as f:
            f.write("#!/bin/bash\ntouch %s\nexit 1\n" % marker)
        os.chmod(installer, 0o755)
        for case, display, message in (("no DISPLAY", None, "No DISPLAY"),
                                       ("a display that does not answer", free_display(), "does not answer")):
            with self.subTest(case):
                environment = dict(os.environ, KEYVANE_BUILD_DIR=os.path.join(root, "build"))
                environment.pop("DISPLAY", None)
                if display:
                    environment["DISPLAY"] = display
                done = subprocess.run([os.path.join(root, "tools", "run-dosbox.sh")], env=environment,
                                      stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                      timeout=60)
                output = done.stdout.decode("latin-1")
                self.assertEqual(done.returncode, 1, output)
                self.assertIn(message, output)
                self.assertFalse(os.path.exists(marker), output)
                self.assertFalse(os.path.exists(os.path.join(root, "build")), output)


if __name__ == "__main__":
    unittest.main()
