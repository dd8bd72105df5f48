// The printer interface library (the configuration file) of a printer's driver, loaded for
// one call, and what the spooler itself asks of it.
#pragma once

#include <win/windows.h>

#include <string>
#include <vector>

namespace winplat::spooler {

// Loaded for one call; a printer handle is opened for the call when the caller gave none.
class InterfaceLibrary {
 public:
  InterfaceLibrary(HANDLE printer, LPWSTR deviceName);
  ~InterfaceLibrary();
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

// The driver's default device mode for the printer (DrvConvertDevMode, CDM_DRIVER_DEFAULT),
// given with a printer's record that has none stored; empty when the library is missing,
// lacks the entry or gives nothing sound. The caller's last error is kept.
std::vector<BYTE> DriverDefaultDevmode(HANDLE printer, const std::u16string& name);
// The same, kept per printer while its driver and the driver's files are unchanged
// (driver_default_cache.cpp).
std::vector<BYTE> KeptDriverDefaultDevmode(HANDLE printer, const std::u16string& name, const std::u16string& driver);

}  // namespace winplat::spooler
