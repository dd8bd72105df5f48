/*
 * Registers the model's monitors, port, driver and printer with the spooler, and answers the
 * spooler queries the wizard pages make. Each Add helper first checks whether its item exists and
 * records in job.added only what exists after its call and was missing before. RegisterPrinter and
 * RegisterUsbDriver run their steps in order, with a Checkpoint before each and a Post after each
 * one that succeeds, and they stop at the first failure with the last error kept. For USB,
 * AdaptNewPrinter polls until Plug and Play adds a printer of the model, then names, defaults and
 * shares it.
 */
#include "register_printer.h"

#include "install_paths.h"
#include "setup_libraries.h"

#include <win/windows.h>

#include <cstring>

namespace install {
namespace {

// Copies at most count records and never reads past the buffer: with a 100-byte record and a
// 250-byte buffer only two are copied, even if count says three.
template <class Record>
std::vector<Record> Records(const std::vector<BYTE>& buffer, DWORD count) {
  std::vector<Record> out;
  for (DWORD i = 0; i < count && (i + 1) * sizeof(Record) <= buffer.size(); ++i)
    out.push_back(reinterpret_cast<const Record*>(buffer.data())[i]);
  return out;
}

// The records' string pointers point into storage, so the caller must keep storage alive for as
// long as it uses the returned records.
std::vector<PRINTER_INFO_2A> LocalPrinters(std::vector<BYTE>& storage) {
  DWORD needed = 0, count = 0;
  EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &count);
  if (needed == 0) return {};
  storage.assign(needed, 0);
  if (!EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 2, storage.data(), needed, &needed, &count)) return {};
  return Records<PRINTER_INFO_2A>(storage, count);
}

// Whether a level-1 record of the spooler's list has the name (ignoring case); `enumerate`
// takes the buffer, its size and the two counts.
template <class Record, class Enumerate>
BOOL Listed(Enumerate enumerate, const char* name) {
  DWORD needed = 0, count = 0;
  enumerate(nullptr, 0, &needed, &count);
  // An empty list sizes to 0 and gives FALSE without a second call.
  if (needed == 0) return FALSE;
  std::vector<BYTE> buffer(needed);
  if (!enumerate(buffer.data(), needed, &needed, &count)) return FALSE;
  for (auto& r : Records<Record>(buffer, count))
    if (r.pName && lstrcmpiA(r.pName, name) == 0) return TRUE;
  return FALSE;
}

bool PortExists(const char* port) {
  return Listed<PORT_INFO_1A>([](LPBYTE b, DWORD n, LPDWORD needed, LPDWORD count) {
    return EnumPortsA(nullptr, 1, b, n, needed, count);
  }, port);
}

// Every class except 1, including classes with no driver files, is treated as the NT x86
// environment.
const char* Environment(int osClass) { return osClass == 1 ? "Windows 4.0" : "Windows NT x86"; }

// Reads the printer's level-2 record, lets `change` edit it and writes it back; windows hear
// of the change.
template <class Change>
BOOL ChangePrinter(const std::string& printer, Change change) {
  PRINTER_DEFAULTSA defaults = {nullptr, nullptr, PRINTER_ALL_ACCESS};
  HANDLE h = nullptr;
  if (!OpenPrinterA(const_cast<char*>(printer.c_str()), &h, &defaults)) return FALSE;
  DWORD needed = 0;
  GetPrinterA(h, 2, nullptr, 0, &needed);
  // The buffer has at least one byte so that data() is valid, but a size of 0 still makes ok FALSE
  // and skips the write.
  std::vector<BYTE> buffer(needed ? needed : 1);
  BOOL ok = needed && GetPrinterA(h, 2, buffer.data(), needed, &needed);
  if (ok) {
    auto* info = reinterpret_cast<PRINTER_INFO_2A*>(buffer.data());
    // Strings that change points the record at must live until SetPrinterA below has copied them;
    // the callers' lambdas point at strings that outlive this call.
    change(*info);
    // Command 0 writes the edited record as a whole instead of running a printer command.
    ok = SetPrinterA(h, 2, buffer.data(), 0);
  }
  ClosePrinter(h);
  if (ok) {
    DWORD_PTR result = 0;
    // Each window gets at most a second to answer the settings notice, so a window that hangs
    // cannot stall the install thread for long.
    SendMessageTimeoutA(HWND_BROADCAST, WM_WININICHANGE, 0, reinterpret_cast<LPARAM>("windows"), SMTO_NORMAL, 1000,
                        &result);
  }
  return ok;
}

