"""FreeDOS under QEMU, driven from unittest: a real DOS kernel for the tests.

Where DOSBox's own DOS never issues INT 28h, keeps InDOS at 0 and makes no
INT 13h call for its drives, the FreeDOS kernel (e2e/freedos/) does all
three, so the engine's DOS safety can be seen at work here. A session is
the DOSBox harness's DriveSession (the same drive, batch and file calls, so
one test can run on either platform) on a machine of its own:

- a fresh boot floppy A: per session (the kernel, FreeCOM, a generated
  CONFIG.SYS and AUTOEXEC.BAT), and the test's files on a small partitioned
  FAT16 hard disk C: (or, with drive="A", on the floppy beside the kernel);
- keys typed through QEMU's control socket (QMP send-key), in the DOSBox
  harness's key names ("ctrl+alt+m", "F5", "Return", "alt+equal");
- the 80x25 text screen read exactly (characters, attributes, cursor) from
  guest memory, and any other guest memory or the interrupt vectors;
- the hard disk slowed to a number of requests a second;
- on request (memory_manager=True, or a test case's memory_manager), DOS
  in V86 mode under the 386 memory manager of e2e/jemm/, with the kernel
  in the HMA and upper memory for LH;
- the disks' files back in the host folder drive after the end, and on a
  failure the screen, both disk images and QEMU's log in the artifacts
  folder.

    class MyTests(freedos_harness.FreeDosTestCase):
        def test_prompt(self):
            dos = self.freedos()
            dos.copy_programs("KVNRES")
            dos.batch("KVNRES", "COMMAND")  # the batch goes on in a second shell
            dos.start()
            dos.wait_for_prompt()
            dos.press("ctrl+alt+m")
            screen = dos.wait_for_screen("Record")
            ...
            dos.finish("exit\n")    # leaves the second shell: the batch ends

Every wait has a bound, and only the session's own QEMU is stopped, by its
process id (it also dies with the test process: PR_SET_PDEATHSIG).

Python 3 standard library, qemu-system-i386 and mtools.
"""

import contextlib
import ctypes
import json
import os
import re
import shutil
import signal
import socket
import struct
import subprocess
import sys
import time
import unittest

import harness

REQUIRED_TOOLS = ("qemu-system-i386", "mformat", "mcopy", "mdir")
FREEDOS_FILES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "freedos")
KERNEL_FILES = ("KERNEL.SYS", "COMMAND.COM")
BOOT_SECTOR = "BOOTSECT.BIN"
# The 386 memory manager (XMS and UMBs in one driver) of e2e/jemm/, for
# sessions in V86 mode with DOS in the HMA and upper memory for LH.
MANAGER_FILES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "jemm")
MEMORY_MANAGER = "JEMMEX.EXE"
# Without an EMS page frame the UMBs reach up to the BIOS (CD2Ch to E7FFh
# under QEMU).
MANAGER_OPTIONS = "NOEMS"
# Set to 1, every FreeDOS session of a run boots with the memory manager.
MANAGER_VARIABLE = "KEYVANE_FREEDOS_MEMORY_MANAGER"

DEFAULT_TIMEOUT = 60.0
POLL_SECONDS = 0.05
# How long a prompt must stand still before it counts as the shell waiting.
PROMPT_SETTLE_SECONDS = 0.3
# A chord is held this long; the BIOS sees press and release as a user's.
KEY_HOLD_MS = 30
# QEMU spaces the queued press and release events of send-key about 10 ms
# apart on top of the hold; the harness waits as long, so that its keys
# never pile up in QEMU's queue, and then the gap.
QEMU_EVENT_MS = 10
KEY_GAP_MS = 15

# The hard disk: 32 cylinders, 16 heads, 63 sectors (about 16 MB), one
# FAT16 partition from the second track on, as a DOS FDISK lays it out.
HEADS = 16
SECTORS_PER_TRACK = 63
CYLINDERS = 32
SECTOR = 512
PARTITION_START = SECTORS_PER_TRACK
PARTITION_SECTORS = CYLINDERS * HEADS * SECTORS_PER_TRACK - PARTITION_START
FAT16_SMALL_TYPE = 0x04
CLUSTER_SECTORS = 4  # keeps the cluster count above FAT12's 4084

SCREEN_ADDRESS = 0xB8000
COLUMNS = 80
ROWS = 25
CURSOR_ADDRESS = 0x450  # 0040:0050, the cursor of page 0: column, row
TICK_ADDRESS = 0x46C    # 0040:006C

