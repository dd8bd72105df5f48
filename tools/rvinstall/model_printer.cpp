#include "model_printer.h"

#include <error_text.h>
#include <win/windows.h>
#include <winplat/files/host_files.h>
#include <winplat/machine/machine.h>
#include <winplat/machine/paths.h>
#include <winplat/text/text.h>

#include <vector>

namespace rvinstall {
namespace {

const char16_t* const kDriverFiles[] = {u"RV442dr.dll", u"RV442.dat",  u"RV442pi.dll", u"RV442ui.hlp",
                                        u"RV442ui.dll", u"RV442rc.dll", u"RV44xWM.dat", u"RV442lm.dll"};

std::u16string DriverFolder() {
  WCHAR dir[MAX_PATH];
  DWORD needed = 0;
  if (!GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(dir), sizeof dir, &needed)) return {};
  return std::u16string(dir) + u"\\3";
}

}  // namespace

bool InstallModelPrinter(const std::filesystem::path& packageDir, const std::u16string& printerName,
                         const std::u16string& portName, std::string* error) {
  std::error_code ec;
  if (!std::filesystem::is_directory(packageDir, ec)) {
    *error = "no package folder " + packageDir.string();
    return false;
  }
  // Refused before any file is touched: the installed driver stays as it is.
  if (!winplat::Machine().isAdmin) {
    *error = "installing a printer driver needs an administrator (error " + std::to_string(ERROR_ACCESS_DENIED) + ")";
    return false;
  }
  std::u16string folder = DriverFolder();
  auto target = winplat::ResolveWinPath(folder);
  if (folder.empty() || !target) {
    *error = "no printer-driver folder on this machine";
    return false;
  }
  std::filesystem::create_directories(target->host, ec);
  for (const char16_t* file : kDriverFiles) {
    auto source = packageDir / winplat::ToUtf8(file);
    auto dest = target->host / winplat::ToUtf8(file);
    // Printing processes may have the old file mapped: a new file is renamed over it, never
    // rewritten in place.
    DWORD failed = ERROR_SUCCESS;
    if (std::filesystem::exists(source, ec)) failed = winplat::ReplaceFileWithCopy(dest, source);
    else if (!std::filesystem::exists(dest, ec)) failed = winplat::ReplaceFileWithBytes(dest, "");
    if (failed) {
      *error = "cannot install " + dest.string() + ": " + rvtool::ErrorText(failed);
      return false;
    }
  }
  DriverRegistration driver;
  driver.name = kModelName;
  driver.environment = u"Windows NT x86";
  driver.folder = folder;
  driver.driver = u"RV442dr.dll";
  driver.data = u"RV442.dat";
  driver.config = u"RV442pi.dll";
  driver.help = u"RV442ui.hlp";
  driver.dependents = std::u16string(u"RV442ui.dll") + u'\0' + u"RV442rc.dll" + u'\0' + u"RV44xWM.dat" + u'\0' +
                      u"RV442lm.dll" + u'\0' + u'\0';
  driver.monitor = u"Hadrel RV4400 Language Monitor";
  return RegisterDriverAndPrinter(driver, printerName, portName, error);
}

bool RegisterDriverAndPrinter(const DriverRegistration& d, const std::u16string& printerName,
                              const std::u16string& portName, std::string* error) {
  auto full = [&](const std::u16string& leaf) { return d.folder + u"\\" + leaf; };
  std::u16string name = d.name, env = d.environment, driver = full(d.driver), data = full(d.data),
                 config = full(d.config), help = full(d.help), dependents = d.dependents, monitor = d.monitor;
  DRIVER_INFO_3W info = {};
  info.cVersion = d.version;
  info.pName = name.data();
  info.pEnvironment = env.data();
  info.pDriverPath = driver.data();
  info.pDataFile = data.data();
  info.pConfigFile = config.data();
  info.pHelpFile = help.data();
  info.pDependentFiles = dependents.empty() ? nullptr : dependents.data();
  info.pMonitorName = monitor.empty() ? nullptr : monitor.data();
  if (!AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&info))) {
    *error = "cannot add the driver \"" + winplat::ToUtf8(name) + "\": " + rvtool::ErrorText(GetLastError());
    return false;
  }
  std::u16string printer = printerName, port = portName, processor = u"WinPrint", datatype = u"RAW";
  PRINTER_INFO_2W p = {};
  p.pPrinterName = printer.data();
  p.pPortName = port.data();
  p.pDriverName = name.data();
  p.pPrintProcessor = processor.data();
  p.pDatatype = datatype.data();
  HANDLE h = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&p));
  if (!h) {
    *error = "cannot add the printer \"" + winplat::ToUtf8(printer) + "\" on port \"" + winplat::ToUtf8(port) +
             "\": " + rvtool::ErrorText(GetLastError());
    return false;
  }
  ClosePrinter(h);
  return true;
}

}  // namespace rvinstall
