// The PDEV's life: enabled per device context, completed with the engine's handle, freed
// with everything it still owns.
#include "enable/ddi_entries.h"
#include "band/band_worker.h"
#include "enable/pdev.h"
#include "spool/spool_file.h"

DHPDEV APIENTRY DrvEnablePDEV(DEVMODEW* pdm, LPWSTR pwszLogAddress, ULONG cPat, HSURF* phsurfPatterns, ULONG cjCaps,
                              ULONG* pdevcaps, ULONG cjDevInfo, DEVINFO* pdi, HDEV hdev, LPWSTR pwszDeviceName,
                              HANDLE hDriver) {
  (void)pwszLogAddress;
  (void)hdev;
  if ((cjCaps && !pdevcaps) || (cjDevInfo && !pdi) || (cPat && !phsurfPatterns)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto* pdev = static_cast<PDEV*>(LocalAlloc(LPTR, sizeof(PDEV)));
  if (!pdev) return nullptr;
  pdev->Printer = hDriver;
  if (!InitPDEV(pdev, pdm, pwszDeviceName)) {
    DWORD error = GetLastError();
    LocalFree(pdev);
    SetLastError(error);
    return nullptr;
  }
  FillGDIInfo(pdev, cjCaps, reinterpret_cast<GDIINFO*>(pdevcaps), &pdev->DevMode.dmPublic);
  if (!FillDevInfo(pdev, cjDevInfo, pdi)) {
    DWORD error = GetLastError();
    ReleasePDEVResources(pdev);
    LocalFree(pdev);
    SetLastError(error);
    return nullptr;
  }
  // The driver has no standard patterns of its own.
  for (ULONG i = 0; i < cPat; ++i) phsurfPatterns[i] = nullptr;
  return reinterpret_cast<DHPDEV>(pdev);
}

VOID APIENTRY DrvCompletePDEV(DHPDEV dhpdev, HDEV hdev) {
  PDEV* pdev = reinterpret_cast<PDEV*>(dhpdev);
  if (IsValidPDEV(pdev)) pdev->Hdev = hdev;
}

// Aborted jobs never reach DrvEndDoc's clean-up; what they left is freed when the abort is
// seen or with the PDEV. Whatever DrvResetPDEV handed to a successor is no longer here.
void ReleasePDEVResources(PDEV* pdev) {
  ReleaseJobResources(pdev);
  if (pdev->Palette) {
    EngDeletePalette(pdev->Palette);
    pdev->Palette = nullptr;
  }
}

void ReleaseJobResources(PDEV* pdev) {
  ReleaseJobFiles(pdev);
  if (pdev->ClipCache) {
    GlobalFree(reinterpret_cast<HGLOBAL>(pdev->ClipCache));
    pdev->ClipCache = nullptr;
  }
  HGLOBAL* blocks[] = {&pdev->JobBuffer, &pdev->OverlayBitmap, &pdev->NupStripBuffer};
  for (HGLOBAL* block : blocks) {
    if (*block) GlobalFree(*block);
    *block = nullptr;
  }
}

VOID APIENTRY DrvDisablePDEV(DHPDEV dhpdev) {
  PDEV* pdev = reinterpret_cast<PDEV*>(dhpdev);
  if (!IsValidPDEV(pdev)) return;
  DrainBandWorker(pdev);
  ReleaseSurfaces(pdev);
  ReleasePDEVResources(pdev);
  pdev->HeadMagic = pdev->TailMagic = 0;
  LocalFree(pdev);
}
