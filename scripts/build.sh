#!/usr/bin/env bash
# Configures and builds one tree, warnings as errors:
#   scripts/build.sh [--target NAME]... [cmake options...]             build/
#   scripts/build.sh --sanitize [--target NAME]... [cmake options...]  build-asan/: clang with
#                                                                      ASan + UBSan, the tests
#                                                                      and the libFuzzer targets
#   scripts/build.sh --fuzz ...                                        the same tree
#   scripts/build.sh DIR [--target NAME]... [cmake options...]         any other tree
# RV_JOBS sets the parallel jobs (default: all cores). RV_BUILD_TYPE sets the build type of
# build/ (RelWithDebInfo unless a type is named; a configured tree keeps its type).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
options=(-DRV_WERROR=ON)
case "${1:-}" in
  --sanitize|--fuzz)
    # One sanitizer tree serves the tests and the fuzzers: libFuzzer needs clang, and a second
    # instrumented build of the whole tree would double CI's longest phase.
    shift
    dir=$top/build-asan
    export CC=clang CXX=clang++
    # Line tables are all the sanitizers' reports need (file and line per frame); full debug
    # information would make this, CI's longest build, a good deal slower to compile and link.
    options+=(-DRV_SANITIZE=ON -DRV_BUILD_FUZZ=ON -DRV_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
              "-DCMAKE_C_FLAGS_DEBUG=-gline-tables-only -O1" "-DCMAKE_CXX_FLAGS_DEBUG=-gline-tables-only -O1")
    ;;
  ""|-*)
    dir=$top/build
    if [ -n "${RV_BUILD_TYPE:-}" ]; then options+=(-DCMAKE_BUILD_TYPE="$RV_BUILD_TYPE"); fi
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
type=$(sed -n 's/^CMAKE_BUILD_TYPE:STRING=//p' "$dir/CMakeCache.txt")
echo "build: building $dir (${type:-no build type}) with ${RV_JOBS:-$(nproc)} jobs"
cmake --build "$dir" -j "${RV_JOBS:-$(nproc)}" "${targets[@]}"
