#!/bin/bash
# The test command: installs the packages the tests need (or says which to
# install), builds the host and DOS programs, and runs every suite, the
# host tests, the DOSBox and the FreeDOS end-to-end tests, side by side.
# It prints the failures with their output, the tests that took a second or
# more, and CTest's summary. Benchmarks are not tests: they have their own
# command (ctest --test-dir build -L benchmark -V).
#
#   tools/test.sh [ctest options...]      e.g. tools/test.sh -R converters
#
# KEYVANE_BUILD_DIR (build), KEYVANE_BUILD_JOBS (all cores) and
# KEYVANE_TEST_JOBS (4) change where and how wide it works. The full log
# is in build/ctest.log, the build's in build/build.log.
set -uo pipefail

root=$(cd "$(dirname "$(readlink -f "$0")")/.." && pwd)
build=${KEYVANE_BUILD_DIR:-$root/build}
build_jobs=${KEYVANE_BUILD_JOBS:-$(nproc)}
test_jobs=${KEYVANE_TEST_JOBS:-4}

"$root/tools/install-packages.sh" build dosbox freedos release || exit 1

mkdir -p "$build"
started=$SECONDS
echo "building in $build (log: $build/build.log)"
if ! { cmake -S "$root" -B "$build" && cmake --build "$build" -j"$build_jobs"; } >"$build/build.log" 2>&1; then
  tail -n 40 "$build/build.log"
  echo "the build failed; the whole log is $build/build.log" >&2
  exit 1
fi
echo "built in $((SECONDS - started)) s; testing with $test_jobs at a time"

started=$SECONDS
# The filter drops the start line of every test and the pass line of every
# quick one; failures, skips, their output and the summary stay.
ctest --test-dir "$build" -LE benchmark -j"$test_jobs" --output-on-failure "$@" 2>&1 |
  tee "$build/ctest.log" |
  awk '/^ *Start +[0-9]+: / { next }
       /^Internal ctest changing into directory/ { next }
       / +Passed +[0-9.]+ sec$/ { if ($(NF-1) + 0 < 1.0) next }
       { gsub(/ \.\.\.+ /, " "); print; fflush() }'
status=${PIPESTATUS[0]}
echo "tests took $((SECONDS - started)) s"
exit "$status"
