#!/bin/bash
# Builds everything, then starts DOSBox in a window with the DOS programs
# and the sample listings on drive C:. The drive is a copy under
# build/dosbox-c/, so what you make in DOSBox never touches samples/.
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
echo Try: TXT2KVN COMMANDS.TXT   then   KVN2TXT COMMANDS.KVN LISTING.TXT
dir /w
@echo on
CONF

exec dosbox -conf "$config" "$@"
