#!/usr/bin/env bash
# ResetDC between the pages of a job, every combination: the same device mode again before
# each page of every layout, and each layout to each other, on two papers, both orientations,
# every page order, printed directly, in reverse order, as collated copies and with manual
# duplex; every sheet compared with the sheets the same pages print without the reset. CI runs
# a few dozen cases of the same tests.
#   scripts/reset_sweep.sh   (build/ first)
set -euo pipefail
cd "$(dirname "$0")/.."
tests=build/tests/driver/spool/driver_spool_tests
[ -x "$tests" ] || { echo "reset_sweep: build first (scripts/build.sh)" >&2; exit 2; }
mkdir -p build/tmp
export TMPDIR=$PWD/build/tmp RV_BUILD_DIR=$PWD/build RV_SOURCE_DIR=$PWD RV_RESET_SWEEP=1
exec "$tests" --gtest_filter='ResetBetweenPagesTest.*'
