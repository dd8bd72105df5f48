#include "copy_files.h"

#include "install_paths.h"
#include "install_strings.h"
#include "setup_libraries.h"

#include <win/windows.h>

#include <algorithm>
#include <vector>

namespace install {
namespace {

// The package's files per OS class: the subfolder below the source folder and what goes where.
const char* const k98Driver[] = {"RV449ui.dll",  "RV449rc.dll", "RV449dr.drv", "RV44916.dll",
                                 "RV44932.dll",  "RV449lm.dll", "LDRV4400.bin", "RV449ui.hlp",
                                 "RV44XWM.dat",  "USBMON.DLL",  "USBPRINT.SYS"};
const char* const k98Inf[] = {"RV449if.inf", "RV44USB.inf"};
const char* const kNtDriver2K[] = {"RV442dr.dll", "RV442ui.dll", "RV442rc.dll", "RV442pi.dll",
                                   "RV442ui.Hlp", "RV442.dat",   "RV442lm.dll", "RV44XWM.dat"};
const char* const kNtDriverVista[] = {"RV442dr.dll", "RV442ui.dll", "RV442rc.dll", "RV442pi.dll",
                                      "RV442ui.chm", "RV442.dat",   "RV442lm.dll", "RV44XWM.dat"};
const char* const kNtSystem[] = {"LDRV4400.bin", "RV442lm.dll"};
constexpr char kNtInf[] = "RV442if.inf";
constexpr char kStatusMonitor[] = "RV44XSM.exe";
constexpr char kUninstaller[] = "RV44uis.exe";

const char* Subfolder(int osClass) {
  switch (osClass) {
    case 1: return "Driver\\98\\";
    case 3: return "Driver\\2K\\";
    case 4: return "Driver\\Vista\\";
    default: return nullptr;
  }
}

std::vector<const char*> NtDriverFiles(int osClass) {
  if (osClass == 4) return {std::begin(kNtDriverVista), std::end(kNtDriverVista)};
  return {std::begin(kNtDriver2K), std::end(kNtDriver2K)};
}

// One file of a copy step: checkpoint, the source's check, the copy, the progress.
BOOL CopyOne(InstallJob& job, const std::string& from, const char* name, const std::string& to) {
  Checkpoint(job);
  std::string source = from + name;
  if (!CheckSourceFile(source, LoadText(kNotExist).c_str(), &job)) return FALSE;
  if (!CopyFileForced(source, to, name, &job)) return FALSE;
  Post(job, 1, 1);
  return TRUE;
}

BOOL CreateFolder(InstallJob& job, const std::string& path) {
  if (CreateDirectoryA(path.c_str(), nullptr)) {
    job.added.folders.push_back(path);
    return TRUE;
  }
  return GetLastError() == ERROR_ALREADY_EXISTS;
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The names in a folder that match the pattern (the INF folder's OEM copies before and after
// their registration).
std::vector<std::string> FolderNames(const std::string& pattern) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA found;
  HANDLE h = FindFirstFileA(pattern.c_str(), &found);
  if (h == INVALID_HANDLE_VALUE) return names;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(found.cFileName);
  } while (FindNextFileA(h, &found));
  FindClose(h);
  return names;
}

}  // namespace

void ReportStepFailure(InstallJob* job, int textId, const std::string& target, DWORD error) {
  if (!job) return;
  char text[64];
  wsprintfA(text, " (error %lu)", static_cast<unsigned long>(error));
  std::string message = LoadText(textId) + "\n" + target + text;
  MessageBoxA(job->notify, message.c_str(), nullptr, MB_OK);
}

BOOL CheckSourceFile(const std::string& path, const char* suffix, InstallJob* job) {
  WIN32_FIND_DATAA found;
  HANDLE h = FindFirstFileA(path.c_str(), &found);
  if (h != INVALID_HANDLE_VALUE) {
    FindClose(h);
    return TRUE;
  }
  if (job) {
    std::string text = path + (suffix ? suffix : "");
    MessageBoxA(job->notify, text.c_str(), nullptr, MB_OK);
  }
  return FALSE;
}

namespace {

// Whether both files hold the same bytes; false when either cannot be read.
bool SameContents(const std::string& a, const std::string& b) {
  HANDLE fa = CreateFileA(a.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (fa == INVALID_HANDLE_VALUE) return false;
  HANDLE fb = CreateFileA(b.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (fb == INVALID_HANDLE_VALUE) {
    CloseHandle(fa);
    return false;
  }
  bool same = GetFileSize(fa, nullptr) == GetFileSize(fb, nullptr);
  std::vector<char> ba(65536), bb(65536);
  while (same) {
    DWORD na = 0, nb = 0;
    if (!ReadFile(fa, ba.data(), static_cast<DWORD>(ba.size()), &na, nullptr) ||
        !ReadFile(fb, bb.data(), static_cast<DWORD>(bb.size()), &nb, nullptr) || na != nb) {
      same = false;
      break;
    }
    if (na == 0) break;
    same = std::equal(ba.begin(), ba.begin() + na, bb.begin());
  }
  CloseHandle(fa);
  CloseHandle(fb);
  return same;
}

// Copies the source beside the target under a name of its own and has the restart move it
// over the target; false (nothing left behind) where the system keeps no such list.
bool ReplaceAtRestart(const std::string& source, const std::string& folder, const std::string& target) {
  char temp[MAX_PATH];
  if (!GetTempFileNameA(folder.c_str(), "rv4", 0, temp)) return false;
  if (CopyFileA(source.c_str(), temp, FALSE) &&
      MoveFileExA(temp, target.c_str(), MOVEFILE_DELAY_UNTIL_REBOOT | MOVEFILE_REPLACE_EXISTING))
    return true;
  DWORD error = GetLastError();
  DeleteFileA(temp);
  SetLastError(error);
  return false;
}

}  // namespace

BOOL CopyFileForced(const std::string& source, const std::string& folder, const char* name, InstallJob* job) {
  std::string target = folder + name;
  if (job) job->SetLastCopiedPath(target);
  if (job && !Exists(target)) {
    if (!CopyFileA(source.c_str(), target.c_str(), TRUE)) {
      DWORD error = GetLastError();
      ReportStepFailure(job, kCopyFailed, target, error);
      SetLastError(error);
      return FALSE;
    }
    job->added.files.push_back(target);  // a new file: this run's
    return TRUE;
  }
  if (CopyFileA(source.c_str(), target.c_str(), FALSE)) return TRUE;
  SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_NORMAL);
  if (CopyFileA(source.c_str(), target.c_str(), FALSE)) return TRUE;
  DWORD error = GetLastError();
  // A driver file the spooler has loaded cannot be replaced; when it is the package's own
  // file already (another printer of the model), nothing needs copying.
  if (SameContents(source, target)) return TRUE;
  // Another version of a file in use takes its place at the next restart, as Windows'
  // installers do it.
  if (error == ERROR_SHARING_VIOLATION && ReplaceAtRestart(source, folder, target)) return TRUE;
  ReportStepFailure(job, kCopyFailed, target, error);
  SetLastError(error);
  return FALSE;
}

namespace {

// infnt's CopyInf: the OEM copy in the INF folder and its record, Setup.ini, in the install
// folder. What it adds is this run's, whether it succeeds or not.
BOOL RegisterInf(InstallJob& job, const std::string& infFolder) {
  std::string folder = *InstallFolder(Wizard().printerName), setupIni = folder + "\\Setup.ini";
  bool hadRecord = Exists(setupIni);
  auto before = FolderNames(infFolder + "oem*");
  BOOL ok = CallCopyInf(folder, kNtInf);
  DWORD error = ok ? ERROR_SUCCESS : GetLastError();
  for (auto& name : FolderNames(infFolder + "oem*"))
    if (std::find(before.begin(), before.end(), name) == before.end()) job.added.files.push_back(infFolder + name);
  if (!hadRecord && Exists(setupIni)) job.added.files.push_back(setupIni);
  if (!ok) ReportStepFailure(&job, kInfFailed, folder + "\\Driver\\" + kNtInf, error);
  return ok;
}

}  // namespace

bool HasFileSet(int osClass) { return Subfolder(osClass) != nullptr; }

BOOL CopyProgramFiles(InstallJob& job) {
  auto source = SourceFolder();
  auto folder = InstallFolder(Wizard().printerName);
  if (!source || !folder) return FALSE;
  Checkpoint(job);
  // Not by its last backslash: a double-byte name may end in a trail byte of 0x5C.
  std::string hadrel = folder->substr(0, folder->size() - Wizard().printerName.size() - 1);
  if (!CreateFolder(job, hadrel) || !CreateFolder(job, *folder) || !CreateFolder(job, *folder + "\\Driver")) return FALSE;
  Checkpoint(job);
  std::string driver = *folder + "\\Driver\\";
  if (const char* sub = Subfolder(job.osClass)) {
    std::string from = *source + sub;
    std::vector<const char*> files;
    if (job.osClass == 1) {
      files.assign(std::begin(k98Driver), std::end(k98Driver));
      files.insert(files.end(), std::begin(k98Inf), std::end(k98Inf));
    } else {
      files = NtDriverFiles(job.osClass);
      files.insert(files.end(), std::begin(kNtSystem), std::end(kNtSystem));
      files.push_back(kNtInf);
    }
    files.push_back(kStatusMonitor);
    for (const char* name : files)
      if (!CopyOne(job, from, name, driver)) return FALSE;
  }
  return CopyOne(job, *source, kUninstaller, *folder + "\\");
}

BOOL CopySystemFiles(InstallJob& job) {
  auto source = SourceFolder();
  if (!source) return FALSE;
  Checkpoint(job);
  char windows[MAX_PATH];
  UINT n = GetWindowsDirectoryA(windows, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return FALSE;
  const char* sub = Subfolder(job.osClass);
  if (!sub) return TRUE;
  std::string system = SystemFolder() + "\\", driver = DriverFolder() + "\\", inf = std::string(windows, n) + "\\Inf\\";
  if (system.size() == 1 || driver.size() == 1) return FALSE;
  std::string from = *source + sub;
  if (job.osClass == 1) {
    for (const char* name : k98Driver)
      if (!CopyOne(job, from, name, driver)) return FALSE;
    for (const char* name : k98Inf)
      if (!CopyOne(job, from, name, inf)) return FALSE;
    return CopyOne(job, from, kStatusMonitor, system);
  }
  for (const char* folder : {"", "3\\"})
    for (const char* name : NtDriverFiles(job.osClass))
      if (!CopyOne(job, from, name, driver + folder)) return FALSE;
  for (const char* name : kNtSystem)
    if (!CopyOne(job, from, name, system)) return FALSE;
  Checkpoint(job);
  if (!CheckSourceFile(from + kNtInf, LoadText(kNotExist).c_str(), &job)) return FALSE;
  if (!RegisterInf(job, inf)) return FALSE;
  Post(job, 1, 1);
  return CopyOne(job, from, kStatusMonitor, system);
}

BOOL UpdateDriverFilesInPlace(int osClass) {
  auto source = SourceFolder();
  if (!source) return FALSE;
  std::string system = SystemFolder();
  std::vector<const char*> files;
  std::string from, to;
  if (osClass == 3 || osClass == 4) {
    files = {"RV442dr.dll", "RV442ui.dll", "RV442pi.dll", "RV442rc.dll"};
    from = *source + Subfolder(osClass);
    to = system + "\\spool\\drivers\\w32x86\\3\\";
  } else if (osClass == 1) {
    // The 95/98 files are taken where the copy steps find them.
    files = {"RV449LM.dll", "RV44916.dll", "RV44932.dll", "RV449DR.drv", "RV449rc.dll", "RV449ui.dll"};
    from = *source + Subfolder(osClass);
    to = system + "\\";
  }
  for (const char* name : files) {
    if (!CheckSourceFile(from + name, nullptr, nullptr)) return FALSE;
    if (!CopyFileForced(from + name, to, name, nullptr)) return FALSE;
  }
  return TRUE;
}

}  // namespace install
