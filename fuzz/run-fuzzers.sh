#!/bin/bash
# Builds the fuzzers with clang and runs each for the given seconds (60 by
# default), seeded with the samples and the test corpus.
#   fuzz/run-fuzzers.sh [seconds]
set -euo pipefail
seconds=${1:-60}
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KEYVANE_FUZZ_BUILD:-$root/build-fuzz}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake -S "$root" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DKEYVANE_FUZZ=ON \
  -DKEYVANE_TESTS=OFF -DKEYVANE_DOS=OFF -DKEYVANE_BENCHMARKS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target listing_compiler_fuzzer macro_file_fuzzer txt2kvn >/dev/null

mkdir -p "$work/listings" "$work/macros"
cp "$root"/samples/*.txt "$root"/tests/corpus/*.txt "$work/listings/"
for listing in "$work"/listings/*.txt; do
  name=$(basename "$listing" .txt)
  (cd "$work" && "$build/txt2kvn" "listings/$name.txt" "$name.kvn" >/dev/null)
  # Two option bytes (line limit / 16, separate text) in front of the file.
  { printf '\x04\x00'; cat "$work/$name.kvn"; } > "$work/macros/$name"
done

status=0
for fuzzer in listing_compiler_fuzzer:listings macro_file_fuzzer:macros; do
  target=${fuzzer%%:*}
  corpus=$work/${fuzzer##*:}
  echo "== $target for ${seconds}s"
  if ! (cd "$work" && "$build/fuzz/$target" -max_total_time="$seconds" -close_fd_mask=1 \
        -print_final_stats=1 "$corpus" 2>&1 | grep -E 'stat::number_of_executed_units|ERROR|SUMMARY|crash-'); then
    :
  fi
  if ls "$work"/crash-* >/dev/null 2>&1; then
    echo "$target found a crash"; cp "$work"/crash-* "$root/" || true; status=1
  fi
done
exit $status
