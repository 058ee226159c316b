#!/usr/bin/env python3
"""tools/install-packages.sh against stand-ins for id, dpkg-query and
apt-get on a PATH of its own, so that no package is ever touched."""
import os
import shutil
import stat
import subprocess
import sys
import tempfile
import unittest

SOURCE = os.environ.get("KEYVANE_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))
SCRIPT = os.path.join(SOURCE, "tools", "install-packages.sh")

# What each package of the dosbox group puts on PATH.
DOSBOX_GROUP = {"dosbox": "dosbox", "xvfb": "Xvfb", "xdotool": "xdotool", "x11-utils": "xdpyinfo",
                "x11-apps": "xwd", "imagemagick": "convert"}


class Machine:
    """A folder of stand-in programs: the probes of the packages that are
    'installed', and id, dpkg-query, apt-get reading and writing plain files."""

    def __init__(self, uid, present=(), known_to_dpkg=(), apt_installs=True):
        self.folder = tempfile.mkdtemp(prefix="kvn-packages-")
        self.bin = os.path.join(self.folder, "bin")
        os.mkdir(self.bin)
        self.apt_log = os.path.join(self.folder, "apt.log")
        for tool in ("grep", "cat"):
            os.symlink(shutil.which(tool), os.path.join(self.bin, tool))
        for package in present:
            self.put(DOSBOX_GROUP[package])
        with open(os.path.join(self.folder, "dpkg"), "w") as f:
            f.write("".join(p + "\n" for p in known_to_dpkg))
        self.script("id", 'echo %d' % uid)
        self.script("dpkg-query", 'grep -qx "${@: -1}" %s/dpkg && echo "install ok installed"' % self.folder)
        probes = " ".join("%s=%s" % pair for pair in DOSBOX_GROUP.items())
        self.script("apt-get", """echo "$*" >> %s
[ "$1" = install ] || exit 0
%s
for package in "$@"; do
  for pair in %s; do
    [ "${pair%%%%=*}" = "$package" ] && printf '#!/bin/sh\\n' > %s/"${pair#*=}" && chmod +x %s/"${pair#*=}"
  done
done
exit 0""" % (self.apt_log, "" if apt_installs else "exit 100", probes, self.bin, self.bin))

    def put(self, name):
        self.script(name, "exit 0")

    def script(self, name, body):
        path = os.path.join(self.bin, name)
        with open(path, "w") as f:
            f.write("#!/bin/bash\n" + body + "\n")
        os.chmod(path, os.stat(path).st_mode | stat.S_IEXEC)

    def run(self, *arguments):
        return subprocess.run(["/bin/bash", SCRIPT] + list(arguments), env={"PATH": self.bin},
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, timeout=30)

    def apt_calls(self):
        if not os.path.exists(self.apt_log):
            return []
        with open(self.apt_log) as f:
            return f.read().splitlines()

    def remove(self):
        shutil.rmtree(self.folder, ignore_errors=True)


class InstallPackagesTests(unittest.TestCase):
    def machine(self, **options):
        machine = Machine(**options)
        self.addCleanup(machine.remove)
        return machine

    def test_nothing_to_do_when_every_program_is_there(self):
        for uid in (0, 1000):
            with self.subTest(uid=uid):
                machine = self.machine(uid=uid, present=DOSBOX_GROUP)
                done = machine.run("dosbox")
                self.assertEqual((done.returncode, done.stdout, done.stderr), (0, "", ""))
                self.assertEqual(machine.apt_calls(), [])

    def test_a_user_gets_the_one_line_to_run_and_a_failure(self):
        # With sudo the line uses it; a Debian installed with a root password
        # has none, and there su asks for that password. A fresh machine has
        # no package lists yet, so the line updates them first.
        cases = [(True, "sudo apt-get update && sudo apt-get install -y dosbox xvfb xdotool"),
                 (False, "su -c 'apt-get update && apt-get install -y dosbox xvfb xdotool'")]
        for has_sudo, expected in cases:
            with self.subTest(has_sudo=has_sudo):
                machine = self.machine(uid=1000, present=("x11-utils", "x11-apps", "imagemagick"))
                if has_sudo:
                    machine.put("sudo")
                done = machine.run("dosbox")
                self.assertEqual(done.returncode, 1)
                commands = [line.strip() for line in done.stderr.splitlines() if "apt-get" in line]
                self.assertEqual(commands, [expected])
                self.assertEqual(machine.apt_calls(), [])

    def test_root_installs_only_what_is_missing(self):
        machine = self.machine(uid=0, present=("dosbox", "x11-utils", "x11-apps", "imagemagick"))
        done = machine.run("dosbox")
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(machine.apt_calls(),
                         ["update -q", "install -y -q --no-install-recommends xvfb xdotool"])

    def test_root_fails_loudly_when_the_install_brings_nothing(self):
        machine = self.machine(uid=0, present=("dosbox",), apt_installs=False)
        done = machine.run("dosbox")
        self.assertEqual(done.returncode, 1)
        self.assertIn("missing programs of the Debian packages: xvfb xdotool x11-utils x11-apps imagemagick",
                      done.stderr)

    def test_installed_but_hidden_from_path_is_reported_not_reinstalled(self):
        machine = self.machine(uid=0, present=("x11-utils", "x11-apps", "imagemagick"),
                               known_to_dpkg=("dosbox", "xvfb", "xdotool"))
        done = machine.run("dosbox")
        self.assertEqual(done.returncode, 1)
        self.assertIn("installed but their programs are not on PATH", done.stderr)
        self.assertNotIn("sudo", done.stderr)
        self.assertEqual(machine.apt_calls(), [])

    def test_check_only_reports_and_an_unknown_group_is_refused(self):
        machine = self.machine(uid=0)
        checked = machine.run("--check", "dosbox")
        self.assertEqual(checked.returncode, 1)
        self.assertEqual(machine.apt_calls(), [])
        refused = machine.run("desktop")
        self.assertEqual(refused.returncode, 2)
        self.assertIn("unknown group 'desktop'", refused.stderr)


if __name__ == "__main__":
    unittest.main()
