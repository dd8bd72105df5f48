// The steps on files: the driver files, the colour profile, the INF copies, the program
// files and, after the restart, the libraries the spooler held.
#include "uninstall_names.h"
#include "uninstall_steps.h"

#include <cctype>
#include <string>

namespace uninstall {
namespace {

std::string SystemDirectory() {
  char dir[MAX_PATH];
  UINT n = GetSystemDirectoryA(dir, MAX_PATH);
  return n && n < MAX_PATH ? std::string(dir, n) : std::string();
}

std::string WindowsDirectory() {
  char dir[MAX_PATH];
  UINT n = GetWindowsDirectoryA(dir, MAX_PATH);
  return n && n < MAX_PATH ? std::string(dir, n) : std::string();
}

std::string DriverDirectory() {
  char dir[MAX_PATH] = {};
  DWORD needed = 0;
  if (!GetPrinterDriverDirectoryA(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(dir), sizeof dir, &needed)) return {};
  dir[MAX_PATH - 1] = '\0';
  return dir;
}

template <size_t N>
void DeleteEach(const std::string& folder, const char* const (&names)[N], const UNINSTALL_JOB* job) {
  for (const char* name : names) {
    DeleteFileForced((folder + name).c_str());
    ReportStep(job);
  }
}

const char* const kNtDriver[] = {"\\RV442dr.dll", "\\RV442ui.dll", "\\RV442rc.dll", "\\RV442pi.dll",
                                 "\\RV442ui.Hlp", "\\RV442.dat",   "\\RV44XWM.dat", "\\RV442lm.dll"};
// Vista's help file, where 2000 and XP have the .Hlp: one step with it.
constexpr char kVistaHelp[] = "\\RV442ui.chm";

// The NT lists, with Vista's help file beside the .Hlp.
template <size_t N>
void DeleteNtEach(const std::string& folder, const char* const (&names)[N], const UNINSTALL_JOB* job) {
  DeleteFileForced((folder + kVistaHelp).c_str());
  DeleteEach(folder, names, job);
}

const char* const kNtSystem[] = {"\\LDRV4400.bin", "\\RV442lm.dll", "\\RV44XWM.dat", "\\RV44XSM.exe", "\\RV44XSM.dat"};
const char* const k9xDriver[] = {"\\RV449ui.dll", "\\RV449rc.dll", "\\RV449dr.drv", "\\RV44916.dll",
                                 "\\RV44932.dll", "\\RV449lm.dll", "\\LDRV4400.bin", "\\RV449ui.hlp",
                                 "\\RV44XWM.dat", "\\RV44XSM.exe", "\\RV44XSM.dat"};
const char* const kNtProgram[] = {"\\RV442dr.dll", "\\RV442ui.dll", "\\RV442rc.dll",  "\\RV442pi.dll",
                                  "\\RV442ui.Hlp", "\\RV442.dat",   "\\LDRV4400.bin", "\\RV442lm.dll",
                                  "\\RV44XWM.dat", "\\RV44XSM.exe", "\\RV442if.inf"};
const char* const k9xProgram[] = {"\\RV449ui.dll", "\\RV449rc.dll", "\\RV449dr.drv", "\\RV44916.dll",
                                  "\\RV44932.dll", "\\RV449lm.dll", "\\LDRV4400.bin", "\\RV449ui.hlp",
                                  "\\RV44XWM.dat", "\\RV449if.inf", "\\RV44USB.inf",  "\\RV44XSM.exe",
                                  "\\USBMON.DLL",  "\\USBPRINT.SYS"};
const char* const k9xInf[] = {"RV449if.inf", "RV44USB.inf", "RV449if.PNF", "other\\HadrelRV449if.inf",
                              "other\\HadrelRV44USB.inf"};
const char* const kNtLocked[] = {"\\RV442dr.dll", "\\RV442ui.dll", "\\RV442rc.dll", "\\RV442pi.dll"};
const char* const k9xLocked[] = {"\\RV449ui.dll", "\\RV449rc.dll", "\\RV449dr.drv",
                                 "\\RV44916.dll", "\\RV44932.dll", "\\RV449lm.dll"};

// Whether the INF record names a copy the Setup API made: "<WinDir>\inf\oem<digits>.inf".
bool IsOemInfCopy(const std::string& path) {
  std::string windows = WindowsDirectory();
  if (windows.empty()) return false;
  std::string folder = windows + "\\inf\\";
  if (path.size() <= folder.size() || lstrcmpiA(path.substr(0, folder.size()).c_str(), folder.c_str()) != 0) return false;
  std::string name = path.substr(folder.size());
  if (name.size() < 8 || lstrcmpiA(name.substr(0, 3).c_str(), "oem") != 0 ||
      lstrcmpiA(name.substr(name.size() - 4).c_str(), ".inf") != 0)
    return false;
  for (size_t i = 3; i < name.size() - 4; ++i)
    if (!std::isdigit(static_cast<unsigned char>(name[i]))) return false;
  return true;
}

// The whole file; false when it cannot be read.
bool ReadWhole(const std::string& path, std::string* bytes) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  bytes->clear();
  char chunk[4096];
  DWORD got = 0;
  BOOL ok;
  while ((ok = ReadFile(file, chunk, sizeof chunk, &got, nullptr)) && got) bytes->append(chunk, got);
  CloseHandle(file);
  return ok;
}

// The INF record's value of an installation folder, empty without one.
std::string InfRecordOf(const std::string& folder) {
  char oem[MAX_PATH] = {};
  GetPrivateProfileStringA("Inf", "Oem", "NOINF", oem, sizeof oem, (folder + "\\setup.ini").c_str());
  return lstrcmpiA(oem, "NOINF") == 0 ? std::string() : std::string(oem);
}

// Identical INF files share one copy: another installation of the maker's folder whose
// record names the same copy still needs it.
bool AnotherInstallationUses(const OwnNames& names, const std::string& inf) {
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((names.maker + "*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  bool used = false;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || lstrcmpiA(found.cFileName, names.printer.c_str()) == 0 ||
        lstrcmpA(found.cFileName, ".") == 0 || lstrcmpA(found.cFileName, "..") == 0)
      continue;
    used = lstrcmpiA(InfRecordOf(names.maker + found.cFileName).c_str(), inf.c_str()) == 0;
  } while (!used && FindNextFileA(search, &found));
  FindClose(search);
  return used;
}

// The copy is this package's when it holds the installation's own INF byte for byte: the
// record may name a number another vendor's INF took since.
bool HoldsOwnInf(const OwnNames& names, const std::string& inf) {
  std::string copy, own;
  return ReadWhole(inf, &copy) && ReadWhole(names.folder + "\\Driver\\RV442if.inf", &own) && copy == own;
}

}  // namespace

