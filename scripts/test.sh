#!/usr/bin/env bash
# Sets up, builds and runs every test: scripts/test.sh [--sanitize] [ctest options...]
# Tests get a temporary folder of their own; one a test leaves behind fails the run.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
if [ "${1:-}" = "--sanitize" ]; then
  shift
  dir=$top/build-asan
  "$top/scripts/build.sh" --sanitize
  export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
else
  dir=$top/build
  "$top/scripts/build.sh"
fi
export TMPDIR=$dir/tmp
rm -rf "$TMPDIR"
mkdir -p "$TMPDIR"
ctest --test-dir "$dir" --output-on-failure -j "${RV_JOBS:-$(nproc)}" "$@"
left=$(find "$TMPDIR" -mindepth 1 -maxdepth 1 | sort)
if [ -n "$left" ]; then
  echo "test: the tests left these behind in $TMPDIR:" >&2
  echo "$left" >&2
  exit 1
fi
