#include "enable/pdev.h"

BOOL IsValidPDEV(const PDEV* pdev) {
  return pdev && pdev->HeadMagic == PDEV_HEAD_MAGIC && pdev->TailMagic == PDEV_TAIL_MAGIC;
}

PDEV* PDEVOf(SURFOBJ* pso) {
  PDEV* pdev = pso ? reinterpret_cast<PDEV*>(pso->dhpdev) : nullptr;
  if (!IsValidPDEV(pdev) || pdev->RecordSize != sizeof(PDEV)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return pdev;
}

PDEV* ValidatePDEV(SURFOBJ* pso) {
  PDEV* pdev = PDEVOf(pso);
  if (!pdev) return nullptr;
  pdev->CurrentSurfObj = pso;
  // Once aborted, the job stays aborted: nothing more is drawn or written for it.
  if ((pdev->JobFlags & JOB_ABORTED) || EngCheckAbort(pso)) {
    pdev->JobFlags |= JOB_ABORTED;
    SetLastError(ERROR_PRINT_CANCELLED);
    return nullptr;
  }
  return pdev;
}

void AdjustBrushOrigin(const PDEV* pdev, POINTL* out, const POINTL* origin) {
  LONG x = pdev->BandOriginX + (origin ? origin->x : 0);
  LONG y = pdev->BandOriginY + (origin ? origin->y : 0);
  const LONG cx = pdev->DitherCellX ? static_cast<LONG>(pdev->DitherCellX) : 1;
  const LONG cy = pdev->DitherCellY ? static_cast<LONG>(pdev->DitherCellY) : 1;
  out->x = -(x % cx);
  out->y = -(y % cy);
}

void AdjustOwnBrushOrigin(const PDEV* pdev, POINTL* out, const POINTL* origin, ULONG brushWidth, ULONG brushHeight) {
  LONG x = pdev->BandOriginX + (origin ? origin->x : 0);
  LONG y = pdev->BandOriginY + (origin ? origin->y : 0);
  const LONG cx = brushWidth ? static_cast<LONG>(brushWidth) : 1;
  const LONG cy = brushHeight ? static_cast<LONG>(brushHeight) : 1;
  out->x = x % cx;
  out->y = y % cy;
}