_PR_SET_PDEATHSIG = 1
END_MARK_WHILE_WRITTEN = "~END.TMP"
# FreeCOM's first line: the kernel booted and read CONFIG.SYS.
SHELL_BANNER = "FreeCom version"
BOOT_SECONDS = 30.0
BOOT_ATTEMPTS = 2
# On the pc machine about one boot in 16 (eight machines at once) stops in
# the kernel's disk scan: the BIOS waits out its 32 s IDE timeout on a
# command, polling the ACPI timer. A normal boot changes the screen well
# within this; one that stands still this long is tried again.
STALLED_BOOT_SECONDS = 8.0


def missing_tools():
    missing = [tool for tool in REQUIRED_TOOLS if shutil.which(tool) is None]
    for name in KERNEL_FILES + (BOOT_SECTOR,):
        if not os.path.exists(os.path.join(FREEDOS_FILES, name)):
            missing.append(os.path.join("e2e", "freedos", name))
    if not os.path.exists(os.path.join(MANAGER_FILES, MEMORY_MANAGER)):
        missing.append(os.path.join("e2e", "jemm", MEMORY_MANAGER))
    return missing


def manager_for_every_session():
    """Whether the run asks for the memory manager in every session."""
    return os.environ.get(MANAGER_VARIABLE, "") not in ("", "0")


def _die_with_parent():
    # Runs in the child between fork and exec: QEMU gets SIGKILL when the
    # test process ends, however it ends.
    libc = ctypes.CDLL(None, use_errno=True)
    libc.prctl(_PR_SET_PDEATHSIG, signal.SIGKILL, 0, 0, 0)


def _mtools_environment():
    # The partition's geometry is ours, not a floppy's: mtools must not
    # refuse it.
    return dict(os.environ, MTOOLS_SKIP_CHECK="1", MTOOLS_NO_VFAT="1")


def _mtools(arguments, check=True):
    done = subprocess.run(arguments, env=_mtools_environment(), stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          timeout=60)
    if check and done.returncode != 0:
        raise harness.HarnessError("%s failed: %s" % (" ".join(arguments), done.stderr.decode("latin-1").strip()))
    return done


def _chs(sector):
    cylinder, rest = divmod(sector, HEADS * SECTORS_PER_TRACK)
    head, index = divmod(rest, SECTORS_PER_TRACK)
    return bytes([head, ((cylinder >> 2) & 0xC0) | (index + 1), cylinder & 0xFF])


class Screen:
    """The 80x25 text screen as guest memory held it: cells of (character,
    attribute) and the cursor (column, row)."""

    def __init__(self, memory, cursor):
        self.memory = memory
        self.cursor = cursor

    def cell(self, row, column):
        at = 2 * (row * COLUMNS + column)
        return chr(self.memory[at]), self.memory[at + 1]

    def row_cells(self, row):
        return [self.cell(row, column) for column in range(COLUMNS)]

    def row_bytes(self, row):
        """Character and attribute bytes of one row, as video memory holds it."""
        return bytes(self.memory[2 * COLUMNS * row:2 * COLUMNS * (row + 1)])

    def row_text(self, row):
        return self.row_bytes(row)[0::2].decode("latin-1")

    def lines(self):
        return [self.row_text(row).rstrip() for row in range(ROWS)]

    def text(self):
        return "\n".join(self.lines())

    def cursor_line(self):
        """The text of the cursor's row up to the cursor."""
        column, row = self.cursor
        return self.row_text(min(row, ROWS - 1))[:column]

    def dump(self):
        """The screen as text, then every row's attributes in hexadecimal."""
        attributes = [" ".join("%02X" % a for a in self.row_bytes(row)[1::2]) for row in range(ROWS)]
        return "%s\n\ncursor column %d row %d\nattributes:\n%s\n" % (
            self.text(), self.cursor[0], self.cursor[1], "\n".join(attributes))


