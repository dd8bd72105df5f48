#include <cstdint>
#include <cmath>

#include "enable/pdev.h"

BOOL NupKeepsOrientation(DWORD pagesPerSheet) {
  return pagesPerSheet == 1 || pagesPerSheet == 4 || pagesPerSheet == 9;
}

// The largest size with the page's proportions that fits into half of the sheet turned by
// 90 degrees. 64-bit: the squares of large enlarged pages do not fit in 32 bits.
void ComputeTwoUpSize(DWORD w, DWORD h, DWORD* w2, DWORD* h2) {
  const uint64_t W = w, H = h;
  if (2 * W * W > H * H) {
    *w2 = static_cast<DWORD>(H / 2);
    *h2 = static_cast<DWORD>(H * H / (2 * W));
  } else if (H) {
    *h2 = w;
    *w2 = static_cast<DWORD>(W * W / H);
  } else {
    *w2 = *h2 = 0;
  }
}

// One computation for the slot of an N-up sheet, used both for the sizes reported to GDI and
// for the PDEV, so the surface GDI draws on is exactly the one the bands cover.
void ApplyNupScale(PAGE_GEOMETRY* g, DWORD pagesPerSheet) {
  if (pagesPerSheet == 1) return;
  if (pagesPerSheet == 2) {
    DWORD w2, h2;
    ComputeTwoUpSize(g->xPhys, g->yPhys, &w2, &h2);
    double fx = g->xPhys ? static_cast<double>(w2) / g->xPhys : 0.0;
    double fy = g->yPhys ? static_cast<double>(h2) / g->yPhys : 0.0;
    double f = fx > fy ? fx : fy;
    g->xPhys = w2;
    g->yPhys = h2;
    g->OffsetX = static_cast<LONG>(std::floor(g->OffsetX * f));
    g->OffsetY = static_cast<LONG>(std::floor(g->OffsetY * f));
    g->PaperWidthPx = static_cast<DWORD>(std::floor(g->PaperWidthPx * f));
    g->PaperHeightPx = static_cast<DWORD>(std::floor(g->PaperHeightPx * f));
    return;
  }
  const LONG n = pagesPerSheet == 4 ? 2 : 3;
  g->xPhys /= n;
  g->yPhys /= n;
  g->OffsetX /= n;
  g->OffsetY /= n;
  g->PaperWidthPx /= n;
  g->PaperHeightPx /= n;
}
