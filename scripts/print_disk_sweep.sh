#!/usr/bin/env bash
# Print jobs on a disk that fills at every point of their writes: each kind of job (plain,
# collated copies, reverse order, manual duplex, 2, 4 and 9 up, booklet, poster, N-up reversed
# and collated) with many budgets in each page and in the job's end (about 80 s). CI runs a
# short form of the same test.
#   scripts/print_disk_sweep.sh [STEPS]   (default 40 budgets per stretch; build/ first)
set -euo pipefail
cd "$(dirname "$0")/.."
steps="${1:-40}"
tests=build/tests/e2e/e2e_print_fault_tests
[ -x "$tests" ] || { echo "print_disk_sweep: build first (scripts/build.sh)" >&2; exit 2; }
mkdir -p build/tmp
export TMPDIR=$PWD/build/tmp RV_BUILD_DIR=$PWD/build RV_SOURCE_DIR=$PWD RV_SWEEP_STEPS="$steps"
exec "$tests" --gtest_filter='*AFullDiskAtAnyPoint*'
