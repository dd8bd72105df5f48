#include "previous_model.h"

#include "model_printer.h"

#include <win/windows.h>
#include <winplat/text/codepage.h>
#include <winplat/machine/machine.h>
#include <winplat/machine/paths.h>
#include <winplat/text/text.h>

#include <filesystem>
#include <fstream>

namespace rvinstall {
namespace {

// The installation as it lies on disk, folder by folder.
const char* const kNtDriverFolder[] = {"LDRV4000.BIN", "Rv402.dat",   "Rv402ui.HLP", "Rv40xSM.EXE", "Rv402dr.dll",
                                       "Rv402LM.dll",  "Rv402pi.dll", "Rv402rc.dll", "Rv402ui.dll", "USBMON.DLL",
                                       "Rv40xWM.dat",  "Judge.dll",   "Rv40uis.exe"};
const char* const kNtVersionFolder[] = {"Rv402.dat",   "Rv402ui.HLP", "Rv402dr.dll", "Rv402LM.dll", "Rv402pi.dll",
                                        "Rv402rc.dll", "Rv402ui.dll", "USBMON.DLL",  "Rv40xWM.dat"};
const char* const kNtSystemFolder[] = {"Rv402LM.dll", "Rv40xSM.EXE", "Rv40xSM.dat", "LDRV4000.BIN", "Rv40xWM.dat"};
const char* const kNtMakerFolder[] = {"LDRV4000.BIN", "Rv402.dat",   "Rv402ui.HLP", "Rv40xSM.EXE", "Rv402dr.dll",
                                      "Rv402LM.dll",  "Rv402pi.dll", "Rv402rc.dll", "Rv402ui.dll", "USBMON.DLL",
                                      "Rv40xWM.dat",  "rv37uis.exe", "JUDGE.DLL",   "Rv402if.inf"};
const char* const k9xSystemFolder[] = {"Rv40916.dll", "Rv40932.dll", "Rv409dr.drv", "Rv409lm.dll",
                                       "Rv409rc.dll", "Rv409ui.dll", "Rv409ui.hlp", "Rv40xSM.EXE",
                                       "Rv40xSM.dat", "LdRV4000.bin", "Rv40xWM.dat"};
const char16_t* const kLinks[] = {u"RV4000\u5E2E\u52A9\u6587\u4EF6.lnk",                      // 帮助文件
                                  u"\u6253\u5370\u673A\u72B6\u6001\u76D1\u89C6\u5668.lnk",    // 打印机状态监视器
                                  u"RV4000\u5378\u8F7D\u6587\u4EF6.lnk"};                     // 卸载文件

bool Is9x() { return !winplat::Machine().IsNT(); }

std::string DriverFolder() {
  char dir[MAX_PATH] = {};
  DWORD needed = 0;
  if (!GetPrinterDriverDirectoryA(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(dir), sizeof dir, &needed)) return {};
  return dir;
}

template <size_t N>
void Add(std::vector<std::string>& out, const std::string& folder, const char* const (&names)[N]) {
  for (const char* name : names) out.push_back(folder + "\\" + name);
}

bool WriteStandIn(const std::string& winPath, std::string* error) {
  auto path = winplat::ResolveWinPathA(winPath.c_str());
  if (!path) {
    *error = "no such place: " + winPath;
    return false;
  }
  std::error_code ec;
  std::filesystem::create_directories(path->host.parent_path(), ec);
  std::ofstream out(path->host, std::ios::binary);
  out << "stand-in for the previous model's " << winplat::ToUtf8(winplat::WinLeaf(path->winPath)) << "\n";
  if (!out) {
    *error = "cannot write " + path->host.string();
    return false;
  }
  return true;
}

bool Fail(std::string* error, const std::string& what) {
  *error = what + " failed with error " + std::to_string(GetLastError());
  return false;
}

bool AddMonitor(std::string* error) {
  std::u16string name = Is9x() ? u"Hadrel RV4000 PJL Language Monitor" : u"Hadrel RV4000 Language Monitor";
  std::u16string environment = Is9x() ? u"Windows 4.0" : u"Windows NT x86";
  std::u16string dll = Is9x() ? u"Rv409lm.dll" : u"Rv402LM.dll";
  MONITOR_INFO_2W info = {name.data(), environment.data(), dll.data()};
  return AddMonitorW(nullptr, 2, reinterpret_cast<LPBYTE>(&info)) || Fail(error, "AddMonitor");
}

bool AddDriverAndPrinter(std::string* error) {
  DriverRegistration driver;
  driver.name = winplat::AnsiToWide(kPreviousModelName);
  driver.environment = Is9x() ? u"Windows 4.0" : u"Windows NT x86";
  driver.folder = winplat::AnsiToWide(DriverFolder()) + (Is9x() ? u"" : u"\\3");
  driver.version = Is9x() ? 0 : 3;
  driver.driver = Is9x() ? u"Rv409dr.drv" : u"Rv402dr.dll";
  driver.config = Is9x() ? u"Rv409ui.dll" : u"Rv402pi.dll";
  driver.data = Is9x() ? u"Rv409rc.dll" : u"Rv402.dat";
  driver.help = Is9x() ? u"Rv409ui.hlp" : u"Rv402ui.HLP";
  driver.monitor = Is9x() ? u"Hadrel RV4000 PJL Language Monitor" : u"Hadrel RV4000 Language Monitor";
  return RegisterDriverAndPrinter(driver, driver.name, u"LPT1:", error);
}

bool AddLinks(std::string* error) {
  char programs[MAX_PATH] = {};
  if (!SHGetSpecialFolderPathA(nullptr, programs, CSIDL_PROGRAMS, TRUE)) return Fail(error, "the Programs folder");
  std::string folder = std::string(programs) + "\\" + kPreviousModelName;
  if (!CreateDirectoryA(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
    return Fail(error, "CreateDirectory " + folder);
  CoInitialize(nullptr);
  bool ok = true;
  for (const char16_t* link : kLinks) {
    IShellLinkA* shellLink = nullptr;
    IPersistFile* file = nullptr;
    std::u16string path = winplat::AnsiToWide(folder) + u"\\" + link;
    ok = SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                    reinterpret_cast<void**>(&shellLink))) &&
         SUCCEEDED(shellLink->SetPath((DriverFolder() + "\\Rv40xSM.EXE").c_str())) &&
         SUCCEEDED(shellLink->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))) &&
         SUCCEEDED(file->Save(reinterpret_cast<LPCOLESTR>(path.c_str()), TRUE));
    if (file) file->Release();
    if (shellLink) shellLink->Release();
    if (!ok) break;
  }
  CoUninitialize();
  return ok || Fail(error, "a shell link");
}

}  // namespace

std::vector<std::string> PreviousModelFiles() {
  char system[MAX_PATH] = {}, windows[MAX_PATH] = {};
  GetSystemDirectoryA(system, MAX_PATH);
  GetWindowsDirectoryA(windows, MAX_PATH);
  std::vector<std::string> files;
  if (Is9x()) {
    Add(files, system, k9xSystemFolder);
    return files;
  }
  std::string driver = DriverFolder();
  Add(files, driver, kNtDriverFolder);
  Add(files, driver + "\\3", kNtVersionFolder);
  Add(files, system, kNtSystemFolder);
  Add(files, std::string(windows) + "\\hadrel", kNtMakerFolder);
  return files;
}

bool InstallPreviousModel(std::string* error) {
  for (const auto& file : PreviousModelFiles())
    if (!WriteStandIn(file, error)) return false;
  return AddMonitor(error) && AddDriverAndPrinter(error) && AddLinks(error);
}

}  // namespace rvinstall
