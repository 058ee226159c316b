#!/bin/bash
# Builds the DOS programs and the host compiler, then starts DOSBox in a
# window with the programs and the sample listings on drive C: (C:\ on
# PATH, so the programs are found from any folder), and KVNRES
# already loaded with the macros of samples/prompt.txt (press F5 at the
# prompt).
#
#   tools/run-dosbox.sh [--no-build] [extra dosbox options...]
#
# KEYVANE_BUILD_DIR (build) and KEYVANE_BUILD_JOBS (all cores) change where
# and how wide it builds.
#
# The drive is build/dosbox-c/ and stays between starts: what you make in
# DOSBox is kept, and samples/ is never touched. A program or sample is
# copied onto it only when the build's (or samples/) differs from the copy
# made last time, and never over a file that was changed on the drive
# (KVNCFG rewrites KVNRES.EXE and KVNRUN.EXE): the script says which files
# it updated and which it kept. Delete a file from the drive to get a fresh
# copy.
set -euo pipefail

root=$(cd "$(dirname "$(readlink -f "$0")")/.." && pwd)
build=${KEYVANE_BUILD_DIR:-$root/build}
programs=(KVNRES KVNRUN KVN2TXT TXT2KVN KVNCFG)

# The display is checked first, so that a machine without one is told so
# before packages are installed and a build is made for nothing.
if [ -z "${DISPLAY:-}" ]; then
  echo "No DISPLAY: DOSBox needs a desktop (or any X display) to open its window." >&2
  exit 1
fi
# A display that has just been started (a new Xvfb, a desktop still
# logging in) can refuse the first clients.
wait_for_display() {
  local attempt
  for attempt in $(seq 1 50); do
    xdpyinfo >/dev/null 2>&1 && return 0
    sleep 0.2
  done
  echo "The display $DISPLAY does not answer (xdpyinfo failed for 10 s)." >&2
  exit 1
}
# xdpyinfo comes with the packages: where it is missing, the display is
# asked once they are in.
display_checked=0
if command -v xdpyinfo >/dev/null; then
  wait_for_display
  display_checked=1
fi
"$root/tools/install-packages.sh" build dosbox
[ $display_checked = 1 ] || wait_for_display

if [ "${1:-}" = "--no-build" ]; then
  shift
else
  targets=(txt2kvn kvn2txt)
  for program in "${programs[@]}"; do targets+=("dos_${program,,}"); done
  cmake -S "$root" -B "$build" >/dev/null
  cmake --build "$build" -j"${KEYVANE_BUILD_JOBS:-$(nproc)}" --target "${targets[@]}"
fi

drive=$build/dosbox-c
mkdir -p "$drive"
# NAME checksum of every file this script put on the drive, as it put it.
manifest=$build/dosbox-c.copied
touch "$manifest"

checksum() { sha256sum "$1" | cut -d' ' -f1; }
recorded() { awk -v name="$1" '$1 == name { print $2 }' "$manifest"; }
record() {
  awk -v name="$1" '$1 != name' "$manifest" > "$manifest.new"
  echo "$1 $2" >> "$manifest.new"
  mv "$manifest.new" "$manifest"
}

# Puts one file onto the drive under NAME, unless the drive's copy was
# changed since it was put there.
place() {
  local source=$1 name=$2 target=$drive/$2
  local new; new=$(checksum "$source")
  if [ ! -e "$target" ]; then
    cp "$source" "$target"
    record "$name" "$new"
    return
  fi
  local old; old=$(recorded "$name")
  local now; now=$(checksum "$target")
  [ "$now" = "$new" ] && { record "$name" "$new"; return; }
  if [ -n "$old" ] && [ "$now" = "$old" ]; then
    cp "$source" "$target"
    record "$name" "$new"
    echo "updated $name on drive C: (a newer build)"
  else
    echo "kept $name on drive C: it was changed there (delete build/dosbox-c/$name for the build's)"
  fi
}

for program in "${programs[@]}"; do
  place "$build/dos/$program.EXE" "$program.EXE"
done
for sample in "$root"/samples/*.txt; do
  place "$sample" "$(basename "$sample")"
done
# The resident engine's macros, compiled by the host build of TXT2KVN
# (relative names: on the host too an argument that starts with "/" is an
# option).
compiled=$(mktemp -d)
trap 'rm -rf "$compiled"' EXIT
cp "$root/samples/prompt.txt" "$compiled/prompt.txt"
(cd "$compiled" && "$build/txt2kvn" prompt.txt PROMPT.KVN >/dev/null)
place "$compiled/PROMPT.KVN" PROMPT.KVN

config=$build/dosbox-run.conf
cat > "$config" <<CONF
[sdl]
output=surface
[cpu]
core=normal
cycles=fixed 20000
[mixer]
nosound=true
[midi]
mpu401=none
mididevice=none
[autoexec]
@echo off
mount c "$drive"
c:
set PATH=%PATH%;C:\\
echo Keyvane: the DOS programs and the sample listings are on drive C:, on PATH.
KVNRES PROMPT.KVN
echo KVNRES is resident with the macros of PROMPT.TXT:
echo   F5 dir /w    F6 a slow greeting    F7 waits for Enter    F8 ver, a delay
echo   Ctrl+Alt+M the menu; Alt+= records (press the macro key first), Alt+- stops
echo Try also: TXT2KVN COMMANDS.TXT   then   KVN2TXT COMMANDS.KVN LISTING.TXT
@echo on
CONF

# SDL can fail to open its window on a display that has only just begun to
# answer ("Can't init SDL"); DOSBox then ends at once. One more try after a
# pause gets past that; a DOSBox that ran and was closed is not restarted.
log=$build/dosbox-run.log
# No sound, and no sound device asked for: without a sound card ALSA would
# print its errors into the terminal at every start (the PCM through SDL,
# the sequencer through the MIDI device).
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
for attempt in 1 2; do
  started=$SECONDS
  status=0
  dosbox -conf "$config" "$@" 2>&1 | tee "$log" || status=${PIPESTATUS[0]}
  [ "$status" = 0 ] && exit 0
  if [ "$attempt" = 1 ] && [ $((SECONDS - started)) -lt 10 ]; then
    echo "DOSBox ended at start-up (code $status); trying once more" >&2
    sleep 2
    continue
  fi
  echo "DOSBox ended with code $status (its output: $log)" >&2
  exit "$status"
done