class Qmp:
    """QEMU's control socket: one command at a time, events skipped."""

    def __init__(self, path, timeout):
        self.socket = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.socket.settimeout(timeout)
        try:
            self.socket.connect(path)
        except OSError:
            self.socket.close()
            raise
        self.reader = self.socket.makefile("rb")
        self._read()  # the greeting
        self.command("qmp_capabilities")

    def _read(self):
        while True:
            line = self.reader.readline()
            if not line:
                raise harness.HarnessError("QEMU closed its control socket")
            message = json.loads(line)
            if "event" not in message:
                return message

    def command(self, name, **arguments):
        request = {"execute": name}
        if arguments:
            request["arguments"] = arguments
        self.socket.sendall(json.dumps(request).encode() + b"\n")
        reply = self._read()
        if "error" in reply:
            raise harness.HarnessError("QMP %s: %s" % (name, reply["error"].get("desc", reply["error"])))
        return reply.get("return")

    def close(self):
        try:
            self.reader.close()
            self.socket.close()
        except OSError:
            pass


# xdotool's key names, as the DOSBox harness takes them, to QEMU's.
_KEY_NAMES = {
    "return": "ret", "enter": "ret", "escape": "esc", "space": "spc", "tab": "tab", "backspace": "backspace",
    "up": "up", "down": "down", "left": "left", "right": "right", "home": "home", "end": "end",
    "prior": "pgup", "page_up": "pgup", "next": "pgdn", "page_down": "pgdn", "insert": "insert",
    "delete": "delete", "equal": "equal", "minus": "minus", "grave": "grave_accent", "comma": "comma",
    "period": "dot", "slash": "slash", "backslash": "backslash", "semicolon": "semicolon",
    "apostrophe": "apostrophe", "bracketleft": "bracket_left", "bracketright": "bracket_right",
    "kp_add": "kp_add", "kp_subtract": "kp_subtract", "kp_enter": "kp_enter", "kp_multiply": "kp_multiply",
    "ctrl": "ctrl", "control": "ctrl", "alt": "alt", "shift": "shift", "print": "print",
    # The right-hand Ctrl and Alt send an E0h byte before their codes.
    "control_r": "ctrl_r", "alt_r": "alt_r",
    "scroll_lock": "scroll_lock", "caps_lock": "caps_lock", "num_lock": "num_lock",
    # With Ctrl held the keyboard sends Pause as Ctrl+Break (E0h 46h).
    "pause": "pause",
}
for _n in range(1, 13):
    _KEY_NAMES["f%d" % _n] = "f%d" % _n
for _n in range(10):
    _KEY_NAMES["kp_%d" % _n] = "kp_%d" % _n

# Characters of the US layout: QEMU key and whether Shift is held.
_CHARACTERS = {" ": ("spc", False), "\n": ("ret", False), "\t": ("tab", False)}
for _c in "abcdefghijklmnopqrstuvwxyz":
    _CHARACTERS[_c] = (_c, False)
    _CHARACTERS[_c.upper()] = (_c, True)
for _c in "0123456789":
    _CHARACTERS[_c] = (_c, False)
for _plain, _shifted, _key in (("-", "_", "minus"), ("=", "+", "equal"), ("[", "{", "bracket_left"),
                               ("]", "}", "bracket_right"), (";", ":", "semicolon"), ("'", '"', "apostrophe"),
                               ("`", "~", "grave_accent"), ("\\", "|", "backslash"), (",", "<", "comma"),
                               (".", ">", "dot"), ("/", "?", "slash")):
    _CHARACTERS[_plain] = (_key, False)
    _CHARACTERS[_shifted] = (_key, True)
for _c, _digit in zip(")!@#$%^&*(", "0123456789"):
    _CHARACTERS[_c] = (_digit, True)


def qemu_keys(chord):
    """QEMU's key names for one chord in xdotool's names ("ctrl+alt+m")."""
    keys = []
    for part in chord.split("+") if chord != "+" else ["plus"]:
        name = part.lower()
        if name in _KEY_NAMES:
            keys.append(_KEY_NAMES[name])
        elif len(part) == 1 and part in _CHARACTERS:
            key, shifted = _CHARACTERS[part]
            keys += (["shift"] if shifted else []) + [key]
        else:
            raise ValueError("no QEMU key for %r in %r" % (part, chord))
    return keys


