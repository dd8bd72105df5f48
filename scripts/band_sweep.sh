#!/usr/bin/env bash
# A page printed in many bands against the same page in one band, over every resolution,
# orientation, turn, mirror, inversion, scale and N-up on two small machines. CI runs a few of
# these cases.
#   scripts/band_sweep.sh   (build/ first)
set -euo pipefail
cd "$(dirname "$0")/.."
tests=build/tests/driver/render/driver_hooks_print_tests
[ -x "$tests" ] || { echo "band_sweep: build first (scripts/build.sh)" >&2; exit 2; }
mkdir -p build/tmp
export TMPDIR=$PWD/build/tmp RV_BUILD_DIR=$PWD/build RV_SOURCE_DIR=$PWD RV_BAND_SWEEP=1
exec "$tests" --gtest_filter='*BandsPrintWhatOneBandPrints*'
