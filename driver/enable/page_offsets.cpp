/*
 * Works out where the image sits on the paper, in pixels, for the page header of N-up and reduced
 * pages. It starts from a fixed margin and centres an N-up sheet on the paper, with the paper axes
 * swapped according to orientation, band direction and page count. Reduced pages restart at the
 * margin, and any negative result falls back to the margin.
 */
#include <cstdint>
#include <utility>

#include "enable/pdev.h"

namespace {

LONG RoundUp32(DWORD v) { return static_cast<LONG>((v + 31) & ~31u); }

}  // namespace

void ComputePageOffsets(const PDEV* pdev, LONG* outX, LONG* outY) {
  const PAGE_GEOMETRY& g = pdev->PageGeometry;
  const LONG dpi = FindResolutionRow(pdev->ResolutionId)->XDpi;
  LONG pw = static_cast<LONG>(static_cast<int64_t>(g.PaperWidth) * dpi / 2540);
  LONG ph = static_cast<LONG>(static_cast<int64_t>(g.PaperHeight) * dpi / 2540);
  // The margin is 5 mm, or 10 mm for the envelope, rounded to even: 600 dpi gives 118 and 236.
  const LONG m = g.PaperId == PAPER_ENVELOPE ? ((dpi * 100 / 254 + 1) & ~1) : ((dpi * 50 / 254 + 1) & ~1);
  const bool portrait = (pdev->PageMode & PAGEMODE_ORIENTATION_MASK) != PAGEMODE_LANDSCAPE;
  const bool horizontal = pdev->PageMode & PAGEMODE_HORZ_BANDS;
  const bool vertical = pdev->PageMode & PAGEMODE_VERT_BANDS;
  const DWORD n = pdev->PagesPerSheet;
  LONG x = m, y = m;

  if (n != 1) {
    LONG W = static_cast<LONG>(g.outXPhys), H = static_cast<LONG>(g.outYPhys);
    bool swapPaper = (n == 2 && ((portrait && horizontal) || (!portrait && vertical))) ||
                     ((n == 4 || n == 9) && ((portrait && vertical) || (!portrait && horizontal)));
    if (swapPaper) std::swap(pw, ph);
    if (vertical) std::swap(W, H);
    // RoundUp32 turns 4710 into 4736, and x is then rounded down to an even value.
    x = ((pw - RoundUp32(static_cast<DWORD>(W)) + 1) / 2) & ~1;
    y = (ph - H + 1) / 2;
  }
  if (pdev->JobFlags & JOB_REDUCED) {
    x = y = m;
    if (vertical) {
      if (!portrait) std::swap(pw, ph);
      const LONG out = static_cast<LONG>(g.outYPhys);
      x = ((ph - out) / 2 + out - RoundUp32(g.yPhys) + 1) & ~1;
    }
  }
  *outX = x < 0 ? m : x;
  *outY = y < 0 ? m : y;
}
