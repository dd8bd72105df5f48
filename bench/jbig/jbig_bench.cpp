// JbigEncode on whole A4 pages, coded in the driver's stripes; throughput in MB of raster.
#include <benchmark/benchmark.h>

#include <jbig/jbig.h>

#include <map>

#include "jbig_pages.h"
#include "text_pages.h"

using namespace rvjbig;

namespace {

enum Kind { kText, kHalftone, kBlank };

void EncodePage(benchmark::State& state, const Page& page);

const Page& CachedPage(Kind kind, DWORD dpi) {
  static std::map<std::pair<int, DWORD>, Page> pages;
  auto key = std::make_pair((int)kind, dpi);
  auto it = pages.find(key);
  if (it == pages.end()) {
    DWORD rowBytes = A4RowBytes(dpi), height = A4Height(dpi);
    Page p = kind == kText       ? TextPage(rowBytes, height, dpi, 1)
             : kind == kHalftone ? HalftonePage(rowBytes, height, dpi)
                                 : WhitePage(rowBytes, height);
    it = pages.emplace(key, std::move(p)).first;
  }
  return it->second;
}

void BM_JbigEncodePage(benchmark::State& state, Kind kind, DWORD dpi) { EncodePage(state, CachedPage(kind, dpi)); }

// A page set in one of the real faces, rendered once.
void BM_JbigEncodeTextFace(benchmark::State& state, const char* face, DWORD dpi) {
  static std::map<std::pair<std::string, DWORD>, Page> pages;
  auto key = std::make_pair(std::string(face), dpi);
  auto it = pages.find(key);
  if (it == pages.end()) it = pages.emplace(key, RenderTextPage(*FindTextFace(face), dpi)).first;
  EncodePage(state, it->second);
}

void EncodePage(benchmark::State& state, const Page& page) {
  // The driver's stripe height: 512 KiB of raster per stripe.
  const DWORD l0 = 524288 / page.rowBytes;
  std::vector<BYTE> out((SIZE_T)l0 * page.rowBytes * 2 + 1024);
  SIZE_T coded = 0;
  for (auto _ : state) {
    coded = 0;
    for (DWORD y = 0, stripe = 0; y < page.height; y += l0, ++stripe) {
      DWORD lines = page.height - y < l0 ? page.height - y : l0;
      int r = JbigEncode(page.Row(y), out.data(), lines * page.rowBytes, (DWORD)out.size(), page.rowBytes,
                         stripe, FALSE, FALSE, 8);
      if (r <= 0) {
        state.SkipWithError("stripe did not fit");
        return;
      }
      coded += (SIZE_T)r;
      benchmark::DoNotOptimize(out.data());
    }
  }
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)page.bits.size());
  state.counters["coded_bytes"] = (double)coded;
}

}  // namespace

BENCHMARK_CAPTURE(BM_JbigEncodePage, text_600, kText, 600)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_JbigEncodeTextFace, times11_600, "times11", 600)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_JbigEncodeTextFace, times8_600, "times8", 600)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_JbigEncodeTextFace, arial10_600, "arial10", 600)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_JbigEncodeTextFace, arial14b_600, "arial14b", 600)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_JbigEncodeTextFace, courier10_600, "courier10", 600)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_JbigEncodeTextFace, times12i_600, "times12i", 600)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_JbigEncodePage, halftone_600, kHalftone, 600)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_JbigEncodePage, blank_600, kBlank, 600)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_JbigEncodePage, text_1200, kText, 1200)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_JbigEncodePage, halftone_1200, kHalftone, 1200)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_JbigEncodePage, blank_1200, kBlank, 1200)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
