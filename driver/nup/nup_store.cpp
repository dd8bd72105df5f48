// The pages of an N-up or booklet sheet: each takes its slot and its rows wait in the N-up
// file (or, streamed 2-up, in the strip) until the sheet is composed.
#include <cstring>

#include "band/band_pipeline.h"
#include "nup/nup_compose.h"
#include "spool/spool_file.h"

namespace {

// Rows of the current page stored so far. One job per process.
DWORD g_pageRows;

DWORD RoundUp32(DWORD v) { return (v + 31) & ~31u; }

bool Streaming(const PDEV* pdev) { return (pdev->JobFlags & JOB_NUP_STREAMING) != 0; }

bool HasNupFile(const PDEV* pdev) { return pdev->NupFile != 0 && pdev->NupFile != HFILE_ERROR; }

DWORD SheetPosition(const PDEV* pdev) { return pdev->PageCount ? (pdev->PageCount - 1) % NupSheetCapacity(pdev) : 0; }

DWORD PageSlot(const PDEV* pdev) { return Streaming(pdev) ? 0 : SheetPosition(pdev); }

// The rows a page brings: its extent in the band direction.
DWORD PageLines(const PDEV* pdev) {
  return (pdev->PageMode & PAGEMODE_VERT_BANDS) ? pdev->PageGeometry.xPhys : pdev->PageGeometry.yPhys;
}

// Bytes of a composed strip row, from the width of the sheet's first page.
DWORD StripRowBytes(const PDEV* pdev, DWORD w) {
  DWORD across = 2;
  if (pdev->Booklet)
    across = IsPortraitRaster(pdev) ? 2 : 1;
  else if (pdev->PagesPerSheet == 9)
    across = 3;
  else if (pdev->PagesPerSheet == 2 && !IsPortraitRaster(pdev))
    across = 1;
  return RoundUp32(across * w) / 8;
}

bool SetStripGeometry(PDEV* pdev, DWORD width) {
  if (!pdev->NupStripBuffer) pdev->NupStripBuffer = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, NUP_STRIP_BYTES);
  if (!pdev->NupStripBuffer) return false;
  const DWORD rowBytes = StripRowBytes(pdev, width);
  if (rowBytes == 0 || rowBytes > NUP_STRIP_ROWS_BYTES) return false;
  pdev->NupRowBytes = rowBytes;
  pdev->NupStripLines = NUP_STRIP_ROWS_BYTES / rowBytes;
  pdev->NupLinesLeft = pdev->NupStripLines;
  pdev->LinesPerStripe = pdev->NupStripLines;
  pdev->JobFlags |= JOB_NUP_STRIP_SET;
  return true;
}

bool CreateNupFile(PDEV* pdev) {
  CHAR folder[MAX_PATH];
  const DWORD n = GetTempPathA(MAX_PATH, folder);
  if (n == 0 || n >= MAX_PATH || !GetTempFileNameA(folder, "qm", 0, pdev->NupFileName)) {
    pdev->NupFileName[0] = 0;
    return false;
  }
  pdev->NupFile = _lcreat(pdev->NupFileName, 0);
  if (!HasNupFile(pdev)) {
    DeleteFileA(pdev->NupFileName);
    pdev->NupFileName[0] = 0;
    pdev->NupFile = 0;
    return false;
  }
  return true;
}

}  // namespace

DWORD BeginNupPage(PDEV* pdev, DWORD* beginOutput) {
  g_pageRows = 0;
  const DWORD position = SheetPosition(pdev);
  if (position != 0) {
    *beginOutput = 0;
    if (!Streaming(pdev)) {
      NUP_SLOT& slot = pdev->NupSlots[position];
      const NUP_SLOT& before = pdev->NupSlots[position - 1];
      slot.FileOffset = before.FileOffset + before.Lines * before.RowBytes;
    }
    return 1;
  }
  memset(pdev->NupSlots, 0, sizeof pdev->NupSlots);
  pdev->JobFlags &= ~JOB_NUP_STRIP_SET;
  *beginOutput = 1;
  pdev->NupLinesDone = 0;
  SelectDashPattern(pdev->ResolutionId);
  if (Streaming(pdev)) return 1;
  if (HasNupFile(pdev)) return _llseek(pdev->NupFile, 0, FILE_BEGIN) == 0 ? 1 : 0;
  return CreateNupFile(pdev) ? 1 : 0;
}

