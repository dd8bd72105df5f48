// The DDI host's driver side: a printer DC loads the printer's graphics library from the
// driver folder, enables a PDEV and its surface, and answers GetDeviceCaps from GDIINFO.
#include <winplat/gdi/gdi_print.h>
#include <win/module.h>
#include <win/spooler.h>
#include <winplat/text/text.h>
#include <winplat/text/codepage.h>

#include <cstring>

using namespace winplat;
using namespace winplat::gdi;

namespace winplat::gdi {

namespace {

template <class T>
std::vector<BYTE> Query(const std::function<BOOL(BYTE*, DWORD, DWORD*)>& call) {
  DWORD needed = 0;
  if (call(nullptr, 0, &needed) || GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed < sizeof(T)) return {};
  std::vector<BYTE> buffer(needed);
  if (!call(buffer.data(), needed, &needed)) return {};
  return buffer;
}

}  // namespace

PrintDevice::~PrintDevice() = default;

// Scans the driver's function table and returns the first entry with a matching index. It returns
// null when the driver did not export that function.
PFN PrintDevice::Function(ULONG index) const {
  for (const DRVFN& f : functions)
    if (f.iFunc == index) return f.pfn;
  return nullptr;
}

int PrintDevice::DocumentEvent(HDC hdc, int event, ULONG cbIn, PVOID in, ULONG cbOut, PVOID out) {
  // Without a DrvDocumentEvent export from the interface library, every event reports
  // DOCUMENTEVENT_UNSUPPORTED.
  if (!documentEvent) return DOCUMENTEVENT_UNSUPPORTED;
  return documentEvent(printer, hdc, event, cbIn, in, cbOut, out);
}

std::vector<BYTE> CopyDevMode(const DEVMODEW* dm) {
  // Rejects a null DEVMODE, a dmSize too short to cover dmFields, or a dmSize over 0x4000.
  // Otherwise it copies the public part plus the driver-private bytes. For example, a dmSize of
  // 220 with 64 extra bytes copies 284 bytes.
  if (!dm || dm->dmSize < offsetof(DEVMODEW, dmFields) + sizeof(DWORD) || dm->dmSize > 0x4000) return {};
  size_t n = size_t(dm->dmSize) + dm->dmDriverExtra;
  std::vector<BYTE> out(n);
  std::memcpy(out.data(), dm, n);
  return out;
}

std::vector<BYTE> PrinterDefaultDevMode(HANDLE printer) {
  auto info = Query<PRINTER_INFO_2W>(
      [&](BYTE* b, DWORD n, DWORD* need) { return GetPrinterW(printer, 2, b, n, need); });
  if (info.empty()) return {};
  // Uses the DEVMODE inside PRINTER_INFO_2 as the printer's default. Any query failure gives an
  // empty vector.
  return CopyDevMode(reinterpret_cast<PRINTER_INFO_2W*>(info.data())->pDevMode);
}

bool EnablePdev(const PrintDevice& d, const std::vector<BYTE>& devMode, Pdev* out) {
  auto enable = d.Entry<PFN_DrvEnablePDEV>(INDEX_DrvEnablePDEV);
  auto complete = d.Entry<PFN_DrvCompletePDEV>(INDEX_DrvCompletePDEV);
  if (!enable || !complete) {
    SetLastError(ERROR_BAD_DRIVER_LEVEL);
    return false;
  }
  std::vector<BYTE> dm = devMode;  // the driver may not keep or change the caller's copy
  HSURF patterns[HS_DDI_MAX] = {};
  std::u16string port = d.portName, name = d.printerName;
  // The error is cleared first so a failure code set by the driver can be told apart. If the
  // driver sets none, ERROR_INVALID_PARAMETER is used.
  SetLastError(0);
  out->dhpdev = enable(dm.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(dm.data()), port.data(), HS_DDI_MAX,
                       patterns, sizeof(GDIINFO), reinterpret_cast<ULONG*>(&out->gdiInfo), sizeof(DEVINFO),
                       &out->devInfo, nullptr, name.data(), d.printer);
  if (!out->dhpdev) {
    if (!GetLastError()) SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  // The engine device is created from the driver's own copied function table.
  DRVENABLEDATA ded{DDI_DRIVER_VERSION_NT4, static_cast<ULONG>(d.functions.size()),
                    const_cast<DRVFN*>(d.functions.data())};
  out->hdev = engine::CreateDevice(&ded, out->dhpdev, &out->gdiInfo, &out->devInfo);
  // DrvCompletePDEV gives the driver the engine handle that belongs to its PDEV.
  complete(out->dhpdev, out->hdev);
  return true;
}

void AdoptPdev(PrintDevice& d, const Pdev& p) {
  // EnablePdev fills a separate Pdev, and the device only takes it over here. A failed enable
  // therefore never touches the device's fields.
  d.dhpdev = p.dhpdev;
  d.hdev = p.hdev;
  d.gdiInfo = p.gdiInfo;
  d.devInfo = p.devInfo;
}

bool EnableSurface(PrintDevice& d) {
  auto enable = d.Entry<PFN_DrvEnableSurface>(INDEX_DrvEnableSurface);
  if (!enable) {
    SetLastError(ERROR_BAD_DRIVER_LEVEL);
    return false;
  }
  d.surface = enable(d.dhpdev);
  // The driver's surface handle must be known to the engine. Otherwise it is dropped, and the call
  // fails.
  auto s = d.surface ? engine::FindSurface(d.surface) : nullptr;
  if (!s) {
    d.surface = nullptr;
    if (!GetLastError()) SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  // The locked surface object is held until DisableSurface. Hooks and banding are read from the
  // surface once, here.
  d.pso = EngLockSurface(d.surface);
  d.hooks = s->hooks;
  d.banding = s->banding;
  return true;
}

void DisableSurface(PrintDevice& d) {
  // The surface is unlocked before the driver disables it. Each field is nulled, so a second call
  // does nothing.
  if (d.pso) EngUnlockSurface(d.pso);
  d.pso = nullptr;
  if (d.surface)
    if (auto f = d.Entry<PFN_DrvDisableSurface>(INDEX_DrvDisableSurface)) f(d.dhpdev);
  d.surface = nullptr;
}

void DisablePdev(PrintDevice& d) {
  // The driver disables its PDEV before the engine device is deleted. Both handles are then nulled
  // so the call can be repeated.
  if (d.dhpdev)
    if (auto f = d.Entry<PFN_DrvDisablePDEV>(INDEX_DrvDisablePDEV)) f(d.dhpdev);
  if (d.hdev) engine::DeleteDevice(d.hdev);
  d.dhpdev = nullptr;
  d.hdev = nullptr;
}

std::shared_ptr<PrintDevice> OpenPrintDevice(const std::u16string& printerName, const DEVMODEW* devMode, bool ic,
                                             HDC hdc) {
  // The order is: open the printer, read the driver and printer info, copy the DEVMODE, notify the
  // interface library, load and enable the graphics driver, enable the PDEV, then the surface.
  // Each step relies on the ones before it.
  auto d = std::make_shared<PrintDevice>();
  d->printerName = printerName;
  d->informationOnly = ic;
  std::u16string name = printerName;
  if (!OpenPrinterW(name.data(), &d->printer, nullptr)) return nullptr;
  // ClosePrintDevice checks each field, so it can undo any partial setup. The error argument is
  // evaluated before the teardown runs, so errors raised during cleanup do not replace it.
  auto fail = [&](DWORD error) -> std::shared_ptr<PrintDevice> {
    ClosePrintDevice(*d, nullptr);
    SetLastError(error);
    return nullptr;
  };
  auto driver = Query<DRIVER_INFO_2W>(
      [&](BYTE* b, DWORD n, DWORD* need) { return GetPrinterDriverW(d->printer, nullptr, 2, b, n, need); });
  auto printer = Query<PRINTER_INFO_2W>(
      [&](BYTE* b, DWORD n, DWORD* need) { return GetPrinterW(d->printer, 2, b, n, need); });
  if (driver.empty() || printer.empty()) return fail(ERROR_INVALID_PRINTER_NAME);
  auto* di = reinterpret_cast<DRIVER_INFO_2W*>(driver.data());
  auto* pi = reinterpret_cast<PRINTER_INFO_2W*>(printer.data());
  d->driverName = std::u16string(WideView(di->pName));
  d->portName = std::u16string(WideView(pi->pPortName));
  // The caller's DEVMODE takes precedence, and an invalid one is an error. An invalid printer
  // default only leaves devMode empty, and null is passed to the driver.
  d->devMode = devMode ? CopyDevMode(devMode) : CopyDevMode(pi->pDevMode);
  if (devMode && d->devMode.empty()) return fail(ERROR_INVALID_PARAMETER);

  // The printer interface library hears of the DC's life; a missing one changes nothing.
  if (di->pConfigFile && *di->pConfigFile) {
    d->ui = LoadLibraryW(di->pConfigFile);
    if (d->ui)
      d->documentEvent = reinterpret_cast<PFN_DrvDocumentEvent>(
          reinterpret_cast<void (*)()>(GetProcAddress(d->ui, "DrvDocumentEvent")));
  }
  std::u16string device = printerName;
  DOCEVENT_CREATEDCPRE pre{d->driverName.data(), device.data(),
                           d->devMode.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(d->devMode.data()), ic};
  PDEVMODEW changed = nullptr;
  // Only DOCUMENTEVENT_FAILURE aborts, so a missing or unsupported handler goes on. If the handler
  // returns a replacement DEVMODE through changed, a copy of it replaces the current one.
  if (d->DocumentEvent(nullptr, DOCUMENTEVENT_CREATEDCPRE, sizeof pre, &pre, sizeof changed, &changed) ==
      DOCUMENTEVENT_FAILURE)
    return fail(ERROR_INVALID_PARAMETER);
  if (changed) d->devMode = CopyDevMode(changed);

  d->graphics = LoadLibraryW(di->pDriverPath);
  if (!d->graphics) return fail(GetLastError());
  auto enableDriver = reinterpret_cast<PFN_DrvEnableDriver>(
      reinterpret_cast<void (*)()>(GetProcAddress(d->graphics, "DrvEnableDriver")));
  if (!enableDriver) return fail(ERROR_BAD_DRIVER_LEVEL);
  DRVENABLEDATA ded{};
  SetLastError(0);
  if (!enableDriver(ENGINE_VERSION, sizeof ded, &ded)) return fail(GetLastError() ? GetLastError() : ERROR_BAD_DRIVER_LEVEL);
  // The driver must report at least the NT4 DDI version, give a function table, and have no more
  // than INDEX_LAST*4 entries.
  if (ded.iDriverVersion < DDI_DRIVER_VERSION_NT4 || !ded.pdrvfn || ded.c > INDEX_LAST * 4)
    return fail(ERROR_BAD_DRIVER_LEVEL);
  // The table is copied so lookups do not depend on the driver keeping its own array.
  d->functions.assign(ded.pdrvfn, ded.pdrvfn + ded.c);

  Pdev p;
  if (!EnablePdev(*d, d->devMode, &p)) return fail(GetLastError());
  AdoptPdev(*d, p);
  // An information context only answers queries, so it never enables a surface.
  if (!ic && !EnableSurface(*d)) return fail(GetLastError());
  PDEVMODEW current = d->devMode.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(d->devMode.data());
  // The post-creation event gets the DC handle and the final DEVMODE, and its result is ignored.
  d->DocumentEvent(hdc, DOCUMENTEVENT_CREATEDCPOST, sizeof current, &current, 0, nullptr);
  return d;
}

void ClosePrintDevice(PrintDevice& d, HDC hdc) {
  // DOCUMENTEVENT_DELETEDC is sent only when a PDEV was enabled.
  if (d.dhpdev) d.DocumentEvent(hdc, DOCUMENTEVENT_DELETEDC, 0, nullptr, 0, nullptr);
  DisableSurface(d);
  DisablePdev(d);
  if (d.graphics) {
    // DrvDisableDriver lives in the graphics library, so it is called before that library is
    // freed.
    if (auto f = d.Entry<PFN_DrvDisableDriver>(INDEX_DrvDisableDriver)) f();
    FreeLibrary(d.graphics);
  }
  d.graphics = nullptr;
  d.functions.clear();
  // documentEvent points into the interface library, so it is cleared before that library is
  // freed.
  d.documentEvent = nullptr;
  if (d.ui) FreeLibrary(d.ui);
  d.ui = nullptr;
  if (d.printer) ClosePrinter(d.printer);
  d.printer = nullptr;
}

int DeviceCapsOf(const PrintDevice& d, int index) {
  const GDIINFO& g = d.gdiInfo;
  // Example: a size of -215900 micrometres is reported as 215 mm.
  auto mm = [](LONG v) { return v < 0 ? -v / 1000 : v; };  // negative sizes are micrometres
  switch (index) {
    case DRIVERVERSION: return static_cast<int>(g.ulVersion);
    case TECHNOLOGY: return static_cast<int>(g.ulTechnology);
    case HORZSIZE: return mm(static_cast<LONG>(g.ulHorzSize));
    case VERTSIZE: return mm(static_cast<LONG>(g.ulVertSize));
    case HORZRES: return static_cast<int>(g.ulHorzRes);
    case VERTRES: return static_cast<int>(g.ulVertRes);
    case BITSPIXEL: return static_cast<int>(g.cBitsPixel);
    case PLANES: return static_cast<int>(g.cPlanes);
    case NUMBRUSHES:
    // -1 is returned for both brush and pen counts.
    case NUMPENS: return -1;
    case NUMCOLORS: return static_cast<int>(g.ulNumColors);
    case PDEVICESIZE: return 0;
    case CURVECAPS: return 0xFF;
    case LINECAPS: return 0xFE;
    case POLYGONALCAPS: return 0xFF;
    case TEXTCAPS: return static_cast<int>(g.flTextCaps);
    case CLIPCAPS: return 1;
    case RASTERCAPS:
      // The raster capabilities are a fixed set. RC_BANDING is added only when the driver's
      // surface asked for banding.
      return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB |
             (d.banding ? RC_BANDING : 0);
    case ASPECTX: return static_cast<int>(g.ulAspectX);
    case ASPECTY: return static_cast<int>(g.ulAspectY);
    case ASPECTXY: return static_cast<int>(g.ulAspectXY);
    case LOGPIXELSX: return static_cast<int>(g.ulLogPixelsX);
    case LOGPIXELSY: return static_cast<int>(g.ulLogPixelsY);
    case SIZEPALETTE:
    case NUMRESERVED: return 0;
    case COLORRES: return 24;
    case PHYSICALWIDTH: return g.szlPhysSize.cx;
    case PHYSICALHEIGHT: return g.szlPhysSize.cy;
    case PHYSICALOFFSETX: return g.ptlPhysOffset.x;
    case PHYSICALOFFSETY: return g.ptlPhysOffset.y;
    // Any index not listed returns 0.
    default: return 0;
  }
}

}  // namespace winplat::gdi

static HDC CreatePrinterDc(LPCWSTR device, const DEVMODEW* dm, bool ic) {
  if (!device || !*device) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto dc = std::make_shared<DeviceContext>();
  dc->kind = ic ? DcKind::Info : DcKind::Printer;
  // The DC is registered before the device opens so that its handle can be passed to the
  // post-creation document event.
  HDC h = AddDc(dc);
  auto d = OpenPrintDevice(std::u16string(WideView(device)), dm, ic, h);
  if (!d) {
    // The error is saved because removing the handle could overwrite it.
    DWORD e = GetLastError();
    HandleTable::Instance().Remove(HandleId(h), HandleKind::DeviceContext);
    SetLastError(e);
    return nullptr;
  }
  dc->device = d;
  // InitDcState runs only after the device is attached to the DC.
  InitDcState(*dc);
  return h;
}

// Only the device name and the DEVMODE are used. The driver and output arguments are ignored.
HDC WINAPI CreateDCW(LPCWSTR, LPCWSTR device, LPCWSTR, const DEVMODEW* dm) { return CreatePrinterDc(device, dm, false); }
HDC WINAPI CreateICW(LPCWSTR, LPCWSTR device, LPCWSTR, const DEVMODEW* dm) { return CreatePrinterDc(device, dm, true); }

