// A band's rows into JBIG stripes in the job buffer, and from there to the printer.
#include <climits>
#include <cstring>

#include "jbig/jbig.h"
#include "stream/job_stream_records.h"

namespace {

DWORD RoundUp32(DWORD v) { return (v + 31) & ~31u; }

// Lines the 1200-dpi page end adds below the page.
const DWORD kPadLines = 4;

}  // namespace

// The globals are thread_local, so this sets them for the calling thread only; the band writers
// call it before CompressStripe reads them.
void RefreshStreamSettings(const PDEV* pdev) {
  g_StreamEconomy = pdev->Economy;
  g_StreamResolutionId = pdev->ResolutionId;
}

void GetOutputRasterSize(const PDEV* pdev, DWORD* width, DWORD* height) {
  const PAGE_GEOMETRY& g = pdev->PageGeometry;
  DWORD w = g.xPhys, h = g.yPhys;
  // N-up, poster and enlarged pages use the output size instead of the physical one.
  if (pdev->PagesPerSheet != 1 || pdev->PosterTiles > 1 || (pdev->JobFlags & JOB_ENLARGED)) {
    w = g.outXPhys;
    h = g.outYPhys;
  }
  if (pdev->PageMode & PAGEMODE_VERT_BANDS) {
    const DWORD t = w;
    w = h;
    h = t;
  }
  // An N-up width is rounded up to 32 pixels, e.g. 4950 becomes 4960.
  if (pdev->PagesPerSheet != 1) w = RoundUp32(w);
  *width = w;
  *height = h;
}

void GetOutputPageSize(const PDEV* pdev, DWORD* width, DWORD* height) {
  GetOutputRasterSize(pdev, width, height);
  *width &= 0xFFFF;
  *height &= 0xFFFF;
}

BOOL CheckPageFitsStream(const PDEV* pdev) {
  BOOL fits = TRUE;
  // One page on its sheet at up to full size: the raster is the page's printable area.
  if (pdev->PagesPerSheet == 1 && pdev->PosterTiles == 1 && !(pdev->JobFlags & JOB_ENLARGED)) {
    DWORD w = 0, h = 0;
    GetOutputRasterSize(pdev, &w, &h);
    // Computed in 64 bits so that nothing wraps. At 1200 dpi an h of 65532 plus 4 pad lines gives
    // 65536, which fails.
    const unsigned long long stride = ((unsigned long long)w + 31) & ~31ull;
    const unsigned long long lines = (unsigned long long)h + (pdev->ResolutionId == RESOLUTION_1200 ? kPadLines : 0);
    fits = w != 0 && h != 0 && stride <= JBIG_MAX_ROW_BYTES * 8ull && lines <= 0xFFFF;
  }
  const PAGE_GEOMETRY& g = pdev->PageGeometry;
  if (fits && g.PaperCode == PAPER_CODE_CUSTOM) {
    // The custom size record holds the paper in pixels.
    LONG pw = 0, ph = 0;
    CustomPaperSizeInPixels(pdev->ResolutionId, &g, &pw, &ph);
    fits = pw > 0 && ph > 0 && pw <= 0xFFFF && ph <= 0xFFFF;
  }
  if (!fits) SetLastError(ERROR_INVALID_FORM_SIZE);
  return fits;
}

void CompactRows(LPBYTE rows, DWORD packedBytes, DWORD sourceBytes, DWORD count) {
  // Rows overlap, hence memmove. Going forward is correct because packedBytes is at most
  // sourceBytes, so each row lands on bytes already copied.
  for (DWORD i = 0; i < count; ++i) memmove(rows + i * packedBytes, rows + i * sourceBytes, packedBytes);
}

void PadPageEnd1200(PDEV* pdev, DWORD* height, LPBYTE rows, DWORD capacity, DWORD bytesPerRow,
                    DWORD* rowCount) {
  // On a page's first stripe, the target is recorded and the height gains the pad lines.
  if (pdev->PageStripeIndex == 0) {
    pdev->PageLines = 0;
    pdev->PageLineTarget = *height;
    *height += kPadLines;
  }
  const DWORD count = *rowCount;
  // Pads once the page reaches its target and the buffer has room: with target 7000, PageLines
  // 6800 and count 200, the band goes out as 204 rows.
  if (bytesPerRow != 0 && pdev->PageLines + count >= pdev->PageLineTarget &&
      capacity / bytesPerRow >= count + kPadLines) {
    memset(rows + (size_t)count * bytesPerRow, 0x00, (size_t)kPadLines * bytesPerRow);
    *rowCount = count + kPadLines;
  }
}

int CompressStripe(LPBYTE rows, LPBYTE out, DWORD size, DWORD capacity, DWORD bytesPerRow,
                   DWORD stripeIndex, DWORD method) {
  (void)method;  // JBIG is the only coding the printer takes
  if (g_StreamEconomy) TonerSaveFilter(rows, size, bytesPerRow);
  return JbigEncode(rows, out, size, capacity, bytesPerRow, stripeIndex, FALSE, FALSE, 8);
}

