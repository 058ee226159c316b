#!/bin/bash
# Makes sure the Debian packages a job needs are installed, and that the
# programs they bring are on PATH. Used by ./run.sh, tools/test.sh and CI.
#
#   tools/install-packages.sh [--check] GROUP...
#
# Groups: build (compilers, CMake, GoogleTest, groff for the manual pages),
# dosbox (DOSBox and what drives it under Xvfb), freedos (QEMU and the FAT
# tools), release (zip and the floppy tools), fuzz (clang and its fuzzer
# runtime), all.
# As root the missing packages are installed with apt-get; otherwise the one
# command to run is printed. Exits 1 when anything is still missing, so a
# job never goes on to skip what it cannot run. --check only reports.
set -uo pipefail

# package:probe, where the probe is a program on PATH or an absolute path
# (a glob) that the package installs.
group_build=(cmake:cmake make:make g++:g++ binutils:ld python3:python3 groff-base:groff
             libgtest-dev:/usr/include/gtest/gtest.h libbenchmark-dev:/usr/include/benchmark/benchmark.h)
group_dosbox=(dosbox:dosbox xvfb:Xvfb xdotool:xdotool x11-utils:xdpyinfo x11-apps:xwd imagemagick:convert)
group_freedos=(qemu-system-x86:qemu-system-i386 mtools:mcopy dosfstools:mkfs.fat)
group_release=(zip:zip unzip:unzip mtools:mcopy dosfstools:mkfs.fat)
group_fuzz=(clang:clang "libclang-rt-dev:/usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a")

check_only=0
groups=()
for argument in "$@"; do
  case $argument in
    --check) check_only=1 ;;
    all) groups+=(build dosbox freedos release fuzz) ;;
    build|dosbox|freedos|release|fuzz) groups+=("$argument") ;;
    *) echo "install-packages: unknown group '$argument' (build, dosbox, freedos, release, fuzz, all)" >&2; exit 2 ;;
  esac
done
[ ${#groups[@]} -gt 0 ] || groups=(build)

entries=()
for group in "${groups[@]}"; do
  declare -n list="group_$group"
  entries+=("${list[@]}")
  unset -n list
done

# Programs in /usr/sbin (mkfs.fat) are not on every user's PATH.
found() {
  local probe=$1
  if [[ $probe == /* ]]; then
    compgen -G "$probe" >/dev/null
  else
    command -v "$probe" >/dev/null || [ -x "/usr/sbin/$probe" ] || [ -x "/sbin/$probe" ]
  fi
}

package_installed() {
  command -v dpkg-query >/dev/null &&
    dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}

missing_packages() {
  local entry package probe seen=" "
  for entry in "${entries[@]}"; do
    package=${entry%%:*}
    probe=${entry#*:}
    if ! found "$probe" && [[ $seen != *" $package "* ]]; then
      seen+="$package "
      echo "$package"
    fi
  done
}

mapfile -t missing < <(missing_packages)
[ ${#missing[@]} -eq 0 ] && exit 0

if [ $check_only = 0 ] && [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null; then
  # Only packages dpkg does not know as installed can be helped by apt-get;
  # the others are installed but hidden from PATH, reported below.
  to_install=()
  for package in "${missing[@]}"; do
    package_installed "$package" || to_install+=("$package")
  done
  if [ ${#to_install[@]} -gt 0 ]; then
    echo "install-packages: installing ${to_install[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -q && apt-get install -y -q --no-install-recommends "${to_install[@]}" ||
      echo "install-packages: apt-get failed" >&2
  fi
  mapfile -t missing < <(missing_packages)
  [ ${#missing[@]} -eq 0 ] && exit 0
fi

{
  echo "install-packages: missing programs of the Debian packages: ${missing[*]}"
  hidden=()
  for package in "${missing[@]}"; do
    package_installed "$package" && hidden+=("$package")
  done
  if [ ${#hidden[@]} -gt 0 ]; then
    echo "install-packages: installed but their programs are not on PATH ($PATH): ${hidden[*]}"
  fi
  if [ ${#hidden[@]} -lt ${#missing[@]} ]; then
    echo "Run this, then start again:"
    # A fresh machine's apt-get knows no package until its lists are
    # fetched. A Debian installed with a root password has no sudo: su asks
    # for it.
    if command -v sudo >/dev/null; then
      echo "    sudo apt-get update && sudo apt-get install -y ${missing[*]}"
    else
      echo "    su -c 'apt-get update && apt-get install -y ${missing[*]}'"
    fi
  fi
} >&2
exit 1
