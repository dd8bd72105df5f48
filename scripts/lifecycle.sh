#!/usr/bin/env bash
# The package's whole life on a fresh machine of one Windows version (95, 98, me, nt4, 2000,
# xp, vista): builds what the lifecycle test needs, runs it for that version and leaves the
# pictures a person looks at in OUTDIR (default build/lifecycle/OS): the wizard pages of both
# installer runs (i*, j*), the property pages as set (p*), the decoded sheet (s1-sheet.png),
# the status dialog with the jam and the delete-job question (status-*), and the
# uninstallers' dialogs and message boxes (Hall/, Office/).
set -euo pipefail
if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: scripts/lifecycle.sh OS [OUTDIR]   (OS: 95, 98, me, nt4, 2000, xp, vista)" >&2
  exit 2
fi
os=$1
case $os in 95|98|me|nt4|2000|xp|vista) ;; *) echo "lifecycle.sh: unknown OS '$os'" >&2; exit 2 ;; esac
top=$(cd "$(dirname "$0")/.." && pwd)
out=$(mkdir -p "${2:-$top/build/lifecycle/$os}" && cd "${2:-$top/build/lifecycle/$os}" && pwd)
"$top/scripts/setup.sh"
if [ ! -f "$top/build/build.ninja" ]; then
  cmake -S "$top" -B "$top/build" -G Ninja -DRV_WERROR=ON
fi
cmake --build "$top/build" -j "${RV_JOBS:-$(nproc)}" --target lifecycle_tests
tmp=$(mktemp -d "$top/build/lifecycle-XXXXXX")
trap 'rm -rf "$tmp"' EXIT
cd "$top/build"
TMPDIR=$tmp RV_BUILD_DIR=$top/build RV_LIFE_PICTURES=$out \
  ./tests/lifecycle/lifecycle_tests --gtest_filter="*/os$os"
echo "pictures: $out"
