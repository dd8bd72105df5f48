// The walk over a page's bands and the finishing of each band in horizontal bands; vertical
// bands are turned into raster rows by EmitRotatedBand.
#include <cstring>

#include "band/band_pipeline.h"
#include "band/band_worker.h"
#include "nup/nup_compose.h"
#include "spool/spool_file.h"
#include "watermark/watermark.h"

namespace {

bool VerticalBands(const PDEV* pdev) { return (pdev->PageMode & PAGEMODE_VERT_BANDS) != 0; }

// Enlarged pages and poster tiles print one printable page at 100 % of what GDI draws.
void BandExtent(const PDEV* pdev, DWORD* width, DWORD* height) {
  const PAGE_GEOMETRY& g = pdev->PageGeometry;
  const bool whole = (pdev->JobFlags & JOB_ENLARGED) || pdev->PosterTiles > 1;
  *width = whole ? g.outXPhys : g.xPhys;
  *height = whole ? g.outYPhys : g.yPhys;
}

// Bands are walked from the far end of the page when the page is turned by 180 degrees (two
// turns cancel). In vertical bands the raster's rows are the page's columns, so a mirrored
// page is walked from its right edge as well: mirroring each band alone would leave the
// bands in their places.
bool WalkedBackwards(const PDEV* pdev, bool vertical) {
  bool turned = ((pdev->JobFlags & JOB_TURN_180) != 0) != (pdev->Rotate180 != 0);
  if (vertical && pdev->Mirror) turned = !turned;
  return turned;
}

void WhitenBand(PDEV* pdev) { memset(pdev->BandBuffer, 0xFF, pdev->BandBytes); }

void CountBands(PDEV* pdev) {
  DWORD width, height;
  BandExtent(pdev, &width, &height);
  const bool vertical = VerticalBands(pdev);
  const DWORD extent = vertical ? width : height;
  const DWORD size = vertical ? pdev->bandW : pdev->bandH;
  pdev->BandCount = size ? extent / size : 0;
  pdev->LastBandSize = size ? extent % size : 0;
  if (pdev->LastBandSize)
    ++pdev->BandCount;
  else
    pdev->LastBandSize = size;
}

// Horizontal bands: turned and mirrored in place, then sent in printer polarity.
void EmitHorizontalBand(PDEV* pdev) {
  const DWORD rows = pdev->BandIndex == pdev->BandCount ? pdev->LastBandSize : pdev->bandH;
  LPBYTE bits = pdev->BandBuffer;
  int reversals = 0;
  if (pdev->Rotate180) {
    RotateBand180(bits, pdev->stripeBytes, rows);
    ++reversals;
  }
  if (pdev->JobFlags & JOB_TURN_180) {
    RotateBand180(bits, pdev->stripeBytes, rows);
    ++reversals;
  }
  if (pdev->Mirror) {
    MirrorBand(bits, rows, pdev->stripeBytes);
    ++reversals;
  }
  // Reversing whole rows also moves the padding beyond the page's last column to the left
  // edge; the page goes back to column 0 so that it keeps its place on the paper.
  if (reversals % 2) {
    const int padding = static_cast<int>(8 * pdev->stripeBytes - pdev->bandW);
    ShiftBandRows(bits, rows, pdev->stripeBytes, padding, 0xFF);
  }
  if (!pdev->Invert) InvertBits(bits, pdev->stripeBytes * rows);
  BAND_DESC desc = {pdev->bandW, rows, pdev->stripeBytes, bits, pdev->BandBytes};
  SendBandRows(pdev, &desc);
}

}  // namespace

BOOL JobNeedsSpooledPages(const PDEV* pdev) {
  return (pdev->Collate == 1 && pdev->Copies > 1) || pdev->ReverseOrder || pdev->Duplex == DMDUP_MANUAL;
}

