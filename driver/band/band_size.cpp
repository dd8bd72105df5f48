// Band geometry: the direction of the bands on the page and their size within the band
// budget, so that every band holds whole JBIG stripes of at most 512 KiB.
#include <cstdint>
#include <utility>

#include "enable/pdev.h"

namespace {

// Rounds up to a multiple of 32 pixels, so a raster line fills whole 32-bit words: 4961 becomes
// 4992.
uint64_t RoundUp32(uint64_t v) { return (v + 31) & ~uint64_t(31); }

}  // namespace

BOOL ComputeBandSize(PDEV* pdev, DWORD budget) {
  PAGE_GEOMETRY& g = pdev->PageGeometry;
  const DEVMODEW& dm = pdev->DevMode.dmPublic;
  // A budget below one stripe is raised to one, so k below is at least 1 and the division by it
  // cannot be by zero.
  if (budget < STRIPE_BUDGET) budget = STRIPE_BUDGET;

  // Enlarged and poster jobs size their bands from the output area rather than the page.
  const bool wholeArea = (pdev->JobFlags & JOB_ENLARGED) || pdev->PosterTiles > 1;
  uint64_t W = wholeArea ? g.outXPhys : g.xPhys;
  uint64_t H = wholeArea ? g.outYPhys : g.yPhys;
  const bool f = IsLongEdgeFeed(static_cast<WORD>(dm.dmPaperSize), dm.dmPaperWidth, dm.dmPaperLength);
  const DWORD n = pdev->PagesPerSheet;
  const bool portrait = dm.dmOrientation != DMORIENT_LANDSCAPE;

  const bool horizontal = (NupKeepsOrientation(n) && (portrait != f)) || (n == 2 && (portrait == f));
  // W and H trade places when exactly one of two-up and long-edge feed holds.
  if ((n == 2 && !f) || (n != 2 && f)) std::swap(W, H);
  if (!W || !H) return FALSE;

  // For example W = 4961 gives 4992 / 8 = 624 bytes.
  const uint64_t r = RoundUp32(W) / 8;  // bytes of one raster line, either direction
  // A stripe never exceeds 512 KiB, also where the budget is not a whole number of them.
  const uint64_t stripeLimit = STRIPE_BUDGET / r;
  // Zero when a single raster line is already larger than a stripe.
  if (!stripeLimit) return FALSE;
  uint64_t bandW, bandH, lines;
  DWORD noBanding;
  if (horizontal) {
    // k whole stripes fit the budget; each takes an equal share of the rows the budget holds, e.g.
    // 1000 rows with k = 2 gives 500 lines a stripe and 1000 rows a band.
    const uint64_t k = budget / STRIPE_BUDGET;
    lines = (budget / r) / k;
    if (lines > stripeLimit) lines = stripeLimit;
    uint64_t rows = lines * k;
    // A band taller than the page becomes one band of the page's height, and the page is drawn
    // unbanded.
    if (rows > H) {
      rows = H;
      lines = stripeLimit;
      noBanding = 1;
    } else {
      noBanding = 0;
    }
    bandW = W;
    bandH = rows;
    pdev->PageMode |= PAGEMODE_HORZ_BANDS;
  } else {
    // Columns of W pixels that fit the budget, rounded down to a multiple of 32.
    uint64_t c = ((budget / W) * 8) & ~uint64_t(31);
    if (c > H) {
      // A page narrower than the budget becomes one band, its columns rounded up to 32 and its
      // lines to a multiple of 8.
      c = RoundUp32(H);
      lines = stripeLimit & ~uint64_t(7);
      noBanding = 1;
    } else {
      noBanding = 0;
      // g stripes make up the band; the columns stay within the budget itself.
      uint64_t stripes = 1;
      while (stripes * STRIPE_BUDGET < budget) stripes *= 2;
      // With the step, lines = c / stripes is always a multiple of 8: budget 3 stripes gives
      // stripes 4 and step 32, so 1000 columns become 992 and 248 lines.
      const uint64_t step = stripes > 4 ? 8 * stripes : 32;
      c = ((budget / W) * 8) / step * step;
      lines = c / stripes;
      if (lines > stripeLimit) lines = stripeLimit & ~uint64_t(7);
    }
    if (!c || !lines) return FALSE;
    // A vertical band is W pixels tall and c columns wide; turned, each column becomes a raster
    // line of W pixels.
    bandH = W;
    bandW = c;
    pdev->PageMode |= PAGEMODE_VERT_BANDS;
  }
  if (!bandH || !lines) return FALSE;

  if (!portrait) {
    std::swap(g.xPhys, g.yPhys);
    std::swap(g.OffsetX, g.OffsetY);
    std::swap(g.PaperWidthPx, g.PaperHeightPx);
    std::swap(g.outXPhys, g.outYPhys);
    pdev->PageMode |= PAGEMODE_LANDSCAPE;
  } else {
    pdev->PageMode |= PAGEMODE_PORTRAIT;
  }

  const uint64_t stripeBytes = RoundUp32(bandW) / 8;
  // At 1200 dpi the band buffer gets BAND_SLACK_1200 bytes more than its rows.
  const uint64_t bandBytes = stripeBytes * bandH + (pdev->ResolutionId == RESOLUTION_1200 ? BAND_SLACK_1200 : 0);
  if (bandBytes > 0xFFFFFFFFu) return FALSE;
  pdev->bandW = static_cast<DWORD>(bandW);
  pdev->bandH = static_cast<DWORD>(bandH);
  pdev->stripeBytes = static_cast<DWORD>(stripeBytes);
  pdev->BandBytes = static_cast<DWORD>(bandBytes);
  pdev->BandOriginX = pdev->BandOriginY = 0;
  pdev->LinesPerStripe = static_cast<DWORD>(lines);
  pdev->noBanding = noBanding;
  pdev->JobFlags |= JOB_BAND_GEOMETRY;

  // Output area of the sheet: two pages side by side in portrait, stacked in landscape, a 2 by 2
  // or 3 by 3 grid for 4 and 9; any other count leaves it as it was.
  switch (n) {
    case 2:
      if (portrait) {
        g.outXPhys = 2 * g.xPhys;
        g.outYPhys = g.yPhys;
      } else {
        g.outXPhys = g.xPhys;
        g.outYPhys = 2 * g.yPhys;
      }
      break;
    case 4:
      g.outXPhys = 2 * g.xPhys;
      g.outYPhys = 2 * g.yPhys;
      break;
    case 9:
      g.outXPhys = 3 * g.xPhys;
      g.outYPhys = 3 * g.yPhys;
      break;
  }
  return TRUE;
}
