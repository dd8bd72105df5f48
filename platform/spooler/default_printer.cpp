// The user's default printer, where Windows keeps it: "Device" = "name,winspool,port" under
// HKCU\Software\Microsoft\Windows NT\CurrentVersion\Windows, and win.ini's [windows] "device",
// which programs of every version read and Windows keeps equal to it.
#include <win/profile.h>
#include <winplat/text/text.h>

#include "spooler_internal.h"

namespace winplat::spooler {
namespace {

constexpr auto kUserHive = registry::Hive::CurrentUser;
constexpr std::u16string_view kWindowsKey = u"Software\\Microsoft\\Windows NT\\CurrentVersion\\Windows";

}  // namespace

std::optional<std::u16string> DefaultPrinterName() {
  registry::ValueData value;
  if (registry::GetValue(kUserHive, kWindowsKey, u"Device", &value) != ERROR_SUCCESS) return std::nullopt;
  auto device = registry::AsString(value);
  if (!device) return std::nullopt;
  auto name = device->substr(0, device->find(u','));
  return FindPrinterName(name);  // a printer that went away is no default
}

LONG WriteDefaultPrinter(const std::u16string& name, const std::u16string& port) {
  std::u16string device = name + u",winspool," + port.substr(0, port.find(u','));
  LONG status = registry::SetValue(kUserHive, kWindowsKey, u"Device", registry::StringValue(device));
  if (status == ERROR_SUCCESS) WriteProfileStringW(u"windows", u"device", device.c_str());
  return status;
}

void ClearDefaultPrinter() {
  registry::DeleteValue(kUserHive, kWindowsKey, u"Device");
  WriteProfileStringW(u"windows", u"device", nullptr);
}

}  // namespace winplat::spooler

using namespace winplat::spooler;

BOOL WINAPI GetDefaultPrinterW(LPWSTR pszBuffer, LPDWORD pcchBuffer) {
  return CopyDefaultPrinterName(pszBuffer, pcchBuffer, [](const std::u16string& name) { return name; });
}

BOOL WINAPI SetDefaultPrinterW(LPCWSTR pszPrinter) {
  std::optional<std::u16string> name;
  if (!pszPrinter || !*pszPrinter) {
    // No name: keep a default that exists, else take the first printer.
    if (DefaultPrinterName()) return TRUE;
    auto names = PrinterNames();
    if (names.empty()) {
      SetLastError(ERROR_INVALID_PRINTER_NAME);
      return FALSE;
    }
    name = names.front();
  } else {
    name = FindPrinterName(winplat::WideView(pszPrinter));
    if (!name) {
      SetLastError(ERROR_INVALID_PRINTER_NAME);
      return FALSE;
    }
  }
  auto ports = PrinterPorts(*name);
  LONG status = WriteDefaultPrinter(*name, ports.empty() ? u"" : ports.front());
  return StatusResult(status);
}