// GlobalUnlock clears the last error on the last unlock, so the error is saved and restored.
void UnlockJobBuffer(const PDEV* pdev) {
  const DWORD error = GetLastError();
  GlobalUnlock(pdev->JobBuffer);
  SetLastError(error);
}

int GrowJobBuffer(PDEV* pdev, DWORD size) {
  if (pdev->JobBuffer) GlobalUnlock(pdev->JobBuffer);
  // Rounds up to JOB_BUFFER_GRAIN: a size of 530000 becomes 532480.
  const unsigned long long rounded =
      ((unsigned long long)size + JOB_BUFFER_GRAIN - 1) / JOB_BUFFER_GRAIN * JOB_BUFFER_GRAIN;
  // A size above INT_MAX is reported as INT_MIN + 1, so the failure stays negative.
  const int failed = size > (DWORD)INT_MAX ? INT_MIN + 1 : -(int)size;
  if (!pdev->JobBuffer || rounded > (unsigned long long)INT_MAX) return failed;
  // GMEM_ZEROINIT zeroes the added bytes; on failure the old block stays in JobBuffer.
  HGLOBAL grown = GlobalReAlloc(pdev->JobBuffer, (SIZE_T)rounded, GMEM_MOVEABLE | GMEM_ZEROINIT);
  if (!grown) return failed;
  pdev->JobBuffer = grown;
  return (int)rounded;
}

int WriteBandData(PDEV* pdev, const BAND_DESC* desc) {
  RefreshStreamSettings(pdev);
  const DWORD p = RoundUp32(desc->Width) & 0xFFFF;
  const DWORD r = p / 8;
  // Rows shorter than the stride, or no stripe height, cannot be coded.
  if (r == 0 || desc->BytesPerRow < r || !desc->Bits || pdev->LinesPerStripe == 0) return FALSE;
  if (desc->BytesPerRow != r) CompactRows(desc->Bits, r, desc->BytesPerRow, desc->Rows);

  DWORD w = 0, h = 0;
  GetOutputPageSize(pdev, &w, &h);
  // The header's Width is the larger of page width and stride.
  RASTER_HEADER_FIELDS header = {w > p ? w : p, h, p, pdev->LinesPerStripe, 0};

  BYTE* buf = pdev->JobBuffer ? (BYTE*)GlobalLock(pdev->JobBuffer) : nullptr;
  if (!buf) return JOB_STREAM_LOCK_FAILED;
  DWORD capacity = (DWORD)GlobalSize(pdev->JobBuffer);

  DWORD count = desc->Rows;
  if (pdev->ResolutionId == RESOLUTION_1200) PadPageEnd1200(pdev, &header.Height, desc->Bits, desc->Capacity, r, &count);

  LPBYTE rows = desc->Bits;
  DWORD left = count;
  DWORD n = pdev->LinesPerStripe;
  while (left != 0) {
    if (n > left) {
      n = left;
      // A short last stripe sets the header's stripe height, which matters only when that stripe
      // is the page's first.
      header.LinesPerStripe = n;
    }
    const int c = CompressStripe(rows, buf, n * r, capacity, r, pdev->PageStripeIndex, pdev->Compression);
    if (c == 0) break;  // the coder refused the rows: growing would not help
    if (c < 0) {
      const int grown = GrowJobBuffer(pdev, capacity + (DWORD)(-(long long)c));
      if (grown < 0) return FALSE;
      capacity = (DWORD)grown;
      buf = (BYTE*)GlobalLock(pdev->JobBuffer);
      if (!buf) return FALSE;
      continue;  // the same stripe again: the coder rolled its state back
    }
    header.FirstStripeBytes = (DWORD)c;
    // The raster header carries the first stripe's coded size, so it can go out only after that
    // stripe is coded.
    if (pdev->PageStripeIndex == 0) {
      pdev->PageSum = 0;
      BYTE raster[2 + QM_RASTER_HEADER_BYTES];
      const DWORD at = PutPrefix(raster);
      PutRasterHeader(raster + at, &header);
      // The prefix and the header go out as two writes; both must arrive.
      if (!WriteAll(pdev->Printer, raster, at) ||
          !WriteAll(pdev->Printer, raster + at, QM_RASTER_HEADER_BYTES)) {
        UnlockJobBuffer(pdev);
        return FALSE;
      }
    }
    pdev->PageStripeIndex++;
    // The 16-bit page sum wraps modulo 65536; WritePageEnd adds the raster end's share.
    pdev->PageSum = (WORD)(pdev->PageSum + DataSum16(buf, (DWORD)c));
    if (!WriteAll(pdev->Printer, buf, (DWORD)c)) {
      UnlockJobBuffer(pdev);
      return FALSE;
    }
    pdev->PageLines += n;
    rows += (size_t)n * r;
    left -= n;
  }
  UnlockJobBuffer(pdev);
  // TRUE only when every row went out; a refused stripe leaves left above zero.
  return left == 0;
}
