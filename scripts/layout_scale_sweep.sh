#!/usr/bin/env bash
# Every layout at every scale an application's device mode may ask for, printed the whole road
# (rvprint, the driver, the spooler, the port file) on a fresh machine and checked by the
# printer stand-in: each job prints whole, each raster fits its paper, and N-up, booklet and
# poster sheets are those of the unscaled job, since the scale applies to single pages only.
# A single page too large for the printer's raster limits may be refused, never half printed.
# CI runs a few of these cases in the driver's tests.
#   scripts/layout_scale_sweep.sh [--quick]   (build/ first; --quick: 600 dpi only)
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD
bin=$top/build/tools
for tool in rvmachine/rvmachine rvprint/rvprint rvjob/rvjob; do
  [ -x "$bin/$tool" ] || { echo "layout_scale_sweep: build first (scripts/build.sh)" >&2; exit 2; }
done
dpis="300 600 1200"
[ "${1:-}" = --quick ] && dpis=600

work=$(mktemp -d "${TMPDIR:-/tmp}/layout-sweep.XXXXXX")
trap 'rm -rf "$work"' EXIT
export RV_MACHINE=$work/machine
"$bin/rvmachine/rvmachine" create --os xp >/dev/null
"$bin/rvmachine/rvmachine" add-printer --package "$top/build/package" --name RV4400 --port LPT1: >/dev/null

# Paper id, then its width and length in 0.1 mm.
papers="9:2100:2970 1:2159:2794 8:2970:4200 13:1820:2570 43:1000:1480"
layouts="PagesPerSheet=1 PagesPerSheet=2 PagesPerSheet=4 PagesPerSheet=9 Booklet=1 Poster=1"
scales="100 25 99 101 150 400"  # 100 first: the reference of the layouts the scale leaves alone

jobs=0 failed=0 refused=0

fail() {
  echo "FAIL $*"
  failed=$((failed + 1))
}

# Prints one case; the port file's path in $port (empty when nothing was printed).
print_case() {
  port=
  local out
  if ! out=$("$bin/rvprint/rvprint" --printer RV4400 "$@" --sample 2>&1); then
    last_error=$out
    return 1
  fi
  local job
  job=$(sed -n 's/^job \([0-9]*\) printed.*/\1/p' <<<"$out")
  port=$(ls "$RV_MACHINE"/ports/*/"$job".prn 2>/dev/null || true)
  [ -n "$job" ] && [ -n "$port" ]
}

# Every page's raster line within its stride and the raster within the paper (either way round) at the dpi.
rasters_fit() {
  local summary=$1 dpi=$2 width=$3 length=$4
  awk -v dpi="$dpi" -v pw="$width" -v pl="$length" '
    /^  raster / {
      w = $2; h = $4; sub(",", "", h); s = $6; sub(",", "", s)
      pxw = int(pw * dpi / 254) + 1; pxl = int(pl * dpi / 254) + 1
      big = w + 0 > h + 0 ? w : h; small = w + 0 > h + 0 ? h : w
      if (w + 0 > s + 0 || small + 0 > pxw || big + 0 > pxl) { print "raster " w " x " h " stride " s; bad = 1 }
      pages++
    }
    END { exit bad || !pages }' <<<"$summary"
}

for dpi in $dpis; do
  for paper in $papers; do
    IFS=: read -r id width length <<<"$paper"
    for layout in $layouts; do
      reference=
      for scale in $scales; do
        what="$layout Scale=$scale PaperSize=$id PrintQuality=$dpi"
        jobs=$((jobs + 1))
        if ! print_case --set "$layout" --set "Scale=$scale" --set "PaperSize=$id" --set "PrintQuality=$dpi"; then
          if [ "$layout" = PagesPerSheet=1 ] && grep -q 'cannot print a page of this size' <<<"${last_error:-}"; then
            refused=$((refused + 1))
          else
            fail "$what: not printed: ${last_error:-no port file}"
          fi
          continue
        fi
        if ! summary=$("$bin/rvjob/rvjob" check "$port" 2>&1); then
          fail "$what: $(tail -1 <<<"$summary")"
          rm -f "$port"
          continue
        fi
        rasters_fit "$summary" "$dpi" "$width" "$length" || fail "$what: a raster does not fit its paper"
        if ! "$bin/rvjob/rvjob" decode "$port" "$work/pages" >/dev/null 2>"$work/decode.err"; then
          fail "$what: $(tail -1 "$work/decode.err")"
        fi
        rm -rf "$work/pages"
        if [ "$layout" != PagesPerSheet=1 ]; then
          if [ "$scale" = 100 ]; then
            reference=$work/reference.prn
            mv "$port" "$reference"
            continue
          fi
          [ -n "$reference" ] && ! cmp -s "$port" "$reference" && fail "$what: not the unscaled job's sheets"
        fi
        rm -f "$port"
      done
    done
  done
done
echo "layout_scale_sweep: $jobs jobs, $failed failed, $refused single pages refused as too large"
[ "$failed" -eq 0 ]
