#include "model_printer.h"

#include <win/windows.h>
#include <winplat/host_files.h>
#include <winplat/machine.h>
#include <winplat/paths.h>
#include <winplat/text.h>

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

// " (error N)", with what it means where the registry is at fault.
std::string Explained(DWORD error) {
  std::string text = " (error " + std::to_string(error) + ")";
  if (error == ERROR_REGISTRY_CORRUPT) text += ": the machine's registry is damaged";
  if (error == ERROR_REGISTRY_IO_FAILED) text += ": the machine's registry cannot be read or written";
  return text;
}

}  // namespace

bool InstallModelPrinter(const std::filesystem::path& packageDir, const std::u16string& printerName,
                         const std::u16string& portName, std::string* error) {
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
  std::error_code ec;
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
      *error = "cannot install " + dest.string() + " (error " + std::to_string(failed) + ")";
      return false;
    }
  }
  auto full = [&](const char16_t* leaf) { return folder + u"\\" + leaf; };
  std::u16string driver = full(u"RV442dr.dll"), data = full(u"RV442.dat"), config = full(u"RV442pi.dll"),
                 help = full(u"RV442ui.hlp");
  std::u16string dependents = std::u16string(u"RV442ui.dll") + u'\0' + u"RV442rc.dll" + u'\0' + u"RV44xWM.dat" + u'\0' +
                              u"RV442lm.dll" + u'\0' + u'\0';
  std::u16string name = kModelName, env = u"Windows NT x86", monitor = u"Hadrel RV4400 Language Monitor";
  DRIVER_INFO_3W info = {};
  info.cVersion = 3;
  info.pName = name.data();
  info.pEnvironment = env.data();
  info.pDriverPath = driver.data();
  info.pDataFile = data.data();
  info.pConfigFile = config.data();
  info.pHelpFile = help.data();
  info.pDependentFiles = dependents.data();
  info.pMonitorName = monitor.data();
  if (!AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&info))) {
    *error = "AddPrinterDriver failed" + Explained(GetLastError());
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
    *error = "AddPrinter failed" + Explained(GetLastError());
    return false;
  }
  ClosePrinter(h);
  return true;
}

}  // namespace rvinstall
