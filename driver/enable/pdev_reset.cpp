// ResetDC between pages: the job's state moves from the old PDEV to the new one.
#include <cstring>

#include "enable/ddi_entries.h"
#include "band/band_worker.h"
#include "enable/pdev.h"

namespace {

bool LayoutChanged(const PDEV* a, const PDEV* b) {
  return a->PageGeometry.PaperId != b->PageGeometry.PaperId || a->ResolutionId != b->ResolutionId ||
         a->SourceCode != b->SourceCode || a->DevMode.dmPublic.dmOrientation != b->DevMode.dmPublic.dmOrientation ||
         a->PagesPerSheet != b->PagesPerSheet;
}

template <class T>
void Move(T& to, T& from) {
  to = from;
  from = T();
}

DWORD RoundUp(DWORD value, DWORD multiple) { return multiple ? (value + multiple - 1) / multiple * multiple : value; }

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

  pdev->JobFlags |= JOB_DOC_STARTED | (old->JobFlags & (JOB_HEADER_SENT | JOB_PAGE_OPEN | JOB_NUP_STRIP_SET));

  if (LayoutChanged(old, pdev)) {
    // The old sheet is sent while the old PDEV still owns the job buffer and spool file
    // it is written through.
    if (old->PagesPerSheet != 1) {
      FlushNup(old);
      old->PageCount = RoundUp(old->PageCount, old->Booklet ? 4 : old->PagesPerSheet);
    }
  } else if (old->PagesPerSheet != 1 && old->PageCount != 0) {
    // The half-filled sheet continues; the file's name goes with its handle so that
    // whoever ends the N-up work can delete it.
    Move(pdev->NupFile, old->NupFile);
    memcpy(pdev->NupFileName, old->NupFileName, sizeof(pdev->NupFileName));
    old->NupFileName[0] = 0;
    pdev->JobFlags |= JOB_NUP_STRIP_SET & old->JobFlags;
    Move(pdev->NupRowBytes, old->NupRowBytes);
    Move(pdev->NupStripLines, old->NupStripLines);
    Move(pdev->NupStripBuffer, old->NupStripBuffer);
    Move(pdev->NupLinesLeft, old->NupLinesLeft);
    Move(pdev->NupLinesDone, old->NupLinesDone);
    memcpy(pdev->NupSlots, old->NupSlots, sizeof(pdev->NupSlots));
  }

  Move(pdev->JobBuffer, old->JobBuffer);
  Move(pdev->OverlayBitmap, old->OverlayBitmap);
  Move(pdev->PageIndex, old->PageIndex);
  if (old->SpoolFile) {
    memcpy(pdev->SpoolFileName, old->SpoolFileName, sizeof(pdev->SpoolFileName));
    old->SpoolFileName[0] = 0;
  }
  Move(pdev->SpoolFile, old->SpoolFile);

  pdev->PageCount = old->PageCount;
  pdev->PageNumber = old->PageNumber;
  // A page lost before the reset still fails the document.
  Move(pdev->OutputError, old->OutputError);
  return TRUE;
}
