#!/usr/bin/env bash
# Builds the libFuzzer targets in the sanitizer tree (clang, ASan + UBSan) and runs each for a bounded time:
# scripts/fuzz.sh [seconds per target]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-20}
dir=$top/build-asan
"$top/scripts/setup.sh"
"$top/scripts/build.sh" --sanitize --target fuzz_all
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
for bin in $(find "$dir/fuzz" -type f -name 'fuzz_*' -perm -u+x | sort); do
  name=$(basename "$bin")
  corpus=$dir/corpus/$name
  mkdir -p "$corpus"
  seeds=$top/fuzz/$(basename "$(dirname "$bin")")/seeds
  [ -d "$seeds" ] || seeds=
  echo "fuzz: $name for ${seconds} s"
  "$bin" -max_total_time="$seconds" -timeout=10 "$corpus" $seeds >"$dir/$name.log" 2>&1 || {
    tail -50 "$dir/$name.log"; echo "fuzz: $name failed (log: $dir/$name.log)"; exit 1; }
  echo "fuzz: $name: $(grep -o 'Done [0-9]* runs' "$dir/$name.log" | tail -1), $(ls "$corpus" | wc -l) inputs in its corpus"
done