class FreeDos(harness.DriveSession):
    """One QEMU machine booting FreeDOS from a fresh floppy.

    Before start(): the DriveSession calls state drive C: (a host folder
    that becomes the hard disk) and the batch; config_lines() adds lines to
    CONFIG.SYS. After it: type_text(), press(), screen(), wait_for_screen(),
    wait_for_prompt(), wait_for_file(), read_memory(), vectors(),
    throttle_disk(); then wait_until_finished() (the batch ends by itself)
    or finish() (typing at the prompt ends it). After the end: the
    DriveSession's read_file() and friends, and final_screen.
    """

    def __init__(self, name="freedos", timeout=DEFAULT_TIMEOUT, drive="C", memory_mb=16, drive_b=None,
                 memory_manager=False):
        super().__init__(name, timeout)
        # DOS in V86 mode under the 386 memory manager, in the HMA, with
        # upper memory blocks for LH and DEVICEHIGH: True, or the manager's
        # options ("NOEMS X=D800-E7FF": less upper memory).
        self.memory_manager = MANAGER_OPTIONS if memory_manager is True else memory_manager
        # A second floppy drive: "empty" (no disk: every access to B: is a
        # "not ready" critical error) or "write-protected" (a blank disk that
        # refuses every write with a write-protect critical error).
        if drive_b not in (None, "empty", "write-protected"):
            raise ValueError("drive B: is empty or write-protected")
        self.drive_b = drive_b
        if drive not in ("A", "C"):
            raise ValueError("the files under test go on A: or C:")
        self.drive_letter = drive
        self.memory_mb = memory_mb
        self.config = []
        self.floppy = os.path.join(self.workdir, "a.img")
        self.hard_disk = os.path.join(self.workdir, "c.img")
        self.socket_path = os.path.join(self.workdir, "qmp.sock")
        self.process = None
        self.qmp = None
        self.log = None
        self.final_screen = None
        self.last_screen = None  # the last screen read, kept for a failure's artifacts
        self.extracted = False

    # --- before start() -----------------------------------------------------

    def config_lines(self, *lines):
        """Appends lines to CONFIG.SYS (after FILES and SHELL)."""
        self.config.extend(lines)

    def _autoexec(self):
        letter = self.drive_letter
        return "".join(line + "\r\n" for line in [
            "@ECHO OFF",
            "SET PATH=A:\\",
            "%s:" % letter,
            "CD \\",
            "ECHO ON",
            "@CALL %s" % harness.BATCH_NAME,
            # DOS writes a new file's directory entry at once and the rest
            # (its FAT sectors among them) when it is closed: the mark gets
            # its name only after that, so a harness that sees it finds the
            # disk whole.
            "@ECHO end> %s:\\%s" % (letter, END_MARK_WHILE_WRITTEN),
            "@REN %s:\\%s %s" % (letter, END_MARK_WHILE_WRITTEN, harness.END_MARK),
        ]).encode("latin-1")

    def _config(self):
        lines = ["FILES=30", "BUFFERS=20", "LASTDRIVE=E", "SHELL=A:\\COMMAND.COM A:\\ /E:1024 /P"] + self.config
        if self.memory_manager:
            # SWITCHES=/N: the kernel waits for no F5/F8 at boot.
            lines = ["DOS=HIGH,UMB", "DEVICE=A:\\%s %s" % (MEMORY_MANAGER, self.memory_manager),
                     "SWITCHES=/N"] + lines
        return "".join(line + "\r\n" for line in lines).encode("latin-1")

    def _make_floppy(self):
        _mtools(["mformat", "-i", self.floppy, "-C", "-f", "1440", "-v", "FREEDOS",
                 "-B", os.path.join(FREEDOS_FILES, BOOT_SECTOR), "::"])
        files = [os.path.join(FREEDOS_FILES, n) for n in KERNEL_FILES]
        if self.memory_manager:
            files.append(os.path.join(MANAGER_FILES, MEMORY_MANAGER))
        _mtools(["mcopy", "-i", self.floppy] + files + ["::"])
        for name, data in (("CONFIG.SYS", self._config()), ("AUTOEXEC.BAT", self._autoexec())):
            path = os.path.join(self.workdir, name)
            with open(path, "wb") as f:
                f.write(data)
            _mtools(["mcopy", "-i", self.floppy, path, "::" + name])

    def _drive_b_arguments(self):
        if self.drive_b == "empty":
            return ["-drive", "if=floppy,index=1"]
        if self.drive_b == "write-protected":
            image = os.path.join(self.workdir, "b.img")
            _mtools(["mformat", "-i", image, "-C", "-f", "1440", "-v", "BLANK", "::"])
            return ["-drive", "if=floppy,index=1,format=raw,readonly=on,file=%s" % image]
        return []

    def _make_hard_disk(self):
        partition = os.path.join(self.workdir, "partition.img")
        with open(partition, "wb") as f:
            f.truncate(PARTITION_SECTORS * SECTOR)
        _mtools(["mformat", "-i", partition, "-T", str(PARTITION_SECTORS), "-h", str(HEADS),
                 "-s", str(SECTORS_PER_TRACK), "-H", str(PARTITION_START), "-c", str(CLUSTER_SECTORS),
                 "-v", "TESTDISK", "::"])
        table = bytearray(PARTITION_START * SECTOR)
        last = PARTITION_START + PARTITION_SECTORS - 1
        table[446:462] = (bytes([0x80]) + _chs(PARTITION_START) + bytes([FAT16_SMALL_TYPE]) + _chs(last)
                          + struct.pack("<II", PARTITION_START, PARTITION_SECTORS))
        table[510:512] = b"\x55\xaa"
        with open(self.hard_disk, "wb") as f:
            f.write(bytes(table))
            with open(partition, "rb") as g:
                shutil.copyfileobj(g, f)
        os.remove(partition)

    def _image(self):
        """The mtools image argument of the drive under test."""
        if self.drive_letter == "A":
            return self.floppy
        return "%s@@%d" % (self.hard_disk, PARTITION_START * SECTOR)

    def _copy_drive_in(self):
        with open(os.path.join(self.drive, harness.BATCH_NAME), "wb") as f:
            f.write(self.batch_bytes())
        # Without long names mtools stores each name as DOS would: upper case.
        entries = [os.path.join(self.drive, e) for e in sorted(os.listdir(self.drive))]
        _mtools(["mcopy", "-s", "-i", self._image()] + entries + ["::"])

    # --- running ------------------------------------------------------------

    def start(self):
        """Boots the machine from fresh disks and returns once FreeCOM has
        started. A boot that never gets there (on a host short of time, a
        BIOS disk read can time out and the kernel reads a FAT sector it did
        not get; on the pc machine, one that stalls in the BIOS's IDE
        code) is tried once more from fresh disks."""
        for attempt in range(1, BOOT_ATTEMPTS + 1):
            self._boot()
            screen = self._wait_for_shell()
            if screen is None:
                return self
            self.stop()
            sys.stderr.write("\n[e2e] %s: FreeDOS did not reach its shell (boot %d of %d); the screen:\n%s\n"
                             % (self.name, attempt, BOOT_ATTEMPTS, screen))
        raise harness.HarnessError("FreeDOS did not reach its shell in %d boots" % BOOT_ATTEMPTS)

    def _wait_for_shell(self):
        """None once the shell's banner shows, else the screen's text."""
        stall = {}

        def booted(screen):
            if SHELL_BANNER in screen.text():
                return True
            if self._machine() == "pc":
                if stall.get("screen") != (screen.memory, screen.cursor):
                    stall.update(screen=(screen.memory, screen.cursor), at=time.monotonic())
                elif time.monotonic() - stall["at"] >= STALLED_BOOT_SECONDS:
                    raise harness.HarnessError("the boot stood still for %.0f s" % STALLED_BOOT_SECONDS)
            return False
        booted.what = "the shell's banner"
        try:
            self.wait_for_screen(booted, timeout=BOOT_SECONDS)
            return None
        except harness.HarnessError as error:
            return self.last_screen.text() if self.last_screen is not None else str(error)

    def _boot(self):
        for image in (self.floppy, self.hard_disk, self.socket_path):
            if os.path.exists(image):
                os.remove(image)
        self._make_floppy()
        self._make_hard_disk()
        self._copy_drive_in()
        arguments = [
            "qemu-system-i386", "-machine", self._machine(), "-accel", "tcg", "-m", str(self.memory_mb),
            "-nodefaults", "-vga", "std", "-display", "none", "-serial", "none", "-parallel", "none",
            "-monitor", "none", "-no-reboot",
            "-drive", "if=floppy,index=0,format=raw,file=%s" % self.floppy,
        ] + self._drive_b_arguments() + [
            "-drive", "if=ide,index=0,format=raw,id=hd0,file=%s" % self.hard_disk,
            "-boot", "order=a,menu=off",
            "-qmp", "unix:%s,server=on,wait=off" % self.socket_path,
        ]
        self.log = open(os.path.join(self.workdir, "qemu.log"), "wb")
        self.started_at = time.monotonic()
        self.process = harness._start_process(arguments, cwd=self.workdir, stdin=subprocess.DEVNULL,
                                              stdout=self.log, stderr=subprocess.STDOUT,
                                              preexec_fn=_die_with_parent)
        self.qmp = harness._wait(self._connect, 15.0, "QEMU's control socket")
        return self

    def _machine(self):
        # q35's hard disk is AHCI, which the BIOS drives through SMM: from
        # V86 mode that ends in a triple fault within seconds of disk work.
        # The pc machine's IDE disk is driven by 16-bit BIOS code. Without
        # the manager q35 boots more reliably when machines run side by side.
        return "pc" if self.memory_manager else "q35"

    def _connect(self):
        if self.process.poll() is not None:
            raise harness.HarnessError("QEMU ended at start-up (code %d); log:\n%s"
                                       % (self.process.returncode, self._log_text()))
        # The socket's name appears a moment before QEMU listens on it.
        try:
            return Qmp(self.socket_path, 15.0)
        except (FileNotFoundError, ConnectionRefusedError):
            return None

    def run(self, timeout=None):
        """Starts the machine and waits until the batch has ended."""
        self.start()
        self.wait_until_finished(timeout)

    def running(self):
        return self.process is not None and self.process.poll() is None

    def wait_for_file(self, name, timeout=None):
        """Waits until a file stands on the drive under test. DOS writes the
        directory entry when the file is created: a program that marks a
        moment with an empty file is past it then, but one whose file has
        contents may still be writing them (write it under another name and
        rename it, as DISKWORK does)."""
        return harness._wait(lambda: self._check_running() and self._on_disk(name), timeout or self.timeout,
                             "%s on drive %s:" % (name, self.drive_letter))

    def wait_until_finished(self, timeout=None):
        """Waits for the end of the batch file, then stops the machine and
        copies the drive's files back into the host folder."""
        harness._wait(lambda: self._check_running() and self._on_disk(harness.END_MARK), timeout or self.timeout,
                      "the end of %s" % harness.BATCH_NAME)
        self.elapsed = time.monotonic() - self.started_at
        # AUTOEXEC.BAT has one line left; the shell's prompt follows it.
        try:
            self.wait_for_prompt(timeout=5)
        except harness.HarnessError:
            pass
        self.final_screen = self.screen()
        self.stop()
        self._copy_drive_out()

    def finish(self, text="", timeout=None):
        """Types text, then waits for the end of the batch as
        wait_until_finished(). To type at a prompt, end the batch with
        COMMAND and the text with "exit\\n": the batch ends when that second
        shell does (the first one's prompt comes after the batch)."""
        if text:
            self.type_text(text)
        self.wait_until_finished(timeout)

    def _check_running(self):
        if not self.running():
            code = self.process.returncode if self.process else None
            raise harness.HarnessError("QEMU ended (code %s) before the batch did; log:\n%s"
                                       % (code, self._log_text()))
        return True

    def _on_disk(self, name):
        path = "::/" + name.replace("\\", "/").lstrip("/")
        return _mtools(["mdir", "-b", "-i", self._image(), path], check=False).returncode == 0

    def _copy_drive_out(self):
        """The drive under test back in the host folder, as DOS left it."""
        if self.extracted:
            return
        self.extracted = True
        shutil.rmtree(self.drive)
        os.mkdir(self.drive)
        listing = _mtools(["mdir", "-b", "-i", self._image(), "::/"], check=False)
        names = [line.rsplit("/", 1)[-1] for line in listing.stdout.decode("latin-1").splitlines() if line.strip()]
        if self.drive_letter == "A":
            names = [n for n in names if n.upper() not in KERNEL_FILES + ("CONFIG.SYS", "AUTOEXEC.BAT")]
        if names:
            _mtools(["mcopy", "-s", "-n", "-m", "-i", self._image()] + ["::/" + n for n in names] + [self.drive])

    # --- keys ---------------------------------------------------------------

    def press(self, *chords, delay_ms=KEY_GAP_MS * 3):
        """Presses keys or chords in the DOSBox harness's (xdotool's) names:
        "F1", "ctrl+alt+m", "Escape", "alt+equal"."""
        for chord in chords:
            self._send(qemu_keys(chord), delay_ms)

    def type_text(self, text, delay_ms=KEY_GAP_MS):
        """Types text on a US keyboard ("\\n" is Enter)."""
        for character in text:
            if character not in _CHARACTERS:
                raise ValueError("cannot type %r" % character)
            key, shifted = _CHARACTERS[character]
            self._send((["shift"] if shifted else []) + [key], delay_ms)

    def _send(self, keys, delay_ms):
        self.qmp.command("send-key", keys=[{"type": "qcode", "data": k} for k in keys], **{"hold-time": KEY_HOLD_MS})
        # QEMU queues the presses and releases and returns at once.
        time.sleep((KEY_HOLD_MS + 2 * len(keys) * QEMU_EVENT_MS + delay_ms) / 1000.0)

    # --- the machine --------------------------------------------------------

    def read_memory(self, address, size):
        """Bytes of guest memory at a physical address."""
        path = os.path.join(self.workdir, "memory.bin")
        self.qmp.command("pmemsave", val=address, size=size, filename=path)
        with open(path, "rb") as f:
            return f.read()

    @contextlib.contextmanager
    def paused(self):
        """Holds the virtual CPU for the block, so that what it reads (the
        screen, a flag, the InDOS byte) belongs to one moment."""
        self.qmp.command("stop")
        try:
            yield self
        finally:
            self.qmp.command("cont")

    def read_running_file(self, name):
        """A file of the drive under test while the machine runs (one the
        program wrote and closed), or None when it is not there."""
        path = "::/" + name.replace("\\", "/").lstrip("/")
        done = _mtools(["mtype", "-i", self._image(), path], check=False)
        return done.stdout if done.returncode == 0 else None

    def read_far(self, segment, offset, size):
        return self.read_memory(segment * 16 + offset, size)

    def vectors(self, numbers=range(256)):
        """The interrupt vectors as {number: (segment, offset)}."""
        table = self.read_memory(0, 1024)
        return {n: struct.unpack_from("<HH", table, 4 * n)[::-1] for n in numbers}

    def cpu_registers(self):
        """The virtual CPU's registers at this moment, as QEMU's monitor
        shows them: {"EFL": flags, "CR0": ..., "CPL": ..., "CS": selector}."""
        text = self.qmp.command("human-monitor-command", **{"command-line": "info registers"})
        return {name: int(value, 16) for name, value in re.findall(r"\b([A-Z][A-Z0-9]*) ?=([0-9a-fA-F]+)\b", text)}

    def ticks(self):
        """The BIOS tick count at 0040:006C."""
        return struct.unpack("<I", self.read_memory(TICK_ADDRESS, 4))[0]

    def screen(self):
        """The text screen now (page 0 of the colour text modes)."""
        memory = self.read_memory(SCREEN_ADDRESS, 2 * COLUMNS * ROWS)
        column, row = self.read_memory(CURSOR_ADDRESS, 2)
        self.last_screen = Screen(memory, (column, row))
        return self.last_screen

    def wait_for_screen(self, wanted, timeout=None, what=None):
        """Waits until the screen shows a text (str) or a condition on the
        Screen (a callable) holds; returns that screen. what names the
        condition in the failure (a callable's own "what" attribute, else
        its name)."""
        test = wanted if callable(wanted) else (lambda screen: wanted in screen.text())
        what = what or getattr(wanted, "what", None) or (repr(wanted) if not callable(wanted) else wanted.__name__)
        last = []

        def shown():
            self._check_running()
            last[:] = [self.screen()]
            return last[0] if test(last[0]) else None
        try:
            return harness._wait(shown, timeout or self.timeout, "%s on the screen" % what)
        except harness.HarnessError as error:
            raise harness.HarnessError("%s; the screen:\n%s" % (error, last[0].text() if last else ""))

    def wait_for_prompt(self, timeout=None, settle=PROMPT_SETTLE_SECONDS):
        """Waits until the cursor stands behind a prompt ("C:\\>", "A:\\SUB>")
        and the screen stays as it is for settle seconds: a batch file
        echoes each line behind a prompt too, for a moment."""
        since = {}

        def at_prompt(screen):
            if not re.fullmatch(r"[A-Z]:\\[^>]*>", screen.cursor_line()):
                since.clear()
                return False
            if since.get("screen") != (screen.memory, screen.cursor):
                since.update(screen=(screen.memory, screen.cursor), at=time.monotonic())
            return time.monotonic() - since["at"] >= settle
        return self.wait_for_screen(at_prompt, timeout, what="the cursor behind a prompt")

    def throttle_disk(self, requests_per_second):
        """Slows the hard disk to that many requests a second (0: full speed).
        The BIOS waits for the disk with interrupts enabled, so timer ticks
        go on inside a slowed INT 13h call."""
        self.qmp.command("block_set_io_throttle", id=self._disk_device(), bps=0, bps_rd=0, bps_wr=0,
                         iops=requests_per_second, iops_rd=0, iops_wr=0)

    def _disk_device(self):
        for block in self.qmp.command("query-block"):
            if block.get("device") == "hd0":
                return block["qdev"]
        raise harness.HarnessError("QEMU shows no hard disk")

    def check_disk(self):
        """fsck.fat -n on the hard disk's partition (the machine stopped):
        (exit code, report). 0: the file system is sound."""
        if self.running():
            raise harness.HarnessError("check_disk() needs the machine stopped")
        # /usr/sbin is not on every user's PATH.
        fsck = shutil.which("fsck.fat") or shutil.which("fsck.fat", path="/usr/sbin:/sbin")
        if fsck is None:
            raise harness.HarnessError("not installed: fsck.fat (%s)" % harness.INSTALL_HINT)
        partition = os.path.join(self.workdir, "check.img")
        with open(self.hard_disk, "rb") as f, open(partition, "wb") as g:
            f.seek(PARTITION_START * SECTOR)
            shutil.copyfileobj(f, g)
        done = subprocess.run([fsck, "-n", partition], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                              timeout=60)
        os.remove(partition)
        return done.returncode, done.stdout.decode("latin-1")

    # --- the end ------------------------------------------------------------

    def stop(self):
        """Stops this session's QEMU (QMP quit, then by its process id)."""
        if self.qmp is not None:
            try:
                if self.running():
                    self.screen()  # the screen as the session ends, should it have failed
                    self.qmp.command("quit")
            except (OSError, harness.HarnessError, ValueError):
                pass
            self.qmp.close()
            self.qmp = None
        if self.process is not None:
            try:
                self.process.wait(timeout=5.0)
            except subprocess.TimeoutExpired:
                pass
            harness._stop_process(self.process)
        if self.log:
            self.log.close()
            self.log = None

    def _log_text(self):
        try:
            with open(os.path.join(self.workdir, "qemu.log"), "rb") as f:
                return f.read().decode("latin-1")
        except OSError:
            return ""

    def keep_artifacts(self, error):
        """Copies the screen (as the session ended, and at the batch's end), both
        disk images, the drive's files, the generated start-up files and
        QEMU's log into the artifacts folder (once per session)."""
        target = self._artifacts_target()
        if target is None:
            return
        self.stop()
        for name, screen in (("screen.txt", self.last_screen), ("final-screen.txt", self.final_screen)):
            if screen is not None and (name == "screen.txt" or screen is not self.last_screen):
                with open(os.path.join(target, name), "w", encoding="latin-1") as f:
                    f.write(screen.dump())
        self.stop()
        for kept in ("a.img", "c.img", "qemu.log", "CONFIG.SYS", "AUTOEXEC.BAT"):
            source = os.path.join(self.workdir, kept)
            if os.path.exists(source):
                shutil.copyfile(source, os.path.join(target, kept))
        try:
            if os.path.exists(self.floppy) and os.path.exists(self.hard_disk):
                self._copy_drive_out()
        except harness.HarnessError:
            pass
        shutil.copytree(self.drive, os.path.join(target, "drive"))
        sys.stderr.write("\n[e2e] %s failed: %s\n[e2e] kept the screen, the disk images and the QEMU log in %s\n"
                         % (self.name, error, target))


class FreeDosTestCase(harness.SessionTestCase):
    """Base class: one FreeDOS machine per freedos() (they run side by side
    when CTest runs suites in parallel)."""

    @classmethod
    def setUpClass(cls):
        # Missing, the suite fails rather than skips (as the DOSBox ones do).
        missing = missing_tools()
        if missing:
            raise harness.HarnessError("not installed: %s (%s)" % (", ".join(missing), harness.INSTALL_HINT))

    # True in a test case whose sessions all run under the memory manager.
    memory_manager = False

    def freedos(self, **options):
        """A FreeDos session named after the test; under the memory manager
        when the test case or the run asks for it."""
        options.setdefault("memory_manager", self.memory_manager or manager_for_every_session())
        options.setdefault("name", "freedos." + self._session_name(options))
        return self._own_session(FreeDos(**options))

    def session(self, **options):
        options.pop("cycles", None)  # DOSBox's speed setting; QEMU runs as fast as it can
        return self.freedos(**options)
