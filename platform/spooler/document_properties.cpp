// DocumentProperties, AdvancedDocumentProperties and PrinterProperties: answered by the
// printer interface library (the configuration file) of the printer's driver. A library
// without the old-style entries can still say how big its device mode is.
#include <winplat/text/text.h>

#include <vector>

#include "spooler_internal.h"

namespace winplat::spooler {
namespace {

// The printer interface library of a printer, loaded for one call; a printer handle opened
// for the call when the caller gave none.
class InterfaceLibrary {
 public:
  InterfaceLibrary(HANDLE printer, LPWSTR deviceName) : printer_(printer) {
    if (!printer_) {
      if (!deviceName || !OpenPrinterW(deviceName, &printer_, nullptr)) return;
      owned_ = true;
    }
    auto handle = LookupPrinter(printer_);
    if (!handle || handle->server) {
      SetLastError(ERROR_INVALID_HANDLE);
      return;
    }
    name_ = handle->name;
    DWORD needed = 0;
    GetPrinterDriverW(printer_, nullptr, 2, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed);
    if (!needed || !GetPrinterDriverW(printer_, nullptr, 2, buffer.data(), needed, &needed)) return;
    module_ = LoadLibraryW(reinterpret_cast<DRIVER_INFO_2W*>(buffer.data())->pConfigFile);
  }
  ~InterfaceLibrary() {
    if (module_) FreeLibrary(module_);
    if (owned_) ClosePrinter(printer_);
  }
  InterfaceLibrary(const InterfaceLibrary&) = delete;
  InterfaceLibrary& operator=(const InterfaceLibrary&) = delete;

  bool Loaded() const { return module_ != nullptr; }
  HANDLE Printer() const { return printer_; }
  // The device name handed to the library: the caller's, else the printer's.
  LPWSTR DeviceName(LPWSTR given) { return given ? given : name_.data(); }
  template <class F>
  F Entry(const char* name) const {
    return module_ ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module_, name))) : nullptr;
  }

 private:
  HANDLE printer_ = nullptr;
  bool owned_ = false;
  std::u16string name_;
  HMODULE module_ = nullptr;
};

}  // namespace
}  // namespace winplat::spooler

using namespace winplat::spooler;

LONG WINAPI DocumentPropertiesW(HWND hWnd, HANDLE hPrinter, LPWSTR pDeviceName, PDEVMODEW pDevModeOutput,
                                PDEVMODEW pDevModeInput, DWORD fMode) {
  InterfaceLibrary library(hPrinter, pDeviceName);
  if (!library.Loaded()) return -1;
  if (auto entry = library.Entry<PFN_DrvDocumentProperties>("DrvDocumentProperties"))
    return entry(hWnd, library.Printer(), library.DeviceName(pDeviceName), pDevModeOutput, pDevModeInput, fMode);
  // Without the entry only the size question has an answer: the size of the driver's default.
  auto convert = library.Entry<PFN_DrvConvertDevMode>("DrvConvertDevMode");
  if (fMode == 0 && convert) {
    LONG needed = 0;
    if (!convert(library.DeviceName(pDeviceName), nullptr, nullptr, &needed, CDM_DRIVER_DEFAULT) && needed > 0)
      return needed;
  }
  SetLastError(ERROR_NOT_SUPPORTED);
  return -1;
}

LONG WINAPI AdvancedDocumentPropertiesW(HWND hWnd, HANDLE hPrinter, LPWSTR pDeviceName, PDEVMODEW pDevModeOutput,
                                        PDEVMODEW pDevModeInput) {
  InterfaceLibrary library(hPrinter, pDeviceName);
  if (!library.Loaded()) return 0;
  if (auto entry = library.Entry<PFN_DrvAdvancedDocumentProperties>("DrvAdvancedDocumentProperties"))
    return entry(hWnd, library.Printer(), library.DeviceName(pDeviceName), pDevModeOutput, pDevModeInput);
  SetLastError(ERROR_NOT_SUPPORTED);
  return 0;
}

BOOL WINAPI PrinterPropertiesW(HWND hWnd, HANDLE hPrinter) {
  if (!hPrinter) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  InterfaceLibrary library(hPrinter, nullptr);
  if (!library.Loaded()) return FALSE;
  if (auto entry = library.Entry<PFN_PrinterProperties>("PrinterProperties")) return entry(hWnd, hPrinter);
  SetLastError(ERROR_NOT_SUPPORTED);
  return FALSE;
}
