#!/usr/bin/env bash
# Configures and builds one tree, warnings as errors:
#   scripts/build.sh [--target NAME]... [cmake options...]             build/
#   scripts/build.sh --sanitize [--target NAME]... [cmake options...]  build-asan/: ASan + UBSan
#   scripts/build.sh --fuzz [--target NAME]... [cmake options...]      build-fuzz/: clang, the
#                                                                      libFuzzer targets
#   scripts/build.sh DIR [--target NAME]... [cmake options...]         any other tree
# RV_JOBS sets the parallel jobs (default: all cores).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
options=(-DRV_WERROR=ON)
case "${1:-}" in
  --sanitize)
    shift
    dir=$top/build-asan
    options+=(-DRV_SANITIZE=ON -DRV_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug)
    ;;
  --fuzz)
    shift
    dir=$top/build-fuzz
    export CC=clang CXX=clang++
    options+=(-DRV_BUILD_FUZZ=ON -DRV_SANITIZE=ON -DRV_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo)
    ;;
  ""|-*)
    dir=$top/build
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
