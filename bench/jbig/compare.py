#!/usr/bin/env python3
"""Whole-process comparison of jbigenc with jbigkit's pbmtojbg85 on the same PBM pages.

    bench/jbig/compare.py [--build build] [--rounds 21] [--core 0] [PAGE...]

PAGE is a kind jbigpage renders (text, halftone, blank, times11, arial10, ...), at 600 dpi
unless written KIND@DPI. The two programs take turns on one pinned core; the medians of the wall
time and of the CPU time (user + system: less moved by other load on the core) are printed,
and jbgtopbm85 must decode both outputs to the input raster.
"""
import argparse, os, resource, statistics, subprocess, sys, tempfile, time

DEFAULT_PAGES = ["times11", "times8", "arial10", "arial14b", "courier10", "times12i", "text", "halftone", "blank"]


def cpu():
    r = resource.getrusage(resource.RUSAGE_CHILDREN)
    return r.ru_utime + r.ru_stime


def run(cmd):
    """Wall time and CPU time (user + system) of the whole process."""
    start, start_cpu = time.perf_counter(), cpu()
    subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL)
    return time.perf_counter() - start, cpu() - start_cpu


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default="build")
    ap.add_argument("--rounds", type=int, default=21)
    ap.add_argument("--core", default="0")
    ap.add_argument("pages", nargs="*", default=DEFAULT_PAGES)
    args = ap.parse_args()
    bench = os.path.join(args.build, "bench", "jbig")
    # The script pins itself and its children inherit the core: a taskset in front of each
    # program would add its own start to both sides of the comparison.
    os.sched_setaffinity(0, {int(c) for c in args.core.split(",")})
    pin = []
    print(f"{'page':14} {'wall kit/ours':>18} {'faster':>7} {'CPU kit/ours':>18} {'faster':>7} "
          f"{'bytes kit/ours':>18}")
    with tempfile.TemporaryDirectory() as work:
        for page in args.pages:
            kind, _, dpi = page.partition("@")
            dpi = dpi or "600"
            pbm = os.path.join(work, f"{kind}{dpi}.pbm")
            kit, ours = pbm + ".kit.jbg", pbm + ".ours.jbg"
            subprocess.run([os.path.join(bench, "jbigpage"), kind, dpi, pbm], check=True)
            kit_cmd = pin + ["pbmtojbg85", "-s", "128", pbm, kit]
            our_cmd = pin + [os.path.join(bench, "jbigenc"), pbm, ours, "128"]
            times = {"kit": [], "ours": []}
            run(kit_cmd), run(our_cmd)  # warm the page cache
            for _ in range(args.rounds):
                times["kit"].append(run(kit_cmd))
                times["ours"].append(run(our_cmd))
            for out in (kit, ours):
                subprocess.run(["jbgtopbm85", "-x", "10000", out, out + ".pbm"], check=True)
                raster = os.path.getsize(pbm) - len(open(pbm, "rb").read(64).split(b"\n", 2)[0:2][1]) - 4
                if open(out + ".pbm", "rb").read()[-raster:] != open(pbm, "rb").read()[-raster:]:
                    sys.exit(f"{out} does not decode to {pbm}")
            wk, wo = (statistics.median(t[0] for t in times[k]) for k in ("kit", "ours"))
            ck, co = (statistics.median(t[1] for t in times[k]) for k in ("kit", "ours"))
            print(f"{kind + '@' + dpi:14} {wk * 1e3:7.1f}/{wo * 1e3:5.1f} ms {wk / wo:6.1f}x "
                  f"{ck * 1e3:7.1f}/{co * 1e3:5.1f} ms {ck / co:6.1f}x "
                  f"{os.path.getsize(kit):>9,}/{os.path.getsize(ours):,}")


if __name__ == "__main__":
    main()
