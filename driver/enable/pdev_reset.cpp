// ResetDC between pages: the job's state moves from the old PDEV to the new one.
#include <cstring>

#include "enable/ddi_entries.h"
#include "band/band_worker.h"
#include "enable/pdev.h"

namespace {

// Pages of a sheet under way can go on in the new PDEV only when they are laid out alike: the
// same paper, resolution, source and orientation, the same layout and page size (the one GDI
// draws, which the scale changes too), and on an N-up sheet the same page order.
bool LayoutChanged(const PDEV* a, const PDEV* b) {
  if (a->PageGeometry.PaperId != b->PageGeometry.PaperId || a->ResolutionId != b->ResolutionId ||
      a->SourceCode != b->SourceCode || a->DevMode.dmPublic.dmOrientation != b->DevMode.dmPublic.dmOrientation ||
      a->PagesPerSheet != b->PagesPerSheet || (a->Booklet != 0) != (b->Booklet != 0) ||
      a->PosterTiles != b->PosterTiles || a->HorzRes != b->HorzRes || a->VertRes != b->VertRes)
    return true;
  return a->PagesPerSheet != 1 && !a->Booklet && a->PageOrder != b->PageOrder;
}

// Pages of one sheet; a poster's page takes all its tiles.
DWORD SheetCapacity(const PDEV* pdev) {
  if (pdev->Booklet) return 4;
  if (pdev->PosterTiles > 1) return pdev->PosterTiles * pdev->PosterTiles;
  return pdev->PagesPerSheet;
}

template <class T>
void Move(T& to, T& from) {
  to = from;
  from = T();
}

DWORD RoundUp(DWORD value, DWORD multiple) { return multiple ? (value + multiple - 1) / multiple * multiple : value; }

// The half-filled sheet goes on in the new record: its file and strip, and the state of its
// output page, which is open in the printer's stream or in the spool file.
void CarrySheet(PDEV* pdev, PDEV* old) {
  // The file's name goes with its handle so that whoever ends the N-up work can delete it.
  Move(pdev->NupFile, old->NupFile);
  memcpy(pdev->NupFileName, old->NupFileName, sizeof(pdev->NupFileName));
  old->NupFileName[0] = 0;
  pdev->JobFlags |= old->JobFlags & (JOB_NUP_STRIP_SET | JOB_NUP_STREAMING);
  Move(pdev->NupRowBytes, old->NupRowBytes);
  Move(pdev->NupStripLines, old->NupStripLines);
  Move(pdev->NupStripBuffer, old->NupStripBuffer);
  Move(pdev->NupLinesLeft, old->NupLinesLeft);
  Move(pdev->NupLinesDone, old->NupLinesDone);
  memcpy(pdev->NupSlots, old->NupSlots, sizeof(pdev->NupSlots));
  // The booklet group's layout, for a sheet that the job's end finishes.
  pdev->Booklet = old->Booklet;
  pdev->PageStripeIndex = old->PageStripeIndex;
  pdev->PageSum = old->PageSum;
  pdev->PageLines = old->PageLines;
  pdev->PageLineTarget = old->PageLineTarget;
  pdev->SpoolBandWidth = old->SpoolBandWidth;
  pdev->SpoolLines = old->SpoolLines;
  pdev->SpoolLinesBefore = old->SpoolLinesBefore;
}

}  // namespace

BOOL APIENTRY DrvResetPDEV(DHPDEV dhpdevOld, DHPDEV dhpdevNew) {
  PDEV* old = reinterpret_cast<PDEV*>(dhpdevOld);
  PDEV* pdev = reinterpret_cast<PDEV*>(dhpdevNew);
  if (!IsValidPDEV(old) || !IsValidPDEV(pdev)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!(old->JobFlags & JOB_DOC_STARTED)) return TRUE;
  // The stream's state goes to the new PDEV as the worker leaves it.
  DrainBandWorker(old);

  DWORD pageCount = old->PageCount;
  if (LayoutChanged(old, pdev)) {
    // The old sheet is sent while the old PDEV still owns the job buffer and spool file
    // it is written through.
    if (old->PagesPerSheet != 1) {
      FlushNup(old);
      pageCount = RoundUp(pageCount, SheetCapacity(old));
    }
    // The new layout's first page takes the first place of a new sheet (or a poster's first
    // tile).
    pageCount = RoundUp(pageCount, SheetCapacity(pdev));
  } else if (old->PagesPerSheet != 1 && old->PageCount != 0) {
    CarrySheet(pdev, old);
  }
  // Taken after the flush, which ends the old sheet's page.
  pdev->JobFlags |= JOB_DOC_STARTED | (old->JobFlags & (JOB_HEADER_SENT | JOB_PAGE_OPEN));

  Move(pdev->JobBuffer, old->JobBuffer);
  Move(pdev->OverlayBitmap, old->OverlayBitmap);
  Move(pdev->PageIndex, old->PageIndex);
  if (old->SpoolFile) {
    memcpy(pdev->SpoolFileName, old->SpoolFileName, sizeof(pdev->SpoolFileName));
    old->SpoolFileName[0] = 0;
  }
  Move(pdev->SpoolFile, old->SpoolFile);
  // Settled for the whole job at its first page.
  pdev->SpoolPages = old->SpoolPages;

  pdev->PageCount = pageCount;
  pdev->PageNumber = old->PageNumber;
  // A page lost before the reset still fails the document.
  Move(pdev->OutputError, old->OutputError);
  return TRUE;
}
