// The steps on the spooler: the printer, the driver, the language monitor and the port, and
// the tests that choose the steps.
#include "uninstall_steps.h"

#include <algorithm>
#include <string>
#include <vector>

namespace uninstall {
namespace {

constexpr char kUsbDevice[] = "HadrelRV4400";
// The vendor and product id of the printer's USB interface, as Windows names its device key.
constexpr char kUsbHardwareId[] = "Vid_1F3A&Pid_4400";

std::vector<PRINTER_INFO_2A> LocalPrinters(std::vector<BYTE>& storage) {
  DWORD needed = 0, count = 0;
  EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &count);
  if (needed == 0) return {};
  storage.assign(needed, 0);
  if (!EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 2, storage.data(), needed, &needed, &count)) return {};
  auto* first = reinterpret_cast<const PRINTER_INFO_2A*>(storage.data());
  return {first, first + count};
}

bool Same(LPCSTR a, LPCSTR b) { return a && b && lstrcmpiA(a, b) == 0; }

bool StartsWith(LPCSTR text, LPCSTR prefix) {
  size_t n = static_cast<size_t>(lstrlenA(prefix));
  return static_cast<size_t>(lstrlenA(text)) >= n && lstrcmpiA(std::string(text, n).c_str(), prefix) == 0;
}

HANDLE OpenForAll(LPCSTR printerName) {
  PRINTER_DEFAULTSA defaults = {nullptr, nullptr, PRINTER_ALL_ACCESS};
  HANDLE h = nullptr;
  if (!OpenPrinterA(const_cast<LPSTR>(printerName), &h, &defaults)) return nullptr;
  return h;
}

LPCSTR Environment(int kind) { return kind == 1 ? "Windows 4.0" : "Windows NT x86"; }

}  // namespace

BOOL DeletePrinterByName(LPCSTR printerName) {
  HANDLE h = OpenForAll(printerName);
  if (!h) return FALSE;
  BOOL ok = DeletePrinter(h);
  ClosePrinter(h);
  return ok;
}

BOOL DeleteModelDriver() {
  int kind = GetOsKind();
  if (kind == -1) return TRUE;
  return DeletePrinterDriverA(nullptr, const_cast<LPSTR>(Environment(kind)), const_cast<LPSTR>(kModelDriver));
}

BOOL DeleteLanguageMonitor() {
  if (DeleteMonitorA(nullptr, nullptr, const_cast<LPSTR>(kLanguageMonitor))) return TRUE;
  // The spooler keeps the monitor while something uses it: its registration goes anyway, as
  // its library goes after the restart.
  RegDeleteKeyA(HKEY_LOCAL_MACHINE, kLanguageMonitorKey);
  return FALSE;
}

BOOL DeleteModelPort(LPCSTR portName, DWORD portFlags) {
  if (portFlags & (kPortShared | kPortParallel)) return TRUE;
  if (!portName || !*portName) return FALSE;
  if (DeletePortA(nullptr, nullptr, const_cast<LPSTR>(portName)) || !(portFlags & kPortUsb)) return FALSE;
  // The USB port stays with its device: forget the device, so that Plug and Play meets it anew.
  switch (GetOsKind()) {
    case 1:
      RegDeleteKeyA(HKEY_LOCAL_MACHINE, (std::string("Enum\\USBPRINT\\") + kUsbDevice).c_str());
      RegDeleteKeyA(HKEY_LOCAL_MACHINE, (std::string("Enum\\USB\\") + kUsbHardwareId).c_str());
      break;
    case 3:
      RegDeleteKeyTree(HKEY_LOCAL_MACHINE, (std::string("System\\CurrentControlSet\\Enum\\USBPrint\\") + kUsbDevice).c_str());
      RegDeleteKeyTree(HKEY_LOCAL_MACHINE, (std::string("System\\CurrentControlSet\\Enum\\USB\\") + kUsbHardwareId).c_str());
      break;
    default: break;
  }
  return FALSE;
}

int ListModelPrinters(LPCSTR driverName, MODEL_PRINTER_ROW* table, int rows) {
  std::vector<BYTE> storage;
  int count = 0;
  for (auto& p : LocalPrinters(storage)) {
    if (!Same(p.pDriverName, driverName)) continue;
    if (table && count < rows) {
      lstrcpynA(table[count].printerName, p.pPrinterName ? p.pPrinterName : "", sizeof table[count].printerName);
      lstrcpynA(table[count].portName, p.pPortName ? p.pPortName : "", sizeof table[count].portName);
    }
    ++count;
  }
  return count;
}

BOOL ModelPrinterExists(LPCSTR driverName, LPCSTR printerName) {
  std::vector<BYTE> storage;
  for (auto& p : LocalPrinters(storage))
    if (Same(p.pDriverName, driverName) && Same(p.pPrinterName, printerName)) return TRUE;
  return FALSE;
}

BOOL PrinterHasJobs(LPCSTR printerName) {
  HANDLE h = OpenForAll(printerName);
  if (!h) return TRUE;
  DWORD needed = 0, returned = 0;
  BOOL listed = EnumJobsA(h, 0, 1, 1, nullptr, 0, &needed, &returned);
  DWORD error = GetLastError();
  ClosePrinter(h);
  if (listed) return needed != 0;
  // Without a buffer the query fails for want of one when there is a job; any other failure
  // leaves the queue unknown.
  return error != ERROR_INSUFFICIENT_BUFFER || needed != 0;
}

BOOL GetPrinterPortInfo(LPCSTR printerName, LPSTR portName, DWORD* portFlags) {
  int count = ListModelPrinters(kModelDriver, nullptr, 0);
  std::vector<MODEL_PRINTER_ROW> table(static_cast<size_t>(count > 0 ? count : 0));
  count = ListModelPrinters(kModelDriver, table.data(), count);
  count = std::min(count, static_cast<int>(table.size()));
  int own = -1;
  for (int i = 0; i < count && own < 0; ++i)
    if (Same(table[i].printerName, printerName)) own = i;
  if (own < 0) return TRUE;
  LPCSTR port = table[own].portName;
  // A name cut to fit would be another port's: a port the record cannot hold stays.
  if (static_cast<size_t>(lstrlenA(port)) >= kPortNameSize) return TRUE;
  lstrcpynA(portName, port, static_cast<int>(kPortNameSize));
  if (StartsWith(port, "USB")) *portFlags |= kPortUsb;
  else if (StartsWith(port, "LPT")) *portFlags |= kPortParallel;
  for (int i = 0; i < count; ++i)
    if (i != own && Same(table[i].portName, port)) {
      *portFlags |= kPortShared;
      break;
    }
  return TRUE;
}

}  // namespace uninstall
