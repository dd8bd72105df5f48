// The banded drawing surface: a device surface of the page GDI draws on, and the band
// bitmap (plus the watermark's twin) the hooks draw into.
#include <cstring>

#include "enable/ddi_entries.h"
#include "enable/pdev.h"
#include "stream/job_stream.h"

#define DRIVER_HOOKS                                                                                      \
  (HOOK_BITBLT | HOOK_STRETCHBLT | HOOK_PLGBLT | HOOK_TEXTOUT | HOOK_PAINT | HOOK_STROKEPATH | HOOK_FILLPATH | \
   HOOK_STROKEANDFILLPATH | HOOK_LINETO | HOOK_COPYBITS | HOOK_TRANSPARENTBLT | HOOK_ALPHABLEND | HOOK_GRADIENTFILL)
static_assert(DRIVER_HOOKS == 0x385FF);

namespace {

DWORD FirstBudget(const PDEV* pdev) {
  if (pdev->JobFlags & JOB_LARGE_BUDGET) return LARGE_BAND_BUDGET;
  MEMORYSTATUS status = {};
  status.dwLength = sizeof(status);
  GlobalMemoryStatus(&status);
  uint64_t budget = static_cast<uint64_t>(status.dwTotalPhys) / 32;
  // Below 16 MiB of memory a band still holds one whole stripe; far above, a band never
  // needs more than a page, so the budget stays within what a DWORD and the engine take.
  if (budget < STRIPE_BUDGET) budget = STRIPE_BUDGET;
  if (budget > 0x40000000u) budget = 0x40000000u;
  return static_cast<DWORD>(budget);
}

// The band memory and its bitmap for one budget; FALSE leaves nothing behind.
BOOL CreateBand(PDEV* pdev) {
  pdev->BandBuffer = static_cast<LPBYTE>(LocalAlloc(LMEM_FIXED, pdev->BandBytes));
  if (!pdev->BandBuffer) return FALSE;
  memset(pdev->BandBuffer, 0xFF, pdev->BandBytes);
  SIZEL size = {static_cast<LONG>(pdev->bandW), static_cast<LONG>(pdev->bandH)};
  pdev->BandBitmap = EngCreateBitmap(size, static_cast<LONG>(pdev->stripeBytes), BMF_1BPP, BMF_TOPDOWN, pdev->BandBuffer);
  if (pdev->BandBitmap) return TRUE;
  LocalFree(pdev->BandBuffer);
  pdev->BandBuffer = nullptr;
  return FALSE;
}

BOOL CreateWatermarkSurface(PDEV* pdev) {
  SIZEL size = {static_cast<LONG>(pdev->bandW), static_cast<LONG>(pdev->bandH)};
  pdev->WatermarkBitmap =
      EngCreateBitmap(size, static_cast<LONG>(pdev->stripeBytes), BMF_1BPP, BMF_TOPDOWN | BMF_NOZEROINIT, nullptr);
  if (!pdev->WatermarkBitmap) return FALSE;
  if (!EngAssociateSurface(reinterpret_cast<HSURF>(pdev->WatermarkBitmap), pdev->Hdev, 0)) return FALSE;
  pdev->WatermarkSurfObj = EngLockSurface(reinterpret_cast<HSURF>(pdev->WatermarkBitmap));
  return pdev->WatermarkSurfObj != nullptr;
}

BOOL CreateSurfaces(PDEV* pdev) {
  if (pdev->PageMode & PAGEMODE_VERT_BANDS) {
    pdev->RotateBuffer = static_cast<LPBYTE>(LocalAlloc(LMEM_FIXED, ROTATE_BUFFER_BYTES));
    if (!pdev->RotateBuffer) return FALSE;
  }
  HSURF band = reinterpret_cast<HSURF>(pdev->BandBitmap);
  pdev->BandSurfObj = EngLockSurface(band);
  if (!pdev->BandSurfObj || !EngAssociateSurface(band, pdev->Hdev, 0)) return FALSE;

  if ((pdev->JobFlags & JOB_TEXT_WATERMARK) || pdev->OverlayPath[0]) {
    if (!CreateWatermarkSurface(pdev)) return FALSE;
  }

  // The page as GDI was told it is (GDIINFO), whatever the bands are.
  SIZEL page = {static_cast<LONG>(pdev->HorzRes), static_cast<LONG>(pdev->VertRes)};
  pdev->DeviceSurface = EngCreateDeviceSurface(reinterpret_cast<DHSURF>(pdev), page, BMF_1BPP);
  if (!pdev->DeviceSurface) return FALSE;
  if ((pdev->JobFlags & JOB_ENLARGED) || pdev->PosterTiles > 1) pdev->noBanding = 0;
  if (!pdev->noBanding && !EngMarkBandingSurface(pdev->DeviceSurface)) return FALSE;
  return EngAssociateSurface(pdev->DeviceSurface, pdev->Hdev, DRIVER_HOOKS);
}

}  // namespace

