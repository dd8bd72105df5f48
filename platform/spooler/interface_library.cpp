// Loading a printer's interface library, and the driver's default device mode through it.
#include "interface_library.h"

#include "spooler_internal.h"

namespace winplat::spooler {

// With no handle, the printer is opened by deviceName and owned, so the destructor closes it; any
// failure leaves module_ null, and Entry then returns null for every name.
InterfaceLibrary::InterfaceLibrary(HANDLE printer, LPWSTR deviceName) : printer_(printer) {
  if (!printer_) {
    if (!deviceName) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return;
    }
    if (!OpenPrinterW(deviceName, &printer_, nullptr)) return;
    owned_ = true;
  }
  auto handle = LookupPrinter(printer_);
  if (!handle || handle->server) {
    SetLastError(ERROR_INVALID_HANDLE);
    return;
  }
  name_ = handle->name;
  DWORD needed = 0;
  // A size query first, then the fetch into a buffer of that size; a zero size stops here.
  GetPrinterDriverW(printer_, nullptr, 2, nullptr, 0, &needed);
  std::vector<BYTE> buffer(needed);
  if (!needed || !GetPrinterDriverW(printer_, nullptr, 2, buffer.data(), needed, &needed)) return;
  module_ = LoadLibraryW(reinterpret_cast<DRIVER_INFO_2W*>(buffer.data())->pConfigFile);
}

InterfaceLibrary::~InterfaceLibrary() {
  if (module_) FreeLibrary(module_);
  if (owned_) ClosePrinter(printer_);
}

std::vector<BYTE> DriverDefaultDevmode(HANDLE printer, const std::u16string& name) {
  DWORD lastError = GetLastError();
  std::u16string device = name;
  std::vector<BYTE> bytes;
  {
    // The block ends the library, freeing its module and any printer it opened, before the saved
    // last error is restored below.
    InterfaceLibrary library(printer, device.data());
    auto convert = library.Entry<PFN_DrvConvertDevMode>("DrvConvertDevMode");
    LONG needed = 0;
    // The first call, with no output, only reports the size; a size under sizeof(DEVMODEW) is not
    // used.
    if (convert && !convert(device.data(), nullptr, nullptr, &needed, CDM_DRIVER_DEFAULT) &&
        needed >= static_cast<LONG>(sizeof(DEVMODEW))) {
      bytes.assign(static_cast<size_t>(needed), 0);
      auto* dm = reinterpret_cast<DEVMODEW*>(bytes.data());
      // The filled record is kept only if dmSize is at least 188 and dmSize plus dmDriverExtra
      // fits the buffer; it is then cut to that length, else returned empty.
      if (!convert(device.data(), nullptr, dm, &needed, CDM_DRIVER_DEFAULT) || dm->dmSize < 188 ||
          size_t(dm->dmSize) + dm->dmDriverExtra > bytes.size())
        bytes.clear();
      else
        bytes.resize(size_t(dm->dmSize) + dm->dmDriverExtra);
    }
  }
  SetLastError(lastError);
  return bytes;
}

}  // namespace winplat::spooler
