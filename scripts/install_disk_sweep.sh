#!/usr/bin/env bash
# The installer on a disk that fills at every point of an installation: the install thread's
# disk sweep with many budgets, on each Windows version the package installs on, then a second
# installation beside a first one on XP, failing at POINTS places within each of its steps.
# CI runs a short form of both.
#   scripts/install_disk_sweep.sh [STEPS [POINTS]]   (default 200 budgets per stretch, 8 points
#   per step; build/ first)
set -euo pipefail
cd "$(dirname "$0")/.."
steps="${1:-200}"
points="${2:-8}"
tests=build/tests/setup/install/install_tests
second=build/tests/uninstall/uninstall_tests
[ -x "$tests" ] && [ -x "$second" ] || { echo "install_disk_sweep: build first (scripts/build.sh)" >&2; exit 2; }
mkdir -p build/tmp
export TMPDIR=$PWD/build/tmp RV_BUILD_DIR=$PWD/build RV_SOURCE_DIR=$PWD RV_SWEEP_STEPS="$steps" RV_SWEEP_POINTS="$points"
"$tests" --gtest_filter='*AFullDiskAtAnyPoint*'
exec "$second" --gtest_filter='*ASecondInstallationOnAFullDisk*'
