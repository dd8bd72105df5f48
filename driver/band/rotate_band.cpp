// Vertical bands: a band is a full-height column of the page and leaves as raster rows, one
// per band column, turned by 90 degrees into RotateBuffer. The turned rows leave in whole
// JBIG stripes: every stripe of a page but its last has LinesPerStripe lines, however the
// band width, the stripe height and the buffer size relate, so rows that do not fill a
// stripe wait in the buffer for the next band or the page's end.
#include <cstring>

#include "band/band_pipeline.h"

namespace {

// Rows turned but not yet sent, at the start of RotateBuffer. One job per process.
DWORD g_pendingRows;

// Room for a stripe, the 7 rows a last partial group of columns writes beyond it and the
// 4 white rows the writer adds at a 1200-dpi page end.
constexpr DWORD kSpareRows = 8 + 4;

bool EnsureRotateBuffer(PDEV* pdev, SIZE_T bytes) {
  if (pdev->RotateBuffer && LocalSize(pdev->RotateBuffer) >= bytes) return true;
  if (g_pendingRows) return false;  // the geometry of a page does not change within it
  LPBYTE grown = static_cast<LPBYTE>(LocalAlloc(LMEM_FIXED, bytes));
  if (!grown) return false;
  if (pdev->RotateBuffer) LocalFree(pdev->RotateBuffer);
  pdev->RotateBuffer = grown;
  return true;
}

// Sends every whole stripe waiting, and at the page's end the rest too.
void SendTurnedRows(PDEV* pdev, DWORD width, DWORD rowBytes, bool pageEnd) {
  const DWORD lines = pdev->LinesPerStripe;
  const SIZE_T capacity = LocalSize(pdev->RotateBuffer);
  DWORD sent = 0;
  while (g_pendingRows - sent >= lines || (pageEnd && sent < g_pendingRows)) {
    const DWORD n = g_pendingRows - sent < lines ? g_pendingRows - sent : lines;
    LPBYTE rows = pdev->RotateBuffer + static_cast<SIZE_T>(sent) * rowBytes;
    if (!pdev->Invert) InvertBits(rows, n * rowBytes);
    BAND_DESC desc = {width, n, rowBytes, rows, static_cast<DWORD>(capacity - static_cast<SIZE_T>(sent) * rowBytes)};
    SendBandRows(pdev, &desc);
    sent += n;
  }
  if (!sent) return;
  g_pendingRows -= sent;
  memmove(pdev->RotateBuffer, pdev->RotateBuffer + static_cast<SIZE_T>(sent) * rowBytes,
          static_cast<SIZE_T>(g_pendingRows) * rowBytes);
}

}  // namespace

void ResetRotatedRows(void) { g_pendingRows = 0; }

DWORD EmitRotatedBand(PDEV* pdev) {
  const bool lastBand = pdev->BandIndex >= pdev->BandCount;
  const DWORD w = lastBand ? pdev->LastBandSize : pdev->bandW;
  DWORD h = (pdev->JobFlags & JOB_ENLARGED) ? pdev->PageGeometry.outYPhys : pdev->bandH;
  if (h > pdev->bandH) h = pdev->bandH;
  const DWORD rowBytes = (h + 31) / 32 * 4;
  const DWORD lines = pdev->LinesPerStripe;
  if (!w || !h || !lines || !EnsureRotateBuffer(pdev, static_cast<SIZE_T>(lines + kSpareRows) * rowBytes)) {
    if (lastBand) g_pendingRows = 0;
    return 0;
  }

  LPBYTE band = pdev->BandBuffer;
  const DWORD stride = pdev->stripeBytes;
  const bool counterClockwise = (pdev->JobFlags & JOB_TURN_180) != 0;
  if (pdev->Rotate180) RotateBand180(band, stride, h);
  if (pdev->Mirror) MirrorBand(band, h, stride);

  // A band narrower than the buffer sits at the buffer's right end after one reversal; the
  // clockwise turn reads columns from 0, the counter-clockwise one ends at a byte boundary.
  const DWORD groups = (w + 7) / 8;
  const long at = ((pdev->Rotate180 != 0) != (pdev->Mirror != 0)) ? 8L * stride - w : 0;
  const long wanted = counterClockwise ? 8L * groups - w : 0;
  if (at != wanted) ShiftBandRows(band, h, stride, static_cast<int>(at - wanted), 0xFF);

  const int direction = counterClockwise ? -1 : 1;
  const BYTE* source = counterClockwise ? band + (groups - 1) : band + static_cast<SIZE_T>(h - 1) * stride;
  const DWORD room = static_cast<DWORD>(LocalSize(pdev->RotateBuffer) / rowBytes) - 4;
  const DWORD fullBytes = h / 8;
  DWORD done = 0;
  while (done < w) {
    const DWORD space = (room - g_pendingRows) / 8 * 8;
    const DWORD take = w - done < space ? w - done : space;
    const DWORD takeGroups = (take + 7) / 8;
    LPBYTE target = pdev->RotateBuffer + static_cast<SIZE_T>(g_pendingRows) * rowBytes;
    if (rowBytes > fullBytes)
      for (DWORD r = 0; r < 8 * takeGroups; ++r) memset(target + r * rowBytes + fullBytes, 0xFF, rowBytes - fullBytes);
    RotateStrip(source, target, stride, rowBytes, h, takeGroups, direction);
    source += direction * static_cast<long>(takeGroups);
    g_pendingRows += take;
    done += take;
    // An N-up sheet takes rows in any number; it makes its own stripes.
    SendTurnedRows(pdev, h, rowBytes, (lastBand && done == w) || pdev->PagesPerSheet != 1);
  }
  return 1;
}