BOOL IsPortraitRaster(const PDEV* pdev) {
  const DWORD orientation = pdev->PageMode & PAGEMODE_ORIENTATION_MASK;
  return (orientation == PAGEMODE_PORTRAIT && (pdev->PageMode & PAGEMODE_HORZ_BANDS)) ||
         (orientation == PAGEMODE_LANDSCAPE && (pdev->PageMode & PAGEMODE_VERT_BANDS));
}

BOOL IsLandscapeRaster(const PDEV* pdev) {
  const DWORD orientation = pdev->PageMode & PAGEMODE_ORIENTATION_MASK;
  return (orientation == PAGEMODE_PORTRAIT && (pdev->PageMode & PAGEMODE_VERT_BANDS)) ||
         (orientation == PAGEMODE_LANDSCAPE && (pdev->PageMode & PAGEMODE_HORZ_BANDS));
}

DWORD BeginPage(PDEV* pdev) {
  ++pdev->PageCount;
  // Settled once for the whole job: a copy count changed between pages must not leave some
  // pages in the spool file and send others straight to the printer. A PDEV that took the
  // job over after ResetDC finds the job's spool file.
  if (pdev->PageCount == 1)
    pdev->SpoolPages = JobNeedsSpooledPages(pdev);
  else if (pdev->PageIndex || pdev->SpoolFile)
    pdev->SpoolPages = 1;
  pdev->JobFlags &= ~(JOB_TURN_180 | JOB_NUP_STREAMING);
  pdev->BandIndex = 0;
  ResetRotatedRows();
  SettleBandWorker(pdev);
  DWORD beginOutput = 1;
  if (pdev->PagesPerSheet != 1) {
    if (pdev->Booklet) {
      // The layout follows from the PDEV's geometry, so one that took the job over after
      // ResetDC in the middle of a group finds the same.
      pdev->Booklet = GetBookletLayout(pdev);
      if (BookletTurnsSlot(pdev->Booklet, (pdev->PageCount - 1) % 4)) pdev->JobFlags |= JOB_TURN_180;
    } else if (pdev->PagesPerSheet == 2 && !IsPortraitRaster(pdev) && NupPageOrder(pdev) <= 2) {
      pdev->JobFlags |= JOB_NUP_STREAMING;
    }
    // Without the N-up file the sheet's pages would print blank.
    if (!BeginNupPage(pdev, &beginOutput)) NoteOutputLost(pdev);
  }
  if (beginOutput) BeginPageOutput(pdev);
  return 1;
}

void NoteOutputLost(PDEV* pdev) {
  DWORD error = GetLastError();
  if (error == ERROR_SUCCESS) error = ERROR_WRITE_FAULT;
  if (pdev->OutputError == ERROR_SUCCESS) pdev->OutputError = error;
  if (error == ERROR_PRINT_CANCELLED) pdev->JobFlags |= JOB_ABORTED;
}

BOOL CheckOutput(PDEV* pdev, BOOL ok) {
  if (!ok) NoteOutputLost(pdev);
  return ok;
}

BOOL BeginPageOutput(PDEV* pdev) {
  ++pdev->PageNumber;
  if (!pdev->SpoolPages) return CheckOutput(pdev, BandWorkerOwns(pdev) ? QueuePageHeader(pdev) : WritePageHeader(pdev));
  if (!pdev->PageIndex && !OpenSpoolFile(pdev)) NoteOutputLost(pdev);
  return CheckOutput(pdev, BeginSpoolPage(pdev));
}

BOOL EndPageOutput(PDEV* pdev) {
  if (pdev->SpoolPages) return CheckOutput(pdev, EndSpoolPage(pdev));
  return CheckOutput(pdev, BandWorkerOwns(pdev) ? QueuePageEnd(pdev) : WritePageEnd(pdev));
}

void SendBandRows(PDEV* pdev, BAND_DESC* desc) {
  BOOL ok;
  if (pdev->PagesPerSheet != 1)
    ok = StoreNupBand(pdev, desc) != 0;
  else if (pdev->SpoolPages)
    ok = SpoolBandData(pdev, desc);
  else if (BandWorkerOwns(pdev))
    ok = QueueBandData(pdev, desc);
  else
    ok = WriteBandData(pdev, desc) > 0;
  CheckOutput(pdev, ok);
}

