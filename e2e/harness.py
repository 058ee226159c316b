"""DOSBox under Xvfb, driven from unittest, for Keyvane's end-to-end tests.

A test states what drive C: holds, which batch lines run and which keys are
typed; it gets back the drive's files, and on failure a screenshot and a
copy of the drive. Every wait has a bound, so a lost key or a hung program
fails the test instead of hanging it, and the harness stops exactly the
processes it started.

    class ConverterTests(harness.DosBoxTestCase):
        def test_listing(self):
            with self.dosbox() as dos:
                dos.copy_programs("KVN2TXT")
                dos.write_file("IN.KVN", data)
                dos.run_program("KVN2TXT IN.KVN OUT.TXT", output="OUT.MSG", status="OUT.RC")
                dos.run()                       # the whole batch, up to its end
                self.assertEqual(dos.exit_status("OUT.RC"), 0)
                self.assertEqual(dos.read_file("OUT.TXT"), expected)

Interactive tests start the batch, wait for a file the program writes once
it waits for keys, type, and wait for the end:

            with self.dosbox() as dos:
                dos.batch("KVNRES", "ECHO ready> READY.MRK", "EDITOR")
                dos.start()
                dos.wait_for_file("READY.MRK")
                dos.type_text("hello")
                dos.press("ctrl+alt+m")
                dos.wait_until_finished()

Python 3 standard library only.
"""

import atexit
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

REQUIRED_TOOLS = ("dosbox", "Xvfb", "xdotool", "xdpyinfo")
# Exit code that tells CTest a test was skipped (SKIP_RETURN_CODE).
SKIP_EXIT_CODE = 77
# Where a missing tool comes from.
INSTALL_HINT = "tools/install-packages.sh installs them"

DEFAULT_CYCLES = 20000
DEFAULT_TIMEOUT = 60.0
# xdotool needs at least 12 ms between keys or DOSBox drops some.
KEY_DELAY_MS = 20
POLL_SECONDS = 0.05

# The batch file the test's lines go into, and the marks the harness adds
# around it: the end mark lets the harness take the final screenshot while
# DOSBox waits at PAUSE, then a key lets autoexec reach its "exit".
BATCH_NAME = "TEST.BAT"
END_MARK = "~END.MRK"


def missing_tools():
    """The programs the harness needs that are not on PATH."""
    return [tool for tool in REQUIRED_TOOLS if shutil.which(tool) is None]


def build_dir():
    return os.environ.get("KEYVANE_BUILD_DIR", os.path.join(source_dir(), "build"))


