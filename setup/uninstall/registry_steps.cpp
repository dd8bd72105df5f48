// The steps on the registry and the Start menu: the shortcuts, the uninstall entry and the
// Run value that brings the program back after the restart.
#include "uninstall_names.h"
#include "uninstall_steps.h"

#include <system_settings.h>

#include <string>

namespace uninstall {
namespace {

constexpr char kCurrentVersionKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
constexpr char kRunKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr char kUninstallKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\UnInstall\\";
constexpr char kShellFolders[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
// Links of the package's tools besides the installer's own, in the printer's folder.
constexpr const char* kToolLinks[] = {"QueueKeeper", "PrintWatcher", "Add Port"};

// The Run value's data: the path quoted, as it holds blanks.
std::string RunCommand(const std::string& path) { return "\"" + path + "\""; }

}  // namespace

void ReportStep(const UNINSTALL_JOB* job) {
  if (job && job->dialog) PostMessageA(job->dialog, WM_UNINSTALLPROGRESS, kProgressStep, 0);
}

BOOL DeleteShortcuts(const UNINSTALL_JOB* job) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kShellFolders, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return TRUE;
  char programs[MAX_PATH] = {};
  DWORD size = sizeof programs - 1, type = 0;
  LONG rc = RegQueryValueExA(key, "Programs", nullptr, &type, reinterpret_cast<LPBYTE>(programs), &size);
  RegCloseKey(key);
  // Without the Programs folder or the printer's name the folder would be the menu's root.
  if (rc != ERROR_SUCCESS || !programs[0] || !job || !job->printerName[0]) return TRUE;
  std::string folder = std::string(programs) + "\\" + job->printerName + "\\";
  for (const char* link : kToolLinks) {
    DeleteFileA((folder + link + ".lnk").c_str());
    ReportStep(job);
  }
  for (const char* link : install::kLinkNames) {
    DeleteFileA((folder + link + ".lnk").c_str());
    ReportStep(job);
  }
  RemoveDirectoryA(folder.c_str());
  ReportStep(job);
  return TRUE;
}

BOOL RegDeleteKeyTree(HKEY root, LPCSTR path) {
  if (!path || !*path) return FALSE;  // the root itself is never the key to delete
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, path, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return FALSE;
  for (;;) {
    char name[256];
    DWORD size = sizeof name;
    LONG rc = RegEnumKeyExA(key, 0, name, &size, nullptr, nullptr, nullptr, nullptr);
    if (rc == ERROR_NO_MORE_ITEMS) break;
    if (rc != ERROR_SUCCESS || !RegDeleteKeyTree(key, name)) {
      RegCloseKey(key);
      return FALSE;
    }
  }
  RegCloseKey(key);
  return RegDeleteKeyA(root, path) == ERROR_SUCCESS;
}

BOOL DeleteUninstallKey() {
  OwnNames names;
  if (!OwnNamesOfProgram(&names)) return FALSE;
  return RegDeleteKeyTree(HKEY_LOCAL_MACHINE, (kUninstallKey + names.printer).c_str());
}

BOOL UninstallKeyExists() {
  OwnNames names;
  if (!OwnNamesOfProgram(&names)) return FALSE;
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, (kUninstallKey + names.printer).c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
    return FALSE;
  RegCloseKey(key);
  return TRUE;
}

BOOL MayChangeMachine() {
  HKEY key = nullptr;
  LONG rc = RegOpenKeyExA(HKEY_LOCAL_MACHINE, kCurrentVersionKey, 0, KEY_SET_VALUE | KEY_CREATE_SUB_KEY, &key);
  if (rc == ERROR_SUCCESS) RegCloseKey(key);
  return rc != ERROR_ACCESS_DENIED;
}

BOOL RunKeyEntry(int mode) {
  OwnNames names;
  if (!OwnNamesOfProgram(&names)) return FALSE;
  std::string valueName = names.printer + "UnInstall", command = RunCommand(names.path);
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kRunKey, 0, KEY_QUERY_VALUE | KEY_SET_VALUE | KEY_CREATE_SUB_KEY, &key) !=
      ERROR_SUCCESS)
    return FALSE;
  bool found = false;
  std::string foundName;
  for (DWORD i = 0;; ++i) {
    char name[128];
    BYTE data[MAX_PATH + 3] = {};
    DWORD nameSize = sizeof name, dataSize = sizeof data - 1, type = 0;
    LONG rc = RegEnumValueA(key, i, name, &nameSize, nullptr, &type, data, &dataSize);
    if (rc == ERROR_NO_MORE_ITEMS) break;
    if (rc != ERROR_SUCCESS || lstrcmpiA(name, valueName.c_str()) != 0) continue;
    // The value is ours when it starts this program, quoted or (as older runs wrote it) not.
    auto text = reinterpret_cast<const char*>(data);
    found = type == REG_SZ && (lstrcmpiA(text, command.c_str()) == 0 || lstrcmpiA(text, names.path.c_str()) == 0);
    foundName = name;
    break;
  }
  BOOL result = TRUE;
  if (mode == kRunQuery) {
    result = found;
  } else if (mode == kRunSet && !found) {
    result = RegSetValueExA(key, valueName.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                            static_cast<DWORD>(command.size() + 1)) == ERROR_SUCCESS;
  } else if (mode == kRunDelete && found) {
    result = RegDeleteValueA(key, foundName.c_str()) == ERROR_SUCCESS;
  }
  RegCloseKey(key);
  return result;
}

}  // namespace uninstall
