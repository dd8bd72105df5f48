#!/usr/bin/env bash
# The main job: builds the package and the tools it runs (not the tests), creates a fresh
# simulated machine, registers the printer, prints the sample document through it and decodes
# what the printer would receive into PNG pages.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
"$top/scripts/build.sh" --target deliverables --target rvmachine --target rvprint --target rvjob
out=${RV_DEMO_DIR:-$top/build/demo}
rm -rf "$out"
mkdir -p "$out"
export RV_MACHINE=$out/machine
tools=$top/build/tools
"$tools/rvmachine/rvmachine" create --os xp
"$tools/rvmachine/rvmachine" add-printer --package "$top/build/package" --name RV4400 --port LPT1:
"$tools/rvprint/rvprint" --printer RV4400 --sample
job=$(ls "$RV_MACHINE"/ports/*/*.prn | sort -V | tail -1)
"$tools/rvjob/rvjob" check "$job"
"$tools/rvjob/rvjob" decode "$job" "$out/pages"
echo "pages: $out/pages"