DWORD EmitBand(PDEV* pdev, POINTL* origin) {
  if (!pdev->BandBuffer || !pdev->bandW || !pdev->bandH) {
    origin->x = origin->y = -1;
    pdev->BandIndex = 0;
    return 1;
  }
  if (pdev->BandIndex == 0) {
    CountBands(pdev);
    WhitenBand(pdev);
  } else {
    if (pdev->JobFlags & JOB_TEXT_WATERMARK) MergeWatermark(pdev, TRUE);
    if (pdev->OverlayPath[0]) MergeWatermark(pdev, FALSE);
    if (VerticalBands(pdev))
      EmitRotatedBand(pdev);
    else
      EmitHorizontalBand(pdev);
    if (pdev->BandIndex >= pdev->BandCount) {
      DWORD endOutput = 1;
      if (pdev->PagesPerSheet != 1) EndNupPage(pdev, &endOutput);
      if (endOutput) EndPageOutput(pdev);
    }
  }
  NextBandOrigin(pdev, origin, pdev->PageMode & (PAGEMODE_HORZ_BANDS | PAGEMODE_VERT_BANDS));
  return 1;
}

void NextBandOrigin(PDEV* pdev, POINTL* origin, DWORD bandDirection) {
  DWORD width, height;
  BandExtent(pdev, &width, &height);
  const LONG W = static_cast<LONG>(width), H = static_cast<LONG>(height);
  const LONG bandW = static_cast<LONG>(pdev->bandW), bandH = static_cast<LONG>(pdev->bandH);
  const bool vertical = (bandDirection & PAGEMODE_VERT_BANDS) != 0;
  const bool backwards = WalkedBackwards(pdev, vertical);
  LONG x, y;

  if (pdev->BandIndex == 0) {
    pdev->TileOriginX = pdev->TileOriginY = 0;
    const DWORD T = pdev->PosterTiles;
    if (T > 1) {
      const DWORD i = (pdev->PageCount - 1) % (T * T);
      pdev->TileOriginX = static_cast<LONG>((i % T) * pdev->PageGeometry.outXPhys);
      pdev->TileOriginY = static_cast<LONG>((i / T) * pdev->PageGeometry.outYPhys);
    }
    x = pdev->TileOriginX;
    y = pdev->TileOriginY;
    if (backwards) {
      if (!vertical && H > bandH) y += H - bandH;
      if (vertical && W > bandW) x += W - bandW;
    }
    pdev->CurBandW = pdev->bandW;
    pdev->CurBandH = pdev->bandH;
    pdev->BandIndex = 1;
  } else if (pdev->BandIndex >= pdev->BandCount) {
    origin->x = origin->y = -1;
    pdev->BandIndex = 0;
    return;
  } else {
    ++pdev->BandIndex;
    const LONG tx = pdev->TileOriginX, ty = pdev->TileOriginY;
    const LONG px = pdev->BandOriginX, py = pdev->BandOriginY;
    x = px;
    y = py;
    if (backwards && !vertical) {
      y = py - bandH;
      if (y < ty) {
        y = ty;
        pdev->CurBandH = static_cast<DWORD>(py - ty);
      }
    } else if (backwards) {
      x = px - bandW;
      if (x < tx) {
        x = tx;
        pdev->CurBandW = static_cast<DWORD>(px - tx);
      }
    } else if (!vertical) {
      y = py + bandH;
      pdev->CurBandW = pdev->bandW;
      if (y + bandH > ty + H) pdev->CurBandH = static_cast<DWORD>(ty + H - y);
    } else {
      x = px + bandW;
      if (x + bandW > tx + W) pdev->CurBandW = static_cast<DWORD>(tx + W - x);
    }
    WhitenBand(pdev);
  }
  pdev->BandOriginX = x;
  pdev->BandOriginY = y;
  origin->x = x;
  origin->y = y;
}
