#include "install_test_driver.h"

#include <win/windows.h>
#include <winplat/machine/paths.h>

#include "test_driver.h"

namespace gditest {

bool InstallTestPrinter(const std::filesystem::path& driverFile, const std::u16string& printerName,
                        const std::u16string& portName, std::string* error) {
  WCHAR dir[MAX_PATH];
  DWORD needed = 0;
  if (!GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(dir), sizeof dir, &needed)) {
    *error = "no driver folder";
    return false;
  }
  std::u16string folder = std::u16string(dir) + u"\\3";
  auto host = winplat::ResolveWinPath(folder);
  if (!host) {
    *error = "driver folder does not resolve";
    return false;
  }
  std::error_code ec;
  std::filesystem::create_directories(host->host, ec);
  std::filesystem::copy_file(driverFile, host->host / "GdiTestDrv.dll", std::filesystem::copy_options::overwrite_existing,
                             ec);
  if (ec) {
    *error = "cannot copy the driver: " + ec.message();
    return false;
  }
  std::u16string path = folder + u"\\GdiTestDrv.dll", name = kTestDriverName, env = u"Windows NT x86";
  DRIVER_INFO_3W info{};
  info.cVersion = 3;
  info.pName = name.data();
  info.pEnvironment = env.data();
  info.pDriverPath = path.data();
  info.pDataFile = path.data();
  info.pConfigFile = path.data();
  if (!AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&info)) && GetLastError() != ERROR_PRINTER_DRIVER_ALREADY_INSTALLED) {
    *error = "AddPrinterDriver failed: " + std::to_string(GetLastError());
    return false;
  }
  std::u16string printer = printerName, port = portName, processor = u"WinPrint", datatype = u"RAW";
  PRINTER_INFO_2W p{};
  p.pPrinterName = printer.data();
  p.pPortName = port.data();
  p.pDriverName = name.data();
  p.pPrintProcessor = processor.data();
  p.pDatatype = datatype.data();
  // The printer's default device mode carries the driver's private part, as a real driver's does.
  struct {
    DEVMODEW dm;
    TESTDRV_PRIVATE priv;
  } def{};
  std::copy(printer.begin(), printer.begin() + std::min<size_t>(printer.size(), 31), def.dm.dmDeviceName);
  def.dm.dmSpecVersion = DM_SPECVERSION;
  def.dm.dmSize = sizeof(DEVMODEW);
  def.dm.dmDriverExtra = sizeof(TESTDRV_PRIVATE);
  def.dm.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_PRINTQUALITY;
  def.dm.dmOrientation = 1;
  def.dm.dmPaperSize = 9;
  def.dm.dmCopies = 1;
  def.dm.dmPrintQuality = 100;
  def.priv.magic = TESTDRV_MAGIC;
  p.pDevMode = &def.dm;
  HANDLE h = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&p));
  if (!h) {
    *error = "AddPrinter failed: " + std::to_string(GetLastError());
    return false;
  }
  ClosePrinter(h);
  return true;
}

}  // namespace gditest
