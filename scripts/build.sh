#!/usr/bin/env bash
# Configures and builds one tree, warnings as errors:
#   scripts/build.sh [--target NAME]... [cmake options...]             build/, Release when new
#   scripts/build.sh --sanitize [--target NAME]... [cmake options...]  build-sanitize/
#   scripts/build.sh DIR [--target NAME]... [cmake options...]         any other tree
# The sanitizer tree is clang with ASan + UBSan at -O1 and holds the fuzz targets too, so one
# build serves the sanitizer tests and the fuzzing. RV_JOBS sets the parallel jobs (nproc).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
options=(-DRV_WERROR=ON)
case "${1:-}" in
  --sanitize)
    shift
    dir=$top/build-sanitize
    export CC=clang CXX=clang++
    options+=(-DRV_SANITIZE=ON -DRV_BUILD_FUZZ=ON -DRV_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
              "-DCMAKE_C_FLAGS_DEBUG=-O1 -gline-tables-only" "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -gline-tables-only")
    ;;
  ""|-*)
    dir=$top/build
    # A tree that exists keeps the type it was made with.
    [ -f "$dir/CMakeCache.txt" ] || options+=(-DCMAKE_BUILD_TYPE=Release)
    ;;
  *)
    dir=$1
    shift
    ;;
esac
targets=()
while [ $# -gt 0 ] && [ "$1" = "--target" ]; do
  targets+=(--target "$2")
  shift 2
done
# ccache in direct mode misses a header that newly appears behind __has_include; hashing the
# preprocessed source keeps cached objects honest.
export CCACHE_NODIRECT=1
mkdir -p "$dir"
echo "build: configuring $dir"
if ! cmake -S "$top" -B "$dir" -G Ninja "${options[@]}" "$@" >"$dir/configure.log" 2>&1; then
  cat "$dir/configure.log" >&2
  exit 1
fi
echo "build: building $dir with ${RV_JOBS:-$(nproc)} jobs"
cmake --build "$dir" -j "${RV_JOBS:-$(nproc)}" "${targets[@]}"
