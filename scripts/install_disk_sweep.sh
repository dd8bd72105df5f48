#!/usr/bin/env bash
# The installer on a disk that fills at every point of an installation: the install thread's
# disk sweep with many budgets, on each Windows version the package installs on. CI runs a
# short form of the same test on 2000/XP.
#   scripts/install_disk_sweep.sh [STEPS]   (default 200 budgets per stretch; build/ first)
set -euo pipefail
cd "$(dirname "$0")/.."
steps="${1:-200}"
tests=build/tests/setup/install/install_tests
[ -x "$tests" ] || { echo "install_disk_sweep: build first (scripts/build.sh)" >&2; exit 2; }
mkdir -p build/tmp
export TMPDIR=$PWD/build/tmp RV_BUILD_DIR=$PWD/build RV_SOURCE_DIR=$PWD RV_SWEEP_STEPS="$steps"
exec "$tests" --gtest_filter='*AFullDiskAtAnyPoint*'