def source_dir():
    return os.environ.get("KEYVANE_SOURCE_DIR", os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def dos_program(name):
    """Path of a DOS program of the build, e.g. dos_program("TXT2KVN")."""
    for folder in ("dos", "dos-test"):
        path = os.path.join(build_dir(), folder, name.upper() + ".EXE")
        if os.path.exists(path):
            return path
    raise HarnessError("%s.EXE is not built in %s" % (name.upper(), build_dir()))


def host_program(name):
    """Path of a host build of a program, e.g. host_program("txt2kvn")."""
    path = os.path.join(build_dir(), name)
    if not os.path.exists(path):
        raise HarnessError("%s is not built" % path)
    return path


def artifacts_dir():
    folder = os.environ.get("KEYVANE_E2E_ARTIFACTS", os.path.join(build_dir(), "e2e-artifacts"))
    os.makedirs(folder, exist_ok=True)
    return folder


class HarnessError(AssertionError):
    """Something in DOSBox did not happen in time; fails the test."""


def _wait(condition, timeout, what):
    deadline = time.monotonic() + timeout
    while True:
        result = condition()
        if result:
            return result
        if time.monotonic() >= deadline:
            raise HarnessError("timed out after %.1f s waiting for %s" % (timeout, what))
        time.sleep(POLL_SECONDS)


# Every Xvfb and DOSBox the harness started and has not stopped yet, so that
# they end with the test run even when it is cut short.
_running = []


def _start_process(arguments, **options):
    process = subprocess.Popen(arguments, **options)
    _running.append(process)
    return process


def _stop_process(process, grace=3.0):
    """Ends one process we started, politely first."""
    if process is None:
        return
    if process.poll() is None:
        process.send_signal(signal.SIGTERM)
        try:
            process.wait(timeout=grace)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
    if process in _running:
        _running.remove(process)


@atexit.register
def _stop_everything_left():
    for process in reversed(list(_running)):
        _stop_process(process)


class XServer:
    """One Xvfb display on a free display number (Xvfb picks it: -displayfd)."""

    def __init__(self, timeout=15.0):
        self.timeout = timeout
        self.process = None
        self.display = None

    def start(self):
        read_end, write_end = os.pipe()
        # -noreset: without it the server resets when its last client
        # leaves, and a client connecting in that moment is refused.
        self.process = _start_process(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        try:
            number = self._read_display_number(read_end)
        finally:
            os.close(read_end)
        self.display = ":%s" % number
        _wait(self._answers, self.timeout, "Xvfb on %s to answer" % self.display)
        return self

    def _read_display_number(self, fd):
        deadline = time.monotonic() + self.timeout
        text = b""
        os.set_blocking(fd, False)
        while not text.endswith(b"\n"):
            if self.process.poll() is not None:
                raise HarnessError("Xvfb ended at start-up with code %d" % self.process.returncode)
            if time.monotonic() >= deadline:
                raise HarnessError("Xvfb did not report a display number")
            try:
                chunk = os.read(fd, 32)
                text += chunk
            except BlockingIOError:
                time.sleep(POLL_SECONDS)
        return int(text.strip())

    def _answers(self):
        return subprocess.run(["xdpyinfo", "-display", self.display],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0

    def stop(self):
        _stop_process(self.process)
        self.process = None

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.stop()


class DriveSession:
    """What a DOSBox and a FreeDOS session share: a host folder that becomes
    drive C:, the batch lines run there, and the drive's files read back
    after the end (names matched without regard to case, as DOS does).

    A test that must behave the same on both platforms writes its drive and
    batch through these methods only and asks its test case's session().
    """

    def __init__(self, name, timeout):
        self.name = name
        self.timeout = timeout
        self.workdir = tempfile.mkdtemp(prefix="kvn-e2e-")
        self.drive = os.path.join(self.workdir, "drive")
        os.mkdir(self.drive)
        self.lines = []
        self.label_count = 0
        self.kept = False
        self.owned = False  # a SessionTestCase keeps or removes the work folder
        self.started_at = None
        self.elapsed = None

    # --- the drive and the batch, before start() -------------------------

    def copy_in(self, path, name=None):
        """Copies a host file onto drive C: (under its own name by default)."""
        shutil.copyfile(path, os.path.join(self.drive, name or os.path.basename(path)))

    def copy_programs(self, *names):
        """Copies DOS programs of the build onto drive C: ("KVNRES", ...)."""
        for name in names:
            self.copy_in(dos_program(name))

    def write_file(self, name, data):
        """Writes bytes (or text, as is) to a file on drive C:; the name may
        hold DOS folders ("SUB\\X.TXT")."""
        if isinstance(data, str):
            data = data.encode("latin-1")
        target = os.path.join(self.drive, *name.replace("\\", "/").split("/"))
        os.makedirs(os.path.dirname(target), exist_ok=True)
        with open(target, "wb") as f:
            f.write(data)

    def batch(self, *lines):
        """Appends DOS command lines to the batch file."""
        self.lines.extend(lines)

    def run_program(self, command, output=None, status=None):
        """Appends a command whose standard output goes to the file output
        and whose exit code (0, or 1 for any code of 1 and above, which is
        all ERRORLEVEL can tell in a few lines) goes to the file status."""
        self.lines.append(command + (" > " + output if output else ""))
        if status:
            # DOSBox opens the redirection of an IF line even when the
            # condition is false, so each ECHO stands on a line of its own.
            self.label_count += 1
            failed, done = "FAIL%d" % self.label_count, "DONE%d" % self.label_count
            self.lines += ["IF ERRORLEVEL 1 GOTO " + failed, "ECHO 0> " + status, "GOTO " + done,
                           ":" + failed, "ECHO 1> " + status, ":" + done]

    def batch_bytes(self):
        """The batch file as DOS reads it: CR LF line ends."""
        return "".join(line + "\r\n" for line in self.lines).encode("latin-1")

    # --- results ------------------------------------------------------------

    def files(self):
        """Names of the files on drive C: as the session left them."""
        return sorted(os.listdir(self.drive))

    def read_file(self, name):
        """Bytes of a file on drive C:; the name is matched without regard to
        case, as DOS does (DOSBox creates names in upper case)."""
        path = self._path_of(name)
        if not path:
            raise AssertionError("%s is not on drive C: (files: %s)" % (name, ", ".join(self.files())))
        with open(path, "rb") as f:
            return f.read()

    def has_file(self, name):
        return bool(self._path_of(name))

    def exit_status(self, status_file):
        """The exit status that run_program() recorded: 0 or 1."""
        return int(self.read_file(status_file).strip())

    def _path_of(self, name):
        wanted = name.upper().replace("\\", "/")
        folder, _, base = wanted.rpartition("/")
        directory = self.drive
        for part in filter(None, folder.split("/")):
            match = [entry for entry in os.listdir(directory) if entry.upper() == part]
            if not match:
                return None
            directory = os.path.join(directory, match[0])
        for entry in os.listdir(directory):
            if entry.upper() == base:
                return os.path.join(directory, entry)
        return None

    # --- context manager ----------------------------------------------------

    def __enter__(self):
        return self

    def __exit__(self, kind, value, trace):
        try:
            if kind is not None:
                self.keep_artifacts(value)
        finally:
            self.stop()
            if not self.owned:
                self.remove()  # the artifacts folder has a copy of what matters
        return False

    def stop(self):
        raise NotImplementedError

    def keep_artifacts(self, error):
        raise NotImplementedError

    def remove(self):
        """Removes the work folder, unless KEYVANE_E2E_KEEP is set."""
        if not os.environ.get("KEYVANE_E2E_KEEP"):
            shutil.rmtree(self.workdir, ignore_errors=True)

    def _artifacts_target(self):
        """A fresh folder for this session under the artifacts folder, or
        None when this session already kept its artifacts."""
        if self.kept:
            return None
        self.kept = True
        target = os.path.join(artifacts_dir(), self.name)
        shutil.rmtree(target, ignore_errors=True)
        os.makedirs(target)
        return target


class DosBox(DriveSession):
    """One DOSBox run with a fresh folder as drive C:.

    Before start(): copy_in(), write_file() and batch()/run_program() state
    the drive and the batch lines. After it: type_text(), press(),
    wait_for_file(), wait_until_finished(). After the end: read_file(),
    exit_status(), files(). Leaving the with-block stops what is left and,
    when the block failed, keeps the drive, the log and the last screenshot
    in the artifacts folder.
    """

    def __init__(self, xserver, name="dosbox", cycles=DEFAULT_CYCLES, timeout=DEFAULT_TIMEOUT,
                 final_screenshot=True):
        super().__init__(name, timeout)
        self.xserver = xserver
        self.cycles = cycles
        self.final_screenshot = final_screenshot
        self.process = None
        self.window = None
        self.last_screen = None  # raw xwd dump, turned into PNG only when needed

    # --- running ------------------------------------------------------------

    def start(self):
        with open(os.path.join(self.drive, BATCH_NAME), "wb") as f:
            f.write(self.batch_bytes())
        config = os.path.join(self.workdir, "dosbox.conf")
        with open(config, "w") as f:
            f.write(self._configuration())
        environment = dict(os.environ, DISPLAY=self.xserver.display, SDL_AUDIODRIVER="dummy",
                           SDL_VIDEODRIVER="x11", HOME=self.workdir)
        self.log = open(os.path.join(self.workdir, "dosbox.log"), "wb")
        self.started_at = time.monotonic()
        self.process = _start_process(["dosbox", "-conf", config], cwd=self.workdir, env=environment,
                                        stdin=subprocess.DEVNULL, stdout=self.log, stderr=subprocess.STDOUT)
        self.window = _wait(self._find_window, 15.0, "the DOSBox window")
        return self

    def run(self, timeout=None):
        """Starts DOSBox and waits until the batch has ended and DOSBox is gone."""
        self.start()
        self.wait_until_finished(timeout)

    def wait_for_file(self, name, timeout=None):
        """Waits until a file exists on drive C: (the program wrote it)."""
        return _wait(lambda: self._path_of(name), timeout or self.timeout, "%s on drive C:" % name)

    def wait_until_finished(self, timeout=None):
        """Waits for the end of the batch file, then lets DOSBox exit."""
        timeout = timeout or self.timeout
        _wait(lambda: self._path_of(END_MARK) or self.process.poll() is not None, timeout,
              "the end of %s" % BATCH_NAME)
        self.elapsed = time.monotonic() - self.started_at
        if not self._path_of(END_MARK):
            raise HarnessError("DOSBox ended (code %d) before %s did; log:\n%s"
                               % (self.process.returncode, BATCH_NAME, self._log_text()))
        if self.final_screenshot and self.process.poll() is None:
            self.last_screen = self._grab_screen()
        if self.process.poll() is None:
            self._key_to_window(["key", "space"])  # ends the PAUSE; autoexec then exits
        try:
            self.process.wait(timeout=10.0)
        except subprocess.TimeoutExpired:
            raise HarnessError("DOSBox did not exit after the batch file ended")
        if self.process.returncode != 0:
            raise HarnessError("DOSBox exited with code %d" % self.process.returncode)

    # --- keys ---------------------------------------------------------------

    def type_text(self, text, delay_ms=KEY_DELAY_MS):
        """Types text into the DOSBox window ("\\n" is Enter)."""
        delay = str(max(delay_ms, 12))
        # xdotool types "\n" as a line-feed key that DOSBox ignores: press
        # Return for it instead.
        for number, piece in enumerate(text.split("\n")):
            if number > 0:
                self._key_to_window(["key", "--delay", delay, "Return"])
            if piece:
                self._key_to_window(["type", "--delay", delay, "--", piece])

    def press(self, *chords, delay_ms=KEY_DELAY_MS * 3):
        """Presses keys or chords in xdotool's names: "F1", "ctrl+alt+m", "Escape"."""
        self._key_to_window(["key", "--delay", str(delay_ms)] + list(chords))

    def press_holding(self, held, *chords, delay_ms=KEY_DELAY_MS * 3):
        """Presses the chords with the key held down from before the first
        to after the last: "Alt_L" with "KP_0", "KP_9", "KP_6" types the
        character 96 the BIOS way."""
        self._key_to_window(["keydown", held])
        try:
            self.press(*chords, delay_ms=delay_ms)
        finally:
            self._key_to_window(["keyup", held])

    def _key_to_window(self, arguments):
        self._xdotool(["windowfocus", "--sync", self.window])
        self._xdotool(arguments)

    # --- results ------------------------------------------------------------

    def screenshot(self, png_path):
        """Writes the current screen (or the final one) as a PNG file."""
        raw = self._grab_screen() if self.process and self.process.poll() is None else self.last_screen
        if raw is None:
            return None
        return self._save_png(raw, png_path)

    def stop(self):
        """Stops DOSBox if it still runs (by its pid, nothing else)."""
        _stop_process(self.process)
        if getattr(self, "log", None):
            self.log.close()

    # --- internals ----------------------------------------------------------

    def _configuration(self):
        return "\n".join([
            "[sdl]", "fullscreen=false", "output=surface", "autolock=false",
            "[dosbox]", "machine=svga_s3", "memsize=16",
            "[render]", "frameskip=0", "aspect=false", "scaler=none",
            "[cpu]", "core=normal", "cputype=auto", "cycles=fixed %d" % self.cycles,
            "[mixer]", "nosound=true",
            "[sblaster]", "sbtype=none", "[gus]", "gus=false", "[speaker]", "pcspeaker=false", "tandy=off",
            "[midi]", "mpu401=none", "mididevice=none",
            "[serial]", "serial1=disabled", "serial2=disabled", "serial3=disabled", "serial4=disabled",
            "[dos]", "keyboardlayout=none",
            "[autoexec]",
            "mount c \"%s\"" % self.drive,
            "c:",
            "call " + BATCH_NAME,
            "echo end> " + END_MARK,
            "pause",
            "exit",
            ""])

    def _find_window(self):
        if self.process.poll() is not None:
            raise HarnessError("DOSBox ended before its window appeared (code %d); log:\n%s"
                               % (self.process.returncode, self._log_text()))
        found = subprocess.run(["xdotool", "search", "--name", "DOSBox"], env=self._x_environment(),
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        windows = found.stdout.split()
        return windows[0] if windows else None

    def _xdotool(self, arguments):
        done = subprocess.run(["xdotool"] + arguments, env=self._x_environment(), timeout=30,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        if done.returncode != 0:
            raise HarnessError("xdotool %s failed: %s" % (" ".join(arguments), done.stderr.strip()))

    def _x_environment(self):
        return dict(os.environ, DISPLAY=self.xserver.display)

    def _grab_screen(self):
        if not shutil.which("xwd") or self.window is None:
            return None
        done = subprocess.run(["xwd", "-silent", "-id", self.window], env=self._x_environment(),
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=30)
        return done.stdout if done.returncode == 0 else None

    @staticmethod
    def _save_png(raw, png_path):
        if not shutil.which("convert"):
            png_path = os.path.splitext(png_path)[0] + ".xwd"
            with open(png_path, "wb") as f:
                f.write(raw)
            return png_path
        done = subprocess.run(["convert", "xwd:-", png_path], input=raw,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)
        return png_path if done.returncode == 0 else None

    def _log_text(self):
        try:
            self.log.flush()
            with open(os.path.join(self.workdir, "dosbox.log"), "rb") as f:
                return f.read().decode("latin-1")
        except OSError:
            return ""

    def keep_artifacts(self, error):
        """Copies the drive, the configuration, the log and a screenshot
        into the artifacts folder (once per session)."""
        target = self._artifacts_target()
        if target is None:
            return
        shutil.copytree(self.drive, os.path.join(target, "drive"))
        for kept in ("dosbox.conf", "dosbox.log"):
            source = os.path.join(self.workdir, kept)
            if os.path.exists(source):
                shutil.copyfile(source, os.path.join(target, kept))
        raw = self._grab_screen() if self.process and self.process.poll() is None else self.last_screen
        picture = self._save_png(raw, os.path.join(target, "screen.png")) if raw else None
        sys.stderr.write("\n[e2e] %s failed: %s\n[e2e] kept the drive and the DOSBox log in %s%s\n"
                         % (self.name, error, target, "\n[e2e] screenshot: " + picture if picture else ""))


class SessionTestCase(unittest.TestCase):
    """What the DOSBox and the FreeDOS test cases share: each session is
    named after its test, and after the test its work folder is kept as
    artifacts if the test failed (also in a subTest) and removed otherwise.
    session() gives the test case's own platform, so a test written against
    DriveSession's methods runs on either."""

    def session(self, **options):
        raise NotImplementedError

    def _own_session(self, session):
        session.owned = True
        self.addCleanup(self._finish_session, session)
        return session

    def _session_name(self, options):
        """The test's name, numbered from the second session of a test on,
        so that each failing session keeps its own artifacts."""
        base = self.id().rsplit(".", 2)[-2] + "." + self._testMethodName
        self._sessions_named = getattr(self, "_sessions_named", 0) + 1
        return base if self._sessions_named == 1 else "%s.%d" % (base, self._sessions_named)

    def _finish_session(self, session):
        session.stop()
        if self._has_failed():
            session.keep_artifacts("see the test's report")
        session.remove()

    def _has_failed(self):
        outcome = getattr(self, "_outcome", None)
        result = getattr(outcome, "result", None)
        if result is None:
            return True  # cannot tell: keep rather than lose the evidence
        if not getattr(outcome, "success", True):
            return True
        for test, _ in list(result.errors) + list(result.failures):
            if test is self or getattr(test, "test_case", None) is self:
                return True
        return False


class DosBoxTestCase(SessionTestCase):
    """Base class: one Xvfb for the test class, one DOSBox per dosbox()."""

    xserver = None

    @classmethod
    def setUpClass(cls):
        # A missing tool fails the suite: a run that skipped every DOSBox
        # test would otherwise report success.
        missing = missing_tools()
        if missing:
            raise HarnessError("not installed: %s (%s)" % (", ".join(missing), INSTALL_HINT))
        cls.xserver = XServer().start()

    @classmethod
    def tearDownClass(cls):
        if cls.xserver:
            cls.xserver.stop()
            cls.xserver = None

    def dosbox(self, **options):
        """A DosBox on this class's display, named after the test."""
        options.setdefault("name", self._session_name(options))
        return self._own_session(DosBox(self.xserver, **options))

    def session(self, **options):
        return self.dosbox(**options)
