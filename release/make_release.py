#!/usr/bin/env python3
"""Makes the DOS distribution from one build:

    make_release.py --build BUILD --source SOURCE --lsm KEYVANE.LSM --out DIR

DIR/KEYVANE.ZIP is a package in the FreeDOS layout (APPINFO, BIN, DOC), and
DIR/KEYVANE.IMG a 1.44 MB FAT12 floppy (made with mtools) with the programs
in its root, the manual, the licence and SAMPLES. Every name is a DOS 8.3
name in capitals; every text file has CR LF line ends.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time
import zipfile

PROGRAMS = ("KVNRES", "KVNRUN", "KVN2TXT", "TXT2KVN", "KVNCFG")
FLOPPY_BYTES = 1474560
VOLUME_LABEL = "KEYVANE"


def dos_text(data):
    return data.replace(b"\r\n", b"\n").replace(b"\n", b"\r\n")


def read(path):
    with open(path, "rb") as f:
        return f.read()


def contents(build, source, lsm):
    """(name in the zip, bytes) in the FreeDOS package layout."""
    files = [("APPINFO/KEYVANE.LSM", dos_text(read(lsm)))]
    files += [("BIN/%s.EXE" % name, read(os.path.join(build, "dos", name + ".EXE"))) for name in PROGRAMS]
    doc = "DOC/KEYVANE/"
    files.append((doc + "KEYVANE.TXT", dos_text(read(os.path.join(build, "manual", "KEYVANE.TXT")))))
    files.append((doc + "LICENSE.TXT", dos_text(read(os.path.join(source, "LICENSE")))))
    samples = os.path.join(source, "samples")
    for name in sorted(os.listdir(samples)):
        if name.lower().endswith(".txt"):
            files.append((doc + name.upper(), dos_text(read(os.path.join(samples, name)))))
    return files


def write_zip(path, files, stamp):
    with zipfile.ZipFile(path + ".new", "w", zipfile.ZIP_DEFLATED) as archive:
        folders = sorted({name.rsplit("/", 1)[0] + "/" for name, _ in files}
                         | {"DOC/"})
        for folder in folders:
            entry = zipfile.ZipInfo(folder, stamp)
            entry.external_attr = 0o40755 << 16 | 0x10  # a directory for Unix and DOS
            archive.writestr(entry, b"")
        for name, data in files:
            entry = zipfile.ZipInfo(name, stamp)
            entry.compress_type = zipfile.ZIP_DEFLATED
            entry.external_attr = 0o644 << 16
            archive.writestr(entry, data)
    os.replace(path + ".new", path)


def floppy_layout(files):
    """The zip's files as the floppy holds them: programs and documents in
    the root, the samples in SAMPLES."""
    layout = []
    for name, data in files:
        base = name.rsplit("/", 1)[-1]
        if name.startswith("APPINFO/"):
            continue
        if name.startswith("BIN/") or base in ("KEYVANE.TXT", "LICENSE.TXT"):
            layout.append((base, data))
        else:
            layout.append(("SAMPLES/" + base, data))
    return layout


def mtools(arguments):
    if shutil.which(arguments[0]) is None:
        raise SystemExit("%s is not installed (tools/install-packages.sh release installs mtools)" % arguments[0])
    environment = dict(os.environ, MTOOLS_SKIP_CHECK="1", MTOOLS_NO_VFAT="1")
    subprocess.run(arguments, env=environment, check=True, stdout=subprocess.DEVNULL, timeout=60)


def write_floppy(path, files, stamp):
    new = path + ".new"
    if os.path.exists(new):
        os.remove(new)
    mtools(["mformat", "-i", new, "-C", "-f", "1440", "-v", VOLUME_LABEL, "::"])
    made = set()
    with tempfile.TemporaryDirectory() as scratch:
        for name, data in floppy_layout(files):
            folder = name.rsplit("/", 1)[0] if "/" in name else None
            if folder and folder not in made:
                mtools(["mmd", "-i", new, "::" + folder])
                made.add(folder)
            local = os.path.join(scratch, name.replace("/", "_"))
            with open(local, "wb") as f:
                f.write(data)
            os.utime(local, (stamp, stamp))
            mtools(["mcopy", "-i", new, "-m", local, "::" + name])
    if os.path.getsize(new) != FLOPPY_BYTES:
        raise SystemExit("the floppy image is %d bytes, not %d" % (os.path.getsize(new), FLOPPY_BYTES))
    os.replace(new, path)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--lsm", required=True)
    parser.add_argument("--out", required=True)
    arguments = parser.parse_args()
    os.makedirs(arguments.out, exist_ok=True)
    files = contents(arguments.build, arguments.source, arguments.lsm)
    # Every file carries the time of the newest program, so that the same
    # build gives the same archive.
    newest = max(os.path.getmtime(os.path.join(arguments.build, "dos", p + ".EXE")) for p in PROGRAMS)
    write_zip(os.path.join(arguments.out, "KEYVANE.ZIP"), files, tuple(time.localtime(newest))[:6])
    write_floppy(os.path.join(arguments.out, "KEYVANE.IMG"), files, newest)
    return 0


if __name__ == "__main__":
    sys.exit(main())