void ReleaseSurfaces(PDEV* pdev) {
  if (pdev->BandBuffer) LocalFree(pdev->BandBuffer);
  if (pdev->RotateBuffer) LocalFree(pdev->RotateBuffer);
  if (pdev->BandSurfObj) EngUnlockSurface(pdev->BandSurfObj);
  if (pdev->BandBitmap) EngDeleteSurface(reinterpret_cast<HSURF>(pdev->BandBitmap));
  if (pdev->DeviceSurface) EngDeleteSurface(pdev->DeviceSurface);
  if (pdev->WatermarkSurfObj) EngUnlockSurface(pdev->WatermarkSurfObj);
  if (pdev->WatermarkBitmap) EngDeleteSurface(reinterpret_cast<HSURF>(pdev->WatermarkBitmap));
  pdev->BandBuffer = pdev->RotateBuffer = nullptr;
  pdev->BandSurfObj = pdev->WatermarkSurfObj = nullptr;
  pdev->BandBitmap = pdev->WatermarkBitmap = nullptr;
  pdev->DeviceSurface = nullptr;
}

HSURF APIENTRY DrvEnableSurface(DHPDEV dhpdev) {
  PDEV* pdev = reinterpret_cast<PDEV*>(dhpdev);
  if (!IsValidPDEV(pdev)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  ReleaseSurfaces(pdev);  // a second enable replaces the first surface instead of leaking it

  // Every attempt starts from the page as the device mode describes it.
  SetPageGeometry(pdev);
  const PAGE_GEOMETRY geometry = pdev->PageGeometry;
  const DWORD pageMode = pdev->PageMode;
  DWORD error = ERROR_NOT_ENOUGH_MEMORY;
  BOOL created = FALSE;
  for (DWORD budget = FirstBudget(pdev); budget >= STRIPE_BUDGET; budget /= 2) {
    pdev->PageGeometry = geometry;
    pdev->PageMode = pageMode;
    if (!ComputeBandSize(pdev, budget)) {
      error = ERROR_INVALID_FORM_SIZE;  // no page to band: nothing printable on this paper
      break;
    }
    // Short of memory for the band: try again with half the band.
    if ((created = CreateBand(pdev))) break;
  }
  // A page the job stream cannot describe is refused here, before anything claims to print it.
  if (created && !CheckPageFitsStream(pdev)) {
    created = FALSE;
    error = GetLastError();
    ReleaseSurfaces(pdev);
  }
  if (!created) {
    pdev->PageGeometry = geometry;
    pdev->PageMode = pageMode;
    pdev->JobFlags &= ~JOB_BAND_GEOMETRY;
    SetLastError(error);
    return nullptr;
  }
  // A sheet that ResetDC carried over goes on in the stripes its raster header announced.
  if (pdev->JobFlags & JOB_NUP_STRIP_SET) pdev->LinesPerStripe = pdev->NupStripLines;
  if (!CreateSurfaces(pdev)) {
    DWORD error = GetLastError();
    ReleaseSurfaces(pdev);
    SetLastError(error ? error : ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  return pdev->DeviceSurface;
}

VOID APIENTRY DrvDisableSurface(DHPDEV dhpdev) {
  PDEV* pdev = reinterpret_cast<PDEV*>(dhpdev);
  if (IsValidPDEV(pdev)) ReleaseSurfaces(pdev);
}