DWORD StoreNupBand(PDEV* pdev, const BAND_DESC* desc) {
  NUP_SLOT& slot = pdev->NupSlots[PageSlot(pdev)];
  const DWORD before = slot.Lines, rows = desc->Rows;
  const bool firstBand = g_pageRows == 0;
  g_pageRows += rows;
  const bool lastBand = pdev->BandIndex >= pdev->BandCount && g_pageRows >= PageLines(pdev);
  slot.Width = desc->Width;
  slot.RowBytes = desc->BytesPerRow;
  slot.Lines += rows;
  if (!(pdev->JobFlags & JOB_NUP_STRIP_SET) && !SetStripGeometry(pdev, desc->Width)) return 0;

  if (Streaming(pdev)) {
    if (pdev->BorderStyle != NUP_BORDER_NONE) {
      const bool firstPage = pdev->PageCount % 2 == 1;
      DWORD flags = firstPage ? NUP_BORDER_FIRST : NUP_BORDER_SECOND;
      if (firstPage && firstBand) flags |= NUP_BORDER_TOP;
      if (lastBand) flags |= NUP_BORDER_BOTTOM;
      DrawSlotBorder(pdev, desc->Bits, desc->BytesPerRow, rows, desc->BytesPerRow, flags);
    }
    BufferStripRows(pdev, desc->Bits, desc->Width, desc->BytesPerRow, rows);
    return 1;
  }
  const LONG at = static_cast<LONG>(slot.FileOffset + before * slot.RowBytes);
  const LONG bytes = static_cast<LONG>(rows * desc->BytesPerRow);
  if (!HasNupFile(pdev) || _llseek(pdev->NupFile, at, FILE_BEGIN) != at) return 0;
  return _hwrite(pdev->NupFile, reinterpret_cast<LPCSTR>(desc->Bits), bytes) == bytes ? 1 : 0;
}

DWORD EndNupPage(PDEV* pdev, DWORD* endOutput) {
  *endOutput = 0;
  const DWORD count = SheetPosition(pdev) + 1;  // pages of the sheet so far
  const bool horizontal = (pdev->PageMode & PAGEMODE_HORZ_BANDS) != 0;
  if (pdev->Booklet) {
    if (count == 4) {
      ComposeBookletSheet(pdev);
      *endOutput = 1;
    }
    return 1;
  }
  switch (pdev->PagesPerSheet) {
    case 4:
      if (NupPageOrder(pdev) != 1) {
        if (count == 4) ComposeNupGrid(pdev);
      } else if (horizontal) {
        // The top half goes out as soon as its pages are there.
        if (count == 2) ComposeNupPair(pdev, 0, 1, FALSE);
        if (count == 4) ComposeNupPair(pdev, 2, 3, TRUE);
      } else {
        if (count == 3) ComposeNupPair(pdev, 2, 0, FALSE);
        if (count == 4) ComposeNupPair(pdev, 3, 1, TRUE);
      }
      *endOutput = count == 4;
      break;
    case 9:
      if (count == 9) ComposeNupGrid(pdev);
      *endOutput = count == 9;
      break;
    case 2:
      if (count == 2) {
        if (Streaming(pdev)) {
          FlushStrip(pdev);
        } else if (IsPortraitRaster(pdev)) {
          const int* pair = GetNupPlacement(pdev);
          ComposeNupPair(pdev, pair[0], pair[1], TRUE);
        } else {
          ComposeSlotsInSequence(pdev, 1, 0);
        }
        *endOutput = 1;
      }
      break;
  }
  return 1;
}

void CloseNupTempFile(PDEV* pdev) {
  if (pdev->NupStripBuffer) GlobalFree(pdev->NupStripBuffer);
  pdev->NupStripBuffer = nullptr;
  if (HasNupFile(pdev)) _lclose(pdev->NupFile);
  pdev->NupFile = 0;
  if (pdev->NupFileName[0]) DeleteFileA(pdev->NupFileName);
  pdev->NupFileName[0] = 0;
}
