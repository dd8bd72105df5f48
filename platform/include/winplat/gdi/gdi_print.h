// The DDI host: a printer's graphics driver loaded and enabled for a printer DC, its
// document and page state, and the journal a banding surface replays at EndPage.
#pragma once

#include <winplat/gdi/gdi_dc.h>

#include <string>
#include <vector>

namespace winplat::gdi {

// The driver entry points GDI calls, with Windows' printer-driver signatures.
typedef BOOL(APIENTRY* PFN_DrvEnableDriver)(ULONG iEngineVersion, ULONG cj, DRVENABLEDATA* pded);
typedef VOID(APIENTRY* PFN_DrvDisableDriver)();
typedef DHPDEV(APIENTRY* PFN_DrvEnablePDEV)(DEVMODEW* pdm, LPWSTR pwszLogAddress, ULONG cPat, HSURF* phsurfPatterns,
                                            ULONG cjCaps, ULONG* pdevcaps, ULONG cjDevInfo, DEVINFO* pdi, HDEV hdev,
                                            LPWSTR pwszDeviceName, HANDLE hDriver);
typedef VOID(APIENTRY* PFN_DrvCompletePDEV)(DHPDEV dhpdev, HDEV hdev);
typedef VOID(APIENTRY* PFN_DrvDisablePDEV)(DHPDEV dhpdev);
typedef BOOL(APIENTRY* PFN_DrvResetPDEV)(DHPDEV dhpdevOld, DHPDEV dhpdevNew);
typedef HSURF(APIENTRY* PFN_DrvEnableSurface)(DHPDEV dhpdev);
typedef VOID(APIENTRY* PFN_DrvDisableSurface)(DHPDEV dhpdev);
typedef BOOL(APIENTRY* PFN_DrvStartDoc)(SURFOBJ* pso, LPWSTR pwszDocName, DWORD dwJobId);
typedef BOOL(APIENTRY* PFN_DrvEndDoc)(SURFOBJ* pso, FLONG fl);
typedef BOOL(APIENTRY* PFN_DrvStartPage)(SURFOBJ* pso);
typedef BOOL(APIENTRY* PFN_DrvSendPage)(SURFOBJ* pso);
typedef BOOL(APIENTRY* PFN_DrvStartBanding)(SURFOBJ* pso, POINTL* pptl);
typedef BOOL(APIENTRY* PFN_DrvNextBand)(SURFOBJ* pso, POINTL* pptl);
typedef ULONG(APIENTRY* PFN_DrvQueryPerBandInfo)(SURFOBJ* pso, PERBANDINFO* pbi);
typedef ULONG(APIENTRY* PFN_DrvEscape)(SURFOBJ* pso, ULONG iEsc, ULONG cjIn, PVOID pvIn, ULONG cjOut, PVOID pvOut);

typedef BOOL(APIENTRY* PFN_DrvStrokePath)(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pbo,
                                          POINTL* pptlBrushOrg, LINEATTRS* plineattrs, MIX mix);
typedef BOOL(APIENTRY* PFN_DrvFillPath)(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg,
                                        MIX mix, FLONG flOptions);
typedef BOOL(APIENTRY* PFN_DrvBitBlt)(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco,
                                      XLATEOBJ* pxlo, RECTL* prclTrg, POINTL* pptlSrc, POINTL* pptlMask,
                                      BRUSHOBJ* pbo, POINTL* pptlBrush, ROP4 rop4);
typedef BOOL(APIENTRY* PFN_DrvCopyBits)(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo,
                                        RECTL* prclDest, POINTL* pptlSrc);
typedef BOOL(APIENTRY* PFN_DrvStretchBlt)(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco,
                                          XLATEOBJ* pxlo, COLORADJUSTMENT* pca, POINTL* pptlHTOrg, RECTL* prclDest,
                                          RECTL* prclSrc, POINTL* pptlMask, ULONG iMode);
typedef BOOL(APIENTRY* PFN_DrvTextOut)(SURFOBJ* pso, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL* prclExtra,
                                       RECTL* prclOpaque, BRUSHOBJ* pboFore, BRUSHOBJ* pboOpaque, POINTL* pptlOrg,
                                       MIX mix);

struct PrintDevice {
  ~PrintDevice();
  std::u16string printerName, portName, driverName;
  HANDLE printer = nullptr;  // the spooler handle the driver writes its job to
  HMODULE graphics = nullptr, ui = nullptr;  // graphics library and printer interface library
  PFN_DrvDocumentEvent documentEvent = nullptr;
  std::vector<DRVFN> functions;
  std::vector<BYTE> devMode;  // as handed to DrvEnablePDEV
  DHPDEV dhpdev = nullptr;
  HDEV hdev = nullptr;
  GDIINFO gdiInfo{};
  DEVINFO devInfo{};
  HSURF surface = nullptr;
  SURFOBJ* pso = nullptr;
  bool banding = false;
  FLONG hooks = 0;
  bool informationOnly = false;

  // Document and page.
  bool inDoc = false, inPage = false, aborted = false;
  bool cancelled = false;  // the job was deleted from the queue while it spooled
  DWORD jobId = 0;
  std::u16string docName;
  ABORTPROC abortProc = nullptr;
  std::vector<Operation> journal;
  bool inBand = false;
  POINTL bandOrigin{0, 0};
  SIZEL bandSize{0, 0};

  PFN Function(ULONG index) const;
  template <class F>
  F Entry(ULONG index) const {
    return reinterpret_cast<F>(reinterpret_cast<void (*)()>(Function(index)));
  }
  SIZE PageSize() const { return SIZE{static_cast<LONG>(gdiInfo.ulHorzRes), static_cast<LONG>(gdiInfo.ulVertRes)}; }
  int DocumentEvent(HDC hdc, int event, ULONG cbIn, PVOID in, ULONG cbOut, PVOID out);
};

// Loads and enables the printer's driver; null with the last error set on failure.
std::shared_ptr<PrintDevice> OpenPrintDevice(const std::u16string& printer, const DEVMODEW* devMode, bool ic,
                                             HDC hdc);
// One enabled driver instance: the driver's PDEV, the engine's device and what it reported.
struct Pdev {
  DHPDEV dhpdev = nullptr;
  HDEV hdev = nullptr;
  GDIINFO gdiInfo{};
  DEVINFO devInfo{};
};
// DrvEnablePDEV and DrvCompletePDEV with the device mode (empty: none).
bool EnablePdev(const PrintDevice& d, const std::vector<BYTE>& devMode, Pdev* out);
void AdoptPdev(PrintDevice& d, const Pdev& p);
bool EnableSurface(PrintDevice& d);
void DisableSurface(PrintDevice& d);
void DisablePdev(PrintDevice& d);
void ClosePrintDevice(PrintDevice& d, HDC hdc);
int DeviceCapsOf(const PrintDevice& d, int index);
// The printer's default device mode (GetPrinterW level 2), empty when it has none.
std::vector<BYTE> PrinterDefaultDevMode(HANDLE printer);
std::vector<BYTE> CopyDevMode(const DEVMODEW* dm);

}  // namespace winplat::gdi