// The language monitor (and, for USB, the USB monitor) when missing.
BOOL AddMonitorIfMissing(InstallJob& job, const char* name, const char* library) {
  // An existing monitor is neither added nor recorded, so job.added lists only monitors this run
  // created.
  if (MonitorExists(name)) return TRUE;
  const char* environment = Environment(job.osClass);
  MONITOR_INFO_2A info = {const_cast<char*>(name), const_cast<char*>(environment), const_cast<char*>(library)};
  BOOL ok = AddMonitorA(nullptr, 2, reinterpret_cast<LPBYTE>(&info)) ||
            GetLastError() == ERROR_PRINT_MONITOR_ALREADY_INSTALLED;
  // A call that fails part-way (a full disk) may have registered it all the same.
  DWORD error = GetLastError();
  // The monitor counts as added whenever it exists after the call, even when the call itself
  // reported failure.
  if (MonitorExists(name)) {
    job.added.environment = environment;
    job.added.monitors.push_back(name);
  }
  SetLastError(error);
  return ok;
}

BOOL AddDriverIfMissing(InstallJob& job) {
  int osClass = job.osClass;
  if (IsModelDriverInstalled(kModelName)) return TRUE;
  std::string folder = DriverFolder();
  // Only classes 1, 3 and 4 have a driver file set.
  if (folder.empty() || (osClass != 1 && osClass != 3 && osClass != 4)) {
    SetLastError(ERROR_FILE_NOT_FOUND);  // no file set for this class
    return FALSE;
  }
  std::string f1 = folder + "\\", f3 = folder + "\\3\\";
  DRIVER_INFO_3A info = {};
  info.pName = const_cast<char*>(kModelName);
  info.pEnvironment = const_cast<char*>(Environment(osClass));
  std::string driver, data, config, help, dependents;
  if (osClass == 1) {
    info.cVersion = 1024;
    driver = data = config = f1 + "RV449dr.drv";
    help = f1 + "RV449ui.hlp";
    for (const char* d : {"RV44916.dll", "RV44932.dll", "RV449dr.drv", "RV449lm.dll", "RV449rc.dll", "RV449ui.dll",
                          "RV449ui.hlp", "RV44xWM.dat", "RV44xSM.EXE", "LDRV4400.bin"})
      dependents += std::string(d) + '\0';
    info.pDefaultDataType = const_cast<char*>("EMF");
  } else {
    info.cVersion = 3;
    driver = f3 + "RV442dr.dll";
    data = f3 + "RV442.dat";
    config = f3 + "RV442pi.dll";
    help = f3 + (osClass == 3 ? "RV442ui.hlp" : "RV442ui.chm");
    for (const char* d : {"RV442ui.dll", "RV442rc.dll", "RV44xWM.dat", "RV442lm.dll"}) dependents += std::string(d) + '\0';
    // Only the NT driver names the language monitor; the class 1 record leaves it null and sets
    // EMF as the default data type instead.
    info.pMonitorName = const_cast<char*>(kLanguageMonitor);
  }
  dependents += '\0';
  info.pDriverPath = driver.data();
  info.pDataFile = data.data();
  info.pConfigFile = config.data();
  info.pHelpFile = help.data();
  info.pDependentFiles = dependents.data();
  BOOL ok = AddPrinterDriverA(nullptr, 3, reinterpret_cast<LPBYTE>(&info)) ||
            GetLastError() == ERROR_PRINTER_DRIVER_ALREADY_INSTALLED;
  DWORD error = GetLastError();
  // As with monitors, the driver is recorded whenever it exists after the call, and the saved
  // error is restored because the check may overwrite it.
  if (IsModelDriverInstalled(kModelName)) {
    job.added.environment = info.pEnvironment;
    job.added.driverAdded = true;
  }
  SetLastError(error);
  return ok;
}

}  // namespace

BOOL MonitorExists(const char* monitor) {
  return Listed<MONITOR_INFO_1A>([](LPBYTE b, DWORD n, LPDWORD needed, LPDWORD count) {
    return EnumMonitorsA(nullptr, 1, b, n, needed, count);
  }, monitor);
}

BOOL IsModelDriverInstalled(const char* driver) {
  return Listed<DRIVER_INFO_1A>([](LPBYTE b, DWORD n, LPDWORD needed, LPDWORD count) {
    return EnumPrinterDriversA(nullptr, nullptr, 1, b, n, needed, count);
  }, driver);
}

