// Document, page and band control: the order in which the band pipeline and the job-stream
// writer run over the life of a job.
#include "band/document_control.h"

#include <utility>

#include "band/band_pipeline.h"
#include "band/band_worker.h"
#include "enable/ddi_entries.h"
#include "spool/spool_file.h"
#include "watermark/watermark.h"

namespace {

PDEV* JobPDEV(SURFOBJ* pso) {
  PDEV* pdev = ValidatePDEV(pso);
  if (pdev && !InPageMode(pdev)) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return nullptr;
  }
  return pdev;
}

// Nothing more of an aborted job is written; what it still holds goes now, not with the PDEV,
// so that the device context's next document starts from nothing.
void DiscardAbortedJob(PDEV* pdev) {
  DrainBandWorker(pdev);
  ReleaseJobResources(pdev);
  pdev->JobFlags &= ~(JOB_DOC_STARTED | JOB_HEADER_SENT | JOB_PAGE_OPEN | JOB_NUP_STRIP_SET);
}

bool IsDeviceSurface(const SURFOBJ* pso) { return pso->iType == STYPE_DEVICE; }

}  // namespace

BOOL InPageMode(const PDEV* pdev) { return (pdev->PageMode & 0xFFFF0000u) == PAGEMODE_1BPP; }

DWORD AllocJobBuffer(PDEV* pdev) {
  pdev->JobFlags &= ~(JOB_HEADER_SENT | JOB_PAGE_OPEN);
  if (pdev->JobBuffer) GlobalFree(pdev->JobBuffer);
  pdev->JobBuffer = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, JOB_BUFFER_INITIAL_BYTES);
  return pdev->JobBuffer ? 1 : 0;
}

BOOL APIENTRY DrvStartDoc(SURFOBJ* pso, LPWSTR, DWORD) {
  // An abort ends its own job: once GDI has started a new one, the device prints again.
  PDEV* aborted = PDEVOf(pso);
  if (aborted && (aborted->JobFlags & JOB_ABORTED) && !EngCheckAbort(pso)) {
    DiscardAbortedJob(aborted);
    aborted->JobFlags &= ~JOB_ABORTED;
  }
  PDEV* pdev = JobPDEV(pso);
  if (!pdev) return FALSE;
  // After ResetDC the new PDEV already carries the job's buffer.
  if (pdev->JobFlags & JOB_DOC_STARTED) return TRUE;
  // A new job counts its pages and settles its spooling from its own first page, whatever
  // document the device printed before.
  pdev->PageCount = 0;
  pdev->PageNumber = 0;
  pdev->SpoolPages = 0;
  if (pdev->OverlayPath[0]) pdev->OverlayBitmap = LoadOverlayBitmap(pdev->OverlayPath);
  AllocJobBuffer(pdev);
  pdev->OutputError = ERROR_SUCCESS;
  pdev->JobFlags |= JOB_DOC_STARTED;
  return TRUE;
}

BOOL APIENTRY DrvStartPage(SURFOBJ* pso) {
  PDEV* pdev = JobPDEV(pso);
  if (!pdev) return FALSE;
  BeginPage(pdev);
  // An unbanded surface is one band: it is set up before GDI draws the page.
  if (pdev->noBanding) {
    POINTL origin;
    DrvStartBanding(pso, &origin);
  }
  return TRUE;
}

BOOL APIENTRY DrvStartBanding(SURFOBJ* pso, POINTL* pptl) {
  PDEV* pdev = JobPDEV(pso);
  if (!pdev || !IsDeviceSurface(pso) || !pptl) return FALSE;
  return EmitBand(pdev, pptl);
}

ULONG APIENTRY DrvQueryPerBandInfo(SURFOBJ* pso, PERBANDINFO* pbi) {
  PDEV* pdev = JobPDEV(pso);
  if (!pdev || !pbi) return FALSE;
  pbi->bRepeatThisBand = FALSE;
  pbi->szlBand.cx = static_cast<LONG>(pdev->CurBandW);
  pbi->szlBand.cy = static_cast<LONG>(pdev->CurBandH);
  // The resolutions GDI was given, so that it never rescales a band.
  pbi->ulHorzRes = pdev->HorzRes;
  pbi->ulVertRes = pdev->VertRes;
  return TRUE;
}

BOOL APIENTRY DrvNextBand(SURFOBJ* pso, POINTL* pptl) {
  PDEV* pdev = JobPDEV(pso);
  if (!pdev || !IsDeviceSurface(pso) || !pptl) return FALSE;
  DWORD result = EmitBand(pdev, pptl);
  // Every poster tile is a physical page of its own, for which GDI draws the page again.
  const DWORD tiles = pdev->PosterTiles * pdev->PosterTiles;
  if (pdev->PosterTiles > 1 && pptl->x == -1 && pptl->y == -1 && pdev->PageCount % tiles != 0) {
    BeginPage(pdev);
    result = EmitBand(pdev, pptl);
  }
  return result;
}

BOOL APIENTRY DrvSendPage(SURFOBJ* pso) {
  PDEV* pdev = JobPDEV(pso);
  if (!pdev || !IsDeviceSurface(pso)) return FALSE;
  // A banded surface has sent its page band by band.
  if (!pdev->noBanding) return TRUE;
  POINTL origin;
  return DrvNextBand(pso, &origin);
}

BOOL APIENTRY DrvEndDoc(SURFOBJ* pso, FLONG) {
  PDEV* pdev = JobPDEV(pso);
  if (!pdev) {
    pdev = PDEVOf(pso);
    if (pdev && (pdev->JobFlags & JOB_ABORTED)) {
      DiscardAbortedJob(pdev);
      SetLastError(ERROR_PRINT_CANCELLED);
    }
    return FALSE;
  }
  DrainBandWorker(pdev);
  if (pdev->PagesPerSheet != 1) FlushNup(pdev);
  if (pdev->OverlayBitmap) {
    GlobalFree(pdev->OverlayBitmap);
    pdev->OverlayBitmap = nullptr;
  }
  // Pages kept for collation, reverse order or manual duplex go out now, in their final order;
  // a job that lost some of them is not sent at all.
  if ((pdev->SpoolPages || pdev->PageIndex) && pdev->OutputError == ERROR_SUCCESS) ReplaySpooledJob(pdev);
  CloseSpoolFile(pdev);
  CheckOutput(pdev, WriteJobTrailer(pdev));
  if (pdev->ClipCache) {
    GlobalFree(reinterpret_cast<HGLOBAL>(pdev->ClipCache));
    pdev->ClipCache = nullptr;
  }
  pdev->JobFlags &= ~JOB_DOC_STARTED;
  // The document is not whole: GDI does not let the spooler send it as if it were.
  if (const DWORD error = std::exchange(pdev->OutputError, ERROR_SUCCESS)) {
    SetLastError(error);
    return FALSE;
  }
  return TRUE;
}
