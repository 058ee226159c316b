#!/bin/bash
# Builds everything, then starts DOSBox in a window with the DOS programs
# and the sample listings on drive C:, and KVNRES already loaded with the
# macros of samples/prompt.txt (press F5 at the prompt). The drive is a copy
# under build/dosbox-c/, so what you make in DOSBox never touches samples/.
#
#   tools/run-dosbox.sh [--no-build] [extra dosbox options...]
set -euo pipefail

root=$(cd "$(dirname "$(readlink -f "$0")")/.." && pwd)
build=${KEYVANE_BUILD_DIR:-$root/build}

if [ "${1:-}" = "--no-build" ]; then
  shift
else
  cmake -S "$root" -B "$build"
  cmake --build "$build" -j"$(nproc)"
fi

if ! command -v dosbox >/dev/null; then
  echo "DOSBox is not installed (Debian: apt-get install dosbox)." >&2
  exit 1
fi
if [ -z "${DISPLAY:-}" ]; then
  echo "No DISPLAY: DOSBox needs a desktop (or Xvfb) to open its window." >&2
  exit 1
fi

drive=$build/dosbox-c
mkdir -p "$drive"
cp "$build"/dos/*.EXE "$drive"/
cp "$root"/samples/*.txt "$drive"/
# The resident engine's macros, compiled by the host build of TXT2KVN
# (relative names: on the host too an argument that starts with "/" is an
# option).
(cd "$drive" && "$build/txt2kvn" prompt.txt PROMPT.KVN >/dev/null)

config=$build/dosbox-run.conf
cat > "$config" <<CONF
[sdl]
output=surface
[cpu]
core=normal
cycles=fixed 20000
[mixer]
nosound=true
[autoexec]
@echo off
mount c "$drive"
c:
echo Keyvane: the DOS programs and the sample listings are on drive C:.
KVNRES PROMPT.KVN
echo KVNRES is resident with the macros of PROMPT.TXT:
echo   F5 dir /w    F6 a slow greeting    F7 waits for Enter    F8 ver, a delay
echo   Ctrl+Alt+M the menu; Alt+= records (press the macro key first), Alt+- stops
echo Try also: TXT2KVN COMMANDS.TXT   then   KVN2TXT COMMANDS.KVN LISTING.TXT
@echo on
CONF

exec dosbox -conf "$config" "$@"
