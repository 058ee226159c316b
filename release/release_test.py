#!/usr/bin/env python3
"""The release artefacts: KEYVANE.ZIP in the FreeDOS package layout and the
floppy image, unpacked with the tools a user has (zipfile and unzip, mtools)
and checked for their lists, their 8.3 names, CR LF text and the build's
programs.

    release_test.py BUILD SOURCE RELEASE_DIR
"""
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
import zipfile

BUILD, SOURCE, RELEASE = sys.argv[1:4]
PROGRAMS = ["KVNRES.EXE", "KVNRUN.EXE", "KVN2TXT.EXE", "TXT2KVN.EXE", "KVNCFG.EXE"]
SAMPLES = sorted(name.upper() for name in os.listdir(os.path.join(SOURCE, "samples")) if name.endswith(".txt"))
DOCUMENTS = ["KEYVANE.TXT", "LICENSE.TXT"]
ZIP_FILES = (["APPINFO/KEYVANE.LSM"] + ["BIN/" + name for name in PROGRAMS]
             + ["DOC/KEYVANE/" + name for name in DOCUMENTS + SAMPLES])
FLOPPY_FILES = PROGRAMS + DOCUMENTS + ["SAMPLES/" + name for name in SAMPLES]
DOS_NAME = re.compile(r"^[A-Z0-9_$~!#%&-]{1,8}(\.[A-Z0-9_$~!#%&-]{1,3})?$")
MTOOLS = dict(os.environ, MTOOLS_SKIP_CHECK="1", MTOOLS_NO_VFAT="1")


def read(*parts):
    with open(os.path.join(*parts), "rb") as f:
        return f.read()


def crlf(data):
    return data.replace(b"\r\n", b"\n").replace(b"\n", b"\r\n")


class ReleaseChecks:
    """What both artefacts must hold, given a name -> bytes mapping."""

    def check_names(self, names):
        for name in names:
            for part in name.split("/"):
                self.assertRegex(part, DOS_NAME, "%s is not a DOS 8.3 name" % name)

    def check_texts(self, files):
        for name, data in files.items():
            if name.endswith((".TXT", ".LSM")):
                with self.subTest(text=name):
                    self.assertTrue(data.endswith(b"\r\n"), name)
                    self.assertEqual(data.count(b"\n"), data.count(b"\r\n"), "a bare LF in " + name)
                    self.assertEqual(data.count(b"\r"), data.count(b"\r\n"), "a bare CR in " + name)

    def check_contents(self, files, folder_of):
        for program in PROGRAMS:
            self.assertEqual(files[folder_of["BIN"] + program], read(BUILD, "dos", program), program)
        self.assertEqual(files[folder_of["DOC"] + "KEYVANE.TXT"], read(BUILD, "manual", "KEYVANE.TXT"))
        self.assertEqual(files[folder_of["DOC"] + "LICENSE.TXT"], crlf(read(SOURCE, "LICENSE")))
        for sample in SAMPLES:
            self.assertEqual(files[folder_of["SAMPLES"] + sample], crlf(read(SOURCE, "samples", sample.lower())))


class ZipTests(unittest.TestCase, ReleaseChecks):
    @classmethod
    def setUpClass(cls):
        cls.path = os.path.join(RELEASE, "KEYVANE.ZIP")
        with zipfile.ZipFile(cls.path) as archive:
            cls.entries = archive.namelist()
            cls.files = {name: archive.read(name) for name in cls.entries if not name.endswith("/")}

    def test_the_package_layout_holds_exactly_its_files(self):
        self.assertEqual(sorted(self.files), sorted(ZIP_FILES))
        folders = sorted(name for name in self.entries if name.endswith("/"))
        self.assertEqual(folders, ["APPINFO/", "BIN/", "DOC/", "DOC/KEYVANE/"])
        self.check_names(self.files)

    def test_texts_are_dos_texts_and_programs_are_the_builds(self):
        self.check_texts(self.files)
        self.check_contents(self.files, {"BIN": "BIN/", "DOC": "DOC/KEYVANE/", "SAMPLES": "DOC/KEYVANE/"})

    def test_the_package_metadata(self):
        lines = self.files["APPINFO/KEYVANE.LSM"].decode("ascii").split("\r\n")
        self.assertEqual((lines[0], lines[-2], lines[-1]), ("Begin3", "End", ""))
        fields = dict(line.split(":", 1) for line in lines[1:-2])
        fields = {key: value.strip() for key, value in fields.items()}
        for required in ("Title", "Version", "Entered-date", "Description", "Author", "Platforms",
                         "Copying-policy"):
            self.assertTrue(fields.get(required), required)
        self.assertEqual(fields["Title"], "Keyvane")
        self.assertRegex(fields["Entered-date"], r"^\d{4}-\d\d-\d\d$")
        self.assertEqual(fields["Copying-policy"], "MIT")

    def test_unzip_unpacks_it(self):
        if not shutil.which("unzip"):
            self.fail("unzip is not installed (tools/install-packages.sh release installs it)")
        with tempfile.TemporaryDirectory() as folder:
            done = subprocess.run(["unzip", "-q", self.path, "-d", folder], stdout=subprocess.PIPE,
                                  stderr=subprocess.STDOUT, timeout=60)
            self.assertEqual(done.returncode, 0, done.stdout)
            for name in ZIP_FILES:
                self.assertEqual(read(folder, name), self.files[name])


class FloppyTests(unittest.TestCase, ReleaseChecks):
    @classmethod
    def setUpClass(cls):
        cls.path = os.path.join(RELEASE, "KEYVANE.IMG")
        listing = subprocess.run(["mdir", "-/", "-b", "-i", cls.path, "::"], env=MTOOLS, stdout=subprocess.PIPE,
                                 stderr=subprocess.STDOUT, timeout=60, check=True).stdout.decode("latin-1")
        cls.names = [line.strip().replace("::/", "") for line in listing.splitlines() if line.strip()]
        cls.files = {}
        with tempfile.TemporaryDirectory() as folder:
            for name in cls.names:
                if name.endswith("/"):
                    continue
                local = os.path.join(folder, "file")
                subprocess.run(["mcopy", "-n", "-i", cls.path, "::" + name, local], env=MTOOLS,
                               stdout=subprocess.DEVNULL, timeout=60, check=True)
                cls.files[name] = read(local)
                os.remove(local)

    def test_a_fat12_floppy_of_1440_kb(self):
        with open(self.path, "rb") as f:
            boot = f.read(512)
        self.assertEqual(os.path.getsize(self.path), 1474560)
        bytes_per_sector, = struct.unpack_from("<H", boot, 11)
        total_sectors, = struct.unpack_from("<H", boot, 19)
        self.assertEqual((bytes_per_sector, total_sectors, boot[21]), (512, 2880, 0xF0))
        self.assertEqual(boot[54:62], b"FAT12   ")
        self.assertEqual(boot[43:54], b"KEYVANE    ")
        self.assertEqual(boot[510:512], b"\x55\xaa")

    def test_it_holds_the_programs_the_manual_and_the_samples(self):
        self.assertEqual(sorted(self.files), sorted(FLOPPY_FILES))
        self.check_names(self.files)
        self.check_texts(self.files)
        self.check_contents(self.files, {"BIN": "", "DOC": "", "SAMPLES": "SAMPLES/"})


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