// Printer names compare without case, as the spooler compares them.
BOOL ModelPrinterNamed(const char* driver, const std::string& printer) {
  std::vector<BYTE> storage;
  for (auto& p : LocalPrinters(storage))
    if (p.pDriverName && p.pPrinterName && lstrcmpiA(p.pDriverName, driver) == 0 &&
        lstrcmpiA(p.pPrinterName, printer.c_str()) == 0)
      return TRUE;
  return FALSE;
}

BOOL PrinterNamed(const std::string& printer) {
  std::vector<BYTE> storage;
  for (auto& p : LocalPrinters(storage))
    if (p.pPrinterName && lstrcmpiA(p.pPrinterName, printer.c_str()) == 0) return TRUE;
  return FALSE;
}

std::vector<PrinterRow> ModelPrinters(const char* driver) {
  std::vector<BYTE> storage;
  std::vector<PrinterRow> rows;
  for (auto& p : LocalPrinters(storage))
    if (p.pDriverName && lstrcmpiA(p.pDriverName, driver) == 0)
      rows.push_back({p.pPrinterName ? p.pPrinterName : "", p.pPortName ? p.pPortName : ""});
  return rows;
}

BOOL ShareNameExists(const std::string& share) {
  std::vector<BYTE> storage;
  for (auto& p : LocalPrinters(storage))
    if (p.pShareName && lstrcmpiA(p.pShareName, share.c_str()) == 0) return TRUE;
  return FALSE;
}

BOOL MakeDefaultPrinter(const std::string& printer, int osClass) {
  if (osClass == 1)
    return ChangePrinter(printer, [](PRINTER_INFO_2A& info) { info.Attributes |= PRINTER_ATTRIBUTE_DEFAULT; });
  return CallSetDefault(printer);
}

BOOL ShareModelPrinter(const std::string& printer, const std::string& share, int osClass) {
  if (osClass == 1) return CallSharePrinter(printer, share);
  return ChangePrinter(printer, [&](PRINTER_INFO_2A& info) {
    info.pShareName = const_cast<char*>(share.c_str());
    info.Attributes |= PRINTER_ATTRIBUTE_SHARED;
  });
}

BOOL RenameModelPrinter(const std::string& from, const std::string& to) {
  return ChangePrinter(from, [&](PRINTER_INFO_2A& info) { info.pPrinterName = const_cast<char*>(to.c_str()); });
}

BOOL DeleteNamedPrinter(const std::string& printer) {
  PRINTER_DEFAULTSA defaults = {nullptr, nullptr, PRINTER_ALL_ACCESS};
  HANDLE h = nullptr;
  if (!OpenPrinterA(const_cast<char*>(printer.c_str()), &h, &defaults)) return FALSE;
  BOOL ok = DeletePrinter(h);
  ClosePrinter(h);
  return ok;
}

