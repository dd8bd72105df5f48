#!/bin/sh
# Prints a 20-page text document at 600 dpi through rvprint, to the port file, on one core and
# on two, and reports the time, pages per second and peak memory of the whole process. With
# Ghostscript on the PATH (Debian: apt-get install ghostscript) it also times the comparison
# pipeline on one core: the same text as PostScript rendered by gs to 600-dpi PBM pages
# (pbmraw), each page then coded by jbigkit's pbmtojbg85.
#   bench/bandpipe/run.sh [BUILD_DIR]
# RV_BENCH_CORES names the two cores to pin to (default "0 1"; the first alone for one core),
# RV_BENCH_ROUNDS the runs of each (default 5; the median is reported). The runs take turns.
set -eu
build=${1:-build}
rounds=${RV_BENCH_ROUNDS:-5}
set -- ${RV_BENCH_CORES:-0 1}
one=$1
two=$1,${2:-$1}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export RV_MACHINE="$work/machine"
"$build/tools/rvmachine/rvmachine" create >/dev/null
"$build/tools/rvmachine/rvmachine" add-printer --package "$build/package" >/dev/null

# 20 pages of text: rvprint fills a page with lines, then starts the next one.
i=0
while [ $i -lt 1270 ]; do
  echo "Line $i: The quick brown fox jumps over the lazy dog. Pack my box with five dozen liquor jugs."
  i=$((i + 1))
done > "$work/document.txt"

# The same pages as PostScript: Courier 10 pt, half-inch margins, 64 lines a page.
awk 'BEGIN { print "%!PS"; print "<< /PageSize [595 842] >> setpagedevice"; n = 0 }
     { if (n % 64 == 0) { if (n) print "showpage"; print "/Courier findfont 10 scalefont setfont"; y = 800 }
       gsub(/[\\()]/, "\\\\&"); print "36 " y " moveto (" $0 ") show"; y -= 11.33; n++ }
     END { print "showpage" }' "$work/document.txt" > "$work/document.ps"

rvprint_run() {  # cores, output name
  /usr/bin/time -f "%e %M" -o "$work/time" taskset -c "$1" \
    "$build/tools/rvprint/rvprint" --printer RV4400 --resolution 600 --text "$work/document.txt" >/dev/null
  cp "$(ls -t "$RV_MACHINE"/ports/*/*.prn | head -1)" "$work/$2.prn"
  rm -f "$RV_MACHINE"/ports/*/*.prn
  cat "$work/time"
}

gs_run() {
  rm -rf "$work/gs" && mkdir "$work/gs"
  /usr/bin/time -f "%e %M" -o "$work/time" taskset -c "$one" sh -c '
    gs -q -dSAFER -dNOPAUSE -dBATCH -sDEVICE=pbmraw -r600 -sOutputFile="$1/page-%03d.pbm" "$2" &&
    for p in "$1"/page-*.pbm; do pbmtojbg85 -s 128 "$p" "$p.jbg" || exit 1; done' sh "$work/gs" "$work/document.ps"
  cat "$work/time"
}

have_gs=0
command -v gs >/dev/null && command -v pbmtojbg85 >/dev/null && have_gs=1

rvprint_run "$one" warm >/dev/null  # warm the page cache and the font files
[ $have_gs = 1 ] && gs_run >/dev/null
: > "$work/one" ; : > "$work/two" ; : > "$work/gs.times"
# Each run starts with the files of the one before written out (outside the timing): the gs
# pipeline leaves 80 MB of page files, whose writeback otherwise slowed the next run by a third.
n=0
while [ $n -lt "$rounds" ]; do
  rvprint_run "$one" one >> "$work/one"; sync
  rvprint_run "$two" two >> "$work/two"; sync
  [ $have_gs = 1 ] && { gs_run >> "$work/gs.times"; sync; }
  n=$((n + 1))
done

median() { sort -n -k1,1 "$1" | awk '{ t[NR] = $1; m[NR] = $2 } END { i = int((NR + 1) / 2); print t[i], m[i] }'; }
pages=$("$build/tools/rvjob/rvjob" check "$work/one.prn" | sed -n 's/^total: \([0-9]*\) page.*/\1/p')
read s1 m1 <<EOT
$(median "$work/one")
EOT
read s2 m2 <<EOT
$(median "$work/two")
EOT
echo "pages: $pages (median of $rounds runs each)"
echo "rvprint, one core ($one):  $s1 s, $(echo "scale=1; $pages / $s1" | bc) pages/s, peak $((m1 / 1024)) MiB"
echo "rvprint, two cores ($two): $s2 s, $(echo "scale=1; $pages / $s2" | bc) pages/s, peak $((m2 / 1024)) MiB," \
  "$(echo "scale=2; $s1 / $s2" | bc) x one core"
# The VM's speed drifts within a set; the runs of one round are seconds apart, so their ratios
# drift less than the medians.
paste "$work/one" "$work/two" | awk '{ printf "%.3f\n", $1 / $3 }' | sort -n | awk '{ r[NR] = $1 } END {
  printf "two cores against one, round by round: median %.2f x (%.2f-%.2f)\n", r[int((NR + 1) / 2)], r[1], r[NR] }'
if cmp -s "$work/one.prn" "$work/two.prn"; then echo "port files of one and two cores: the same bytes"; else
  echo "port files of one and two cores DIFFER"; exit 1; fi
if [ $have_gs = 1 ]; then
  read sg mg <<EOT
$(median "$work/gs.times")
EOT
  echo "gs pbmraw 600 dpi + pbmtojbg85 per page, one core: $sg s, peak $((mg / 1024)) MiB;" \
    "rvprint $(echo "scale=1; $sg / $s1" | bc) x faster"
else
  echo "(no gs or pbmtojbg85 on the PATH: the comparison pipeline is skipped)"
fi
