// RemoveOldModel: test for the previous model's printer, then remove the printer, its
// language monitor, the Start-menu shortcuts and the files its installer copied.
#include "remove_old_model.h"

#include <cstring>
#include <iterator>
#include <memory>

#include "file_progress_wnd.h"
#include "judge_import.h"
#include "old_model.h"

namespace olduninstall {
namespace {

// How the previous model's installer told the systems apart, and where it put the files.
enum class OsClass { Windows9x = 1, Windows2000 = 2, Other = 0 };

OsClass Classify() {
  OSVERSIONINFOA version = {};
  version.dwOSVersionInfoSize = sizeof version;
  if (!GetVersionExA(&version)) return OsClass::Other;
  if (version.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS && version.dwMinorVersion < 90) return OsClass::Windows9x;
  if (version.dwPlatformId == VER_PLATFORM_WIN32_NT && version.dwMajorVersion >= 5) return OsClass::Windows2000;
  return OsClass::Other;
}

void Tell(LPCSTR text, LPCSTR title) { MessageBoxA(nullptr, text, title, MB_OK); }

// out = a + b (+ c); false when the path would exceed 259 characters.
bool JoinPath(char (&out)[MAX_PATH], LPCSTR a, LPCSTR b, LPCSTR c = "") {
  if (lstrlenA(a) + lstrlenA(b) + lstrlenA(c) >= MAX_PATH) return false;
  lstrcpyA(out, a);
  lstrcatA(out, b);
  lstrcatA(out, c);
  return true;
}

void DeletePrinterIfThere() {
  PRINTER_DEFAULTSA defaults = {nullptr, nullptr, PRINTER_ALL_ACCESS};
  HANDLE printer = nullptr;
  if (!OpenPrinterA(const_cast<LPSTR>(kPrinterName), &printer, &defaults)) return;
  DeletePrinter(printer);
  ClosePrinter(printer);
}

// The monitor goes by the platform: Me, whose files the program leaves, registered the 9x one.
bool Is9xPlatform() {
  OSVERSIONINFOA version = {};
  version.dwOSVersionInfoSize = sizeof version;
  return GetVersionExA(&version) && version.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS;
}

void DeleteMonitorIfThere() {
  const bool is9x = Is9xPlatform();
  LPCSTR name = is9x ? kMonitor9x : kMonitorNt;
  LPCSTR environment = is9x ? kMonitorEnvironment9x : kMonitorEnvironmentNt;
  // Any answer but "none" tries the deletion; a monitor that is not there cannot be deleted.
  if (OldMonitorExists(name) != 0)
    DeleteMonitorA(nullptr, const_cast<LPSTR>(environment), const_cast<LPSTR>(name));
}

// A file that will not go is made writable and tried once more; one that still stays stays.
void DeleteOldFile(LPCSTR path) {
  if (DeleteFileA(path)) return;
  SetFileAttributesA(path, FILE_ATTRIBUTE_NORMAL);
  DeleteFileA(path);
}

}  // namespace

int OldMonitorExists(LPCSTR monitorName) {
  DWORD needed = 0, count = 0;
  EnumMonitorsA(nullptr, 1, nullptr, 0, &needed, &count);
  if (needed == 0) return 0;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, needed);
  if (!block) return -10;
  auto* monitors = static_cast<MONITOR_INFO_1A*>(GlobalLock(block));
  if (!monitors) {
    GlobalFree(block);
    return -10;
  }
  int found = 0;
  if (EnumMonitorsA(nullptr, 1, reinterpret_cast<LPBYTE>(monitors), needed, &needed, &count)) {
    if (count > needed / sizeof(MONITOR_INFO_1A)) count = needed / sizeof(MONITOR_INFO_1A);
    for (DWORD i = 0; i < count && !found; ++i)
      found = monitors[i].pName && monitorName && lstrcmpiA(monitors[i].pName, monitorName) == 0;
  }
  GlobalUnlock(block);
  GlobalFree(block);
  return found;
}

