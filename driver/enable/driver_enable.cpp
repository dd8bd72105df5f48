// The library's exports: GDI asks for the function table once per load of the library.
#include "enable/ddi_entries.h"
#include "enable/pdev.h"

#include <winplat/modules/module_exports.h>

// Pairs each entry point with its DDI index; GDI finds functions by that index, so the order of
// the table does not matter.
#define DRVFN_ENTRY(name) {INDEX_##name, reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(&name))}

const DRVFN DriverFunctions[DRIVER_FUNCTION_COUNT] = {
    DRVFN_ENTRY(DrvDisableDriver),     DRVFN_ENTRY(DrvEnablePDEV),      DRVFN_ENTRY(DrvResetPDEV),
    DRVFN_ENTRY(DrvCompletePDEV),      DRVFN_ENTRY(DrvDisablePDEV),     DRVFN_ENTRY(DrvEnableSurface),
    DRVFN_ENTRY(DrvDisableSurface),    DRVFN_ENTRY(DrvLineTo),          DRVFN_ENTRY(DrvStrokePath),
    DRVFN_ENTRY(DrvStrokeAndFillPath), DRVFN_ENTRY(DrvFillPath),        DRVFN_ENTRY(DrvRealizeBrush),
    DRVFN_ENTRY(DrvDitherColor),       DRVFN_ENTRY(DrvBitBlt),          DRVFN_ENTRY(DrvStretchBlt),
    DRVFN_ENTRY(DrvCopyBits),          DRVFN_ENTRY(DrvPlgBlt),          DRVFN_ENTRY(DrvAlphaBlend),
    DRVFN_ENTRY(DrvGradientFill),      DRVFN_ENTRY(DrvTransparentBlt),  DRVFN_ENTRY(DrvPaint),
    DRVFN_ENTRY(DrvGetGlyphMode),      DRVFN_ENTRY(DrvTextOut),         DRVFN_ENTRY(DrvSendPage),
    DRVFN_ENTRY(DrvStartPage),         DRVFN_ENTRY(DrvStartDoc),        DRVFN_ENTRY(DrvEndDoc),
    DRVFN_ENTRY(DrvStartBanding),      DRVFN_ENTRY(DrvNextBand),        DRVFN_ENTRY(DrvQueryPerBandInfo),
    DRVFN_ENTRY(DrvEscape),
};

// Records the module handle at process attach only; every other reason is ignored, and loading
// never fails here.
BOOL WINAPI DllEntryPoint(HINSTANCE module, DWORD reason, LPVOID reserved) {
  (void)reserved;
  if (reason == DLL_PROCESS_ATTACH) g_hModule = module;
  return TRUE;
}

RV_DLL_ENTRY(DllEntryPoint)

BOOL APIENTRY DrvQueryDriverInfo(DWORD dwMode, PVOID pBuffer, DWORD cbBuf, PDWORD pcbNeeded) {
  if (dwMode != DRVQUERY_USERMODE) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The needed size is reported before the buffer check, so a caller without a buffer still learns
  // it.
  if (pcbNeeded) *pcbNeeded = sizeof(DWORD);
  if (!pBuffer || cbBuf < sizeof(DWORD)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  *static_cast<DWORD*>(pBuffer) = 1;  // a user-mode driver
  return TRUE;
}

BOOL APIENTRY DrvEnableDriver(ULONG iEngineVersion, ULONG cj, DRVENABLEDATA* pded) {
  // Older engines are refused; newer ones get the driver's own version back.
  if (iEngineVersion < DDI_DRIVER_VERSION) {
    SetLastError(ERROR_BAD_DRIVER_LEVEL);
    return FALSE;
  }
  // The whole record is written, its pointer included.
  if (!pded || cj < sizeof(DRVENABLEDATA)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  pded->iDriverVersion = DDI_DRIVER_VERSION;
  pded->c = DRIVER_FUNCTION_COUNT;
  // The const_cast only fits the DDI field; the table is static and lives as long as the library.
  pded->pdrvfn = const_cast<DRVFN*>(DriverFunctions);

  // Process-wide state is refreshed on every enable; g_bWindows2000 must be set before any PDEV is
  // built, because ApplyApplicationCaps reads it.
  g_bMetric = IsMetricLocale();
  ResetFactoryNameCache();
  g_bWindows2000 = IsWindows2000();
  StampStatusFile();
  return TRUE;
}

// Nothing is released here; PDEV resources go in DrvDisablePDEV.
VOID APIENTRY DrvDisableDriver(VOID) {}
