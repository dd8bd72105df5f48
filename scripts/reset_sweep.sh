#!/usr/bin/env bash
# ResetDC between the pages of a job, every combination: the same device mode again before
# each page of every layout, and each layout to each other on both papers, both orientations,
# every page order, printed directly, in reverse order, as collated copies and (same device
# mode) with manual duplex; every sheet compared with the sheets of the job without the reset.
# CI runs a few cases of the same tests.
#   scripts/reset_sweep.sh   (build/ first)
set -euo pipefail
cd "$(dirname "$0")/.."
tests=build/tests/driver/spool/driver_spool_tests
[ -x "$tests" ] || { echo "reset_sweep: build first (scripts/build.sh)" >&2; exit 2; }
mkdir -p build/tmp
export TMPDIR=$PWD/build/tmp RV_BUILD_DIR=$PWD/build RV_SOURCE_DIR=$PWD RV_RESET_SWEEP=1
exec "$tests" --gtest_filter='ResetBetweenPagesTest.*'
