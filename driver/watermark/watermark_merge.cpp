// The merge at each band's end: the watermark or overlay drawn afresh into the cleared
// watermark surface, then ANDed onto the band so that the page's own black stays black.
#include <cstring>

#include "render/engine_calls.h"
#include "watermark/watermark.h"

// The raster operation SRCAND serves as both foreground and background, so each band bit becomes
// band AND watermark.
#define ROP4_SRCAND 0x8888u

namespace {

void Whiten(SURFOBJ* so) {
  if (!so->pvScan0) return;
  const LONG rows = so->sizlBitmap.cy;
  // lDelta is negative for a bottom-up surface. The row length uses its size, and the loop steps
  // by it with its sign.
  const size_t rowBytes = static_cast<size_t>(so->lDelta < 0 ? -so->lDelta : so->lDelta);
  BYTE* row = static_cast<BYTE*>(so->pvScan0);
  for (LONG y = 0; y < rows; ++y, row += so->lDelta) memset(row, 0xFF, rowBytes);
}

}  // namespace

// pageCount 1 is the first page. All-but-first is TRUE from 2 on, first-only only at 1, and an
// unknown selection gives FALSE.
BOOL WatermarkPageSelected(DWORD selection, DWORD pageCount) {
  switch (selection) {
    case BACKGROUND_EVERY_PAGE: return TRUE;
    case BACKGROUND_ALL_BUT_FIRST: return pageCount > 1;
    case BACKGROUND_FIRST_ONLY: return pageCount == 1;
    default: return FALSE;
  }
}

void MergeWatermark(PDEV* pdev, BOOL text) {
  SURFOBJ* watermark = pdev->WatermarkSurfObj;
  if (!watermark || !pdev->BandSurfObj) return;
  pdev->DrawingWatermark = 1;
  // The surface is cleared every band because each band is drawn afresh. All bits set leave the
  // band unchanged under the AND, including when the page is not selected.
  Whiten(watermark);
  const DWORD selection = text ? pdev->WatermarkPages : pdev->OverlayPages;
  if (WatermarkPageSelected(selection, pdev->PageCount)) {
    if (text) {
      DrawWatermark(pdev);
    } else {
      OVERLAY_SETTINGS overlay = {pdev->OverlayPath, pdev->OverlayPages, pdev->OverlayScale};
      DrawOverlayBitmap(pdev, pdev->AppDC, pdev->OverlayBitmap, &overlay);
    }
  }
  pdev->DrawingWatermark = 0;
  RECTL whole = {0, 0, watermark->sizlBitmap.cx, watermark->sizlBitmap.cy};
  POINTL origin = {0, 0};
  // Black drawn into the watermark clears band bits, and the band's own black stays black.
  g_Engine.EngBitBlt(pdev->BandSurfObj, watermark, nullptr, nullptr, nullptr, &whole, &origin, nullptr, nullptr, nullptr,
                     ROP4_SRCAND);
}