BOOL DeleteFileForced(LPCSTR path) {
  if (DeleteFileA(path)) return TRUE;
  SetFileAttributesA(path, FILE_ATTRIBUTE_NORMAL);
  // A file a program holds stays: nothing is deleted at the restart, which could take a file
  // a reinstallation wrote since; the pass after the restart, which checks, deletes it.
  return DeleteFileA(path);
}

BOOL DeleteDriverFiles(const UNINSTALL_JOB* job) {
  std::string driver = DriverDirectory();
  if (driver.empty()) return FALSE;
  std::string system = SystemDirectory();
  switch (GetOsKind()) {
    case 2:
    case 3:
      DeleteNtEach(driver, kNtDriver, job);
      DeleteNtEach(driver + "\\3", kNtDriver, job);
      if (!system.empty()) DeleteEach(system, kNtSystem, job);
      break;
    case 1: DeleteEach(driver, k9xDriver, job); break;
    default: break;
  }
  return TRUE;
}

BOOL DeleteColorProfile(const UNINSTALL_JOB* job) {
  std::string system = SystemDirectory();
  int kind = GetOsKind();
  if (system.empty() || (kind != 1 && kind != 3)) return TRUE;
  DeleteFileForced((system + (kind == 3 ? "\\spool\\drivers\\color\\RV54Prt.icm" : "\\Color\\RV54.icm")).c_str());
  ReportStep(job);
  return TRUE;
}

BOOL DeleteOemInf(const UNINSTALL_JOB* job) {
  int kind = GetOsKind();
  if (kind == 3) {
    OwnNames names;
    if (!OwnNamesOfProgram(&names)) return FALSE;
    std::string inf = InfRecordOf(names.folder);
    // Only the Setup API's copy is ours to delete, whatever else the record names.
    if (inf.empty() || !IsOemInfCopy(inf)) return FALSE;
    if (HoldsOwnInf(names, inf) && !AnotherInstallationUses(names, inf)) {
      DeleteFileForced(inf.c_str());
      DeleteFileForced((inf.substr(0, inf.size() - 3) + "PNF").c_str());
    }
    ReportStep(job);
    return TRUE;
  }
  if (kind == 1) {
    std::string windows = WindowsDirectory();
    if (windows.empty()) return TRUE;
    DeleteEach(windows + "\\inf\\", k9xInf, job);
  }
  return TRUE;
}

BOOL DeleteProgramFiles(const UNINSTALL_JOB* job) {
  OwnNames names;
  if (!OwnNamesOfProgram(&names)) return TRUE;
  std::string driver = names.folder + "\\Driver";
  int kind = GetOsKind();
  if (kind == 3) DeleteNtEach(driver, kNtProgram, job);
  else if (kind == 1) DeleteEach(driver, k9xProgram, job);
  // The installer makes the folder on every Windows, if empty on those it has no files for.
  if (!RemoveDirectoryA(driver.c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND &&
      GetLastError() != ERROR_PATH_NOT_FOUND)
    MoveFileExA(driver.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
  if (kind == 3 || kind == 1) ReportStep(job);
  if (kind == 3) {
    DeleteFileForced((names.folder + "\\setup.ini").c_str());
    ReportStep(job);
  }
  return TRUE;
}

BOOL DeleteLockedDriverFiles() {
  std::string system = SystemDirectory();
  if (system.empty()) return FALSE;
  int kind = GetOsKind();
  DeleteFileForced((system + (kind == 1 ? "\\RV449LM.dll" : "\\RV442LM.dll")).c_str());
  std::string driver = DriverDirectory();
  if (driver.empty()) return FALSE;
  if (kind == 3) {
    DeleteEach(driver + "\\3", kNtLocked, nullptr);
    DeleteFileForced((system + "\\RV442lm.dll").c_str());
  } else if (kind == 1) {
    DeleteEach(driver, k9xLocked, nullptr);
  }
  return TRUE;
}

}  // namespace uninstall