BOOL RemoveOldShortcuts() {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kShellFoldersKey, 0, KEY_READ, &key) != ERROR_SUCCESS) {
    Tell(kFailedText, kModelTitle);
    return FALSE;
  }
  char programs[512 + 1] = {};
  DWORD type = 0, size = 512;
  LONG read = RegQueryValueExA(key, kProgramsValue, nullptr, &type, reinterpret_cast<LPBYTE>(programs), &size);
  RegCloseKey(key);
  // Without the folder there is no shortcut path to delete from.
  char folder[MAX_PATH];
  if (read != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ) || !programs[0] ||
      !JoinPath(folder, programs, kShortcutFolder)) {
    Tell(kFailedText, kModelTitle);
    return FALSE;
  }
  for (LPCSTR link : kLinks) {
    char path[MAX_PATH];
    if (JoinPath(path, folder, link)) DeleteFileA(path);
  }
  RemoveDirectoryA(folder);
  Tell(kSucceededText, kModelTitle);
  return TRUE;
}

BOOL RemoveOldModel() {
  char self[MAX_PATH] = {};
  DWORD length = GetModuleFileNameA(nullptr, self, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) self[0] = '\0';
  if (char* slash = std::strrchr(self, '\\')) slash[1] = '\0';

  // Only a positive answer counts: after a failed query nothing is known to be there.
  int installed = JudgeIsPrinterInstalled(kPrinterName, 0);
  if (installed == JUDGE_NOT_FOUND) {
    Tell(kNotInstalledText, kInstallTitle);
    return TRUE;
  }
  if (installed != JUDGE_FOUND) {
    Tell(kFailedText, kModelTitle);
    return TRUE;
  }

  char systemDir[MAX_PATH] = {}, windowsDir[MAX_PATH] = {}, fileDir[MAX_PATH] = {};
  GetSystemDirectoryA(systemDir, MAX_PATH);
  GetWindowsDirectoryA(windowsDir, MAX_PATH);
  if (self[0]) SetCurrentDirectoryA(self);
  OsClass os = Classify();
  if (os == OsClass::Windows9x) {
    lstrcpyA(fileDir, systemDir);
  } else if (os == OsClass::Windows2000) {
    DWORD needed = 0;
    if (!GetPrinterDriverDirectoryA(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(fileDir), sizeof fileDir, &needed))
      fileDir[0] = '\0';
  }

  DeletePrinterIfThere();
  DeleteMonitorIfThere();
  RemoveOldShortcuts();
  if (os == OsClass::Other) return TRUE;

  auto progress = std::make_unique<CFileProgressWnd>(nullptr, kProgressTitle, TRUE);
  progress->SetRange(0, 100, 1);
  progress->SetText("%s", kProgressText);
  progress->SetStep(os == OsClass::Windows9x ? 9 : 2);

  const OldFile* files = os == OsClass::Windows9x ? kFiles9x : kFilesNt;
  size_t count = os == OsClass::Windows9x ? std::size(kFiles9x) : std::size(kFilesNt);
  for (size_t i = 0; i < count; ++i) {
    LPCSTR folder = files[i].folder == Folder::File ? fileDir : files[i].folder == Folder::System ? systemDir : windowsDir;
    char path[MAX_PATH];
    // No folder (the driver folder unknown) or a path too long: that file is left.
    if (folder[0] && JoinPath(path, folder, files[i].name)) DeleteOldFile(path);
    progress->StepIt();
    progress->PumpMessages(TRUE);
    if (progress->m_bCancelled) {
      Tell(kCancelledText, kDeleteTitle);
      progress->DestroyWindow();
      return FALSE;
    }
  }
  if (os == OsClass::Windows2000) {
    char maker[MAX_PATH];
    if (JoinPath(maker, windowsDir, kMakerFolderNt)) RemoveDirectoryA(maker);
  }
  progress->SetPos(100);
  progress->DestroyWindow();
  return TRUE;
}

}  // namespace olduninstall