BOOL RegisterPrinter(InstallJob& job) {
  auto& w = Wizard();
  Checkpoint(job);
  // The monitor's library depends on the class: one for class 1, another for every other class.
  if (!AddMonitorIfMissing(job, kLanguageMonitor, job.osClass == 1 ? "RV449LM.dll" : "RV442LM.dll")) return FALSE;
  Post(job, 2, 1);
  Checkpoint(job);
  char port[kPortNameMax + 1] = {};
  // lstrcpynA cuts a longer port name to kPortNameMax characters plus the null.
  lstrcpynA(port, w.portName.c_str(), sizeof port);
  // For connection 3 on classes 3 and 4 the monitor makes the port and may rename it; the 64-byte
  // buffer meets InstallPort's minimum. When the call fails, port keeps the wizard's name.
  if (w.connection == 3 && (job.osClass == 3 || job.osClass == 4)) {
    char made[64] = {};
    lstrcpynA(made, port, sizeof made);
    bool existed = PortExists(port);
    if (CallInstallPort(w.portName, 3, made)) lstrcpynA(port, made, sizeof port);
    // The port is recorded only when it was missing before and exists now.
    if (!existed && PortExists(port)) job.added.port = port;
  }
  Checkpoint(job);
  if (!AddDriverIfMissing(job)) return FALSE;
  Post(job, 2, 1);
  Checkpoint(job);
  // A printer of this name with the model's driver is kept as it is, and its default and share
  // settings are left untouched.
  if (!ModelPrinterNamed(kModelName, w.printerName)) {
    PRINTER_INFO_2A info = {};
    info.pPrinterName = const_cast<char*>(w.printerName.c_str());
    if (w.shared) {
      info.pShareName = const_cast<char*>(w.shareName.c_str());
      info.Attributes |= PRINTER_ATTRIBUTE_SHARED;
    }
    info.pPortName = port;
    info.pDriverName = const_cast<char*>(kModelName);
    info.pPrintProcessor = const_cast<char*>("WinPrint");
    // Class 1 prints EMF, classes 3 and 4 print RAW, and any other class passes no data type.
    info.pDatatype = const_cast<char*>(job.osClass == 1 ? "EMF" : (job.osClass == 3 || job.osClass == 4) ? "RAW" : nullptr);
    // A name already taken by another printer is never recorded as added, so a failed run does not
    // claim a printer it did not create.
    bool taken = PrinterNamed(w.printerName);
    // The add's error is saved before ModelPrinterNamed, which may overwrite it.
    HANDLE h = AddPrinterA(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
    DWORD error = GetLastError();
    if (!taken && ModelPrinterNamed(kModelName, w.printerName)) job.added.printer = w.printerName;
    if (!h) {
      SetLastError(error);
      return FALSE;
    }
    ClosePrinter(h);
    // Default and share are applied only after the printer exists, and only as the wizard chose
    // them.
    if (w.makeDefault && !MakeDefaultPrinter(w.printerName, job.osClass)) return FALSE;
    if (w.shared && !ShareModelPrinter(w.printerName, w.shareName, job.osClass)) return FALSE;
  }
  // On the success path the function posts three steps, the same number RegisterUsbDriver posts.
  Post(job, 2, 1);
  return TRUE;
}

BOOL RegisterUsbDriver(InstallJob& job) {
  Checkpoint(job);
  // The language monitor, the USB monitor and the driver are added in that order, each followed by
  // one posted step.
  if (!AddMonitorIfMissing(job, kLanguageMonitor, job.osClass == 1 ? "RV449LM.dll" : "RV442LM.dll")) return FALSE;
  Post(job, 2, 1);
  Checkpoint(job);
  if (!AddMonitorIfMissing(job, "USB Monitor", "usbmon.dll")) return FALSE;
  Post(job, 2, 1);
  Checkpoint(job);
  if (!AddDriverIfMissing(job)) return FALSE;
  Post(job, 2, 1);
  return TRUE;
}

UINT UsbWaitWorker(LPVOID parameter) {
  auto& job = *static_cast<InstallJob*>(parameter);
  // The model's printers at the time the thread starts are the baseline that a new printer is
  // measured against.
  return AdaptNewPrinter(job, ModelPrinters(kModelName));
}

UINT AdaptNewPrinter(InstallJob& job, const std::vector<PrinterRow>& old) {
  auto& w = Wizard();
  std::vector<PrinterRow> now;
  for (;;) {
    // The stop event is checked on every pass, about every 10 ms, so a cancelled wait ends within
    // one pass; without a stop event the loop waits until a printer appears.
    if (job.stopEvent && WaitForSingleObject(job.stopEvent, 0) == WAIT_OBJECT_0) return 0;  // cancelled
    now = ModelPrinters(kModelName);
    // Only growth counts: with one printer of the model before, the loop ends when a second
    // appears.
    if (!now.empty() && now.size() > old.size()) break;
    Sleep(10);
  }
  std::string found;
  for (auto& row : now) {
    bool known = false;
    // The first printer whose name matches no baseline name, ignoring case, is taken as the new
    // one.
    for (auto& o : old) known = known || lstrcmpiA(o.name.c_str(), row.name.c_str()) == 0;
    if (!known) {
      found = row.name;
      break;
    }
  }
  bool ok = !found.empty();
  // The rename comes first, because the default and share steps then address the printer by the
  // chosen name.
  if (ok && w.renameNeeded) ok = RenameModelPrinter(found, w.printerName);
  if (ok && w.makeDefault) ok = MakeDefaultPrinter(w.printerName, job.osClass);
  if (ok && w.shared) ok = ShareModelPrinter(w.printerName, w.shareName, job.osClass);
  if (ok && job.notify) PostMessageA(job.notify, WM_PRINTERFOUND, 0, 0);
  // The outcome is written to the wizard before usbEvent is set, so whoever waits on the event
  // reads the final result.
  w.installSucceeded = ok;
  if (job.usbEvent) SetEvent(job.usbEvent);
  return ok ? 1 : 0;
}

}  // namespace install
