/*
 * Makes and undoes the installer's changes outside the printer files: shortcut links under the
 * user's Programs folder, the uninstall entry under HKLM, the Run values for resuming after a
 * reboot and for the uninstaller, the language monitor's registry key, the Spooler service's state
 * and start type, and the Spool32.exe process. CreateShortcuts and WriteUninstallKey record in
 * job.added only what they newly made. Every Spooler helper opens the service through WithSpooler,
 * which closes both handles whatever the change returns. ChangeSpoolerStartType reads the
 * configuration first and writes it only when the start type actually changes.
 */
#include "system_settings.h"

#include "copy_files.h"
#include "install_paths.h"
#include "install_strings.h"

#include <restart_windows.h>

#include <win/windows.h>

#include <vector>

namespace install {
namespace {

constexpr char kRunKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr char kUninstallKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\UnInstall";
constexpr char kMonitorKey[] = "System\\CurrentControlSet\\Control\\Print\\Monitors\\Hadrel RV4400 Language Monitor";

// An empty string is returned when the call fails or fills the whole buffer, since n == MAX_PATH
// means the path was cut; InstallRunValue treats empty as failure.
std::string OwnPath() {
  char path[MAX_PATH];
  DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  return n && n < MAX_PATH ? std::string(path, n) : std::string();
}

// The help file's link target per OS class.
std::string HelpTarget(const std::string& folder, int osClass) {
  // Classes 1, 3 and 4 link to a help file; class 2 and any other value fall to the default and
  // link to the install folder itself.
  switch (osClass) {
    case 1: return folder + "\\Driver\\RV449UI.hlp";
    case 3: return folder + "\\Driver\\RV442UI.hlp";
    case 4: return folder + "\\Driver\\RV442UI.chm";
    default: return folder;
  }
}

// FALSE with the last error when the link could not be written.
BOOL SaveLink(const std::string& file, const std::string& target, const char* description) {
  CoInitialize(nullptr);
  IShellLinkA* link = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                              reinterpret_cast<void**>(&link))))
    return FALSE;
  link->SetPath(target.c_str());
  link->SetDescription(description);
  IPersistFile* persist = nullptr;
  if (FAILED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist)))) {
    link->Release();
    return FALSE;
  }
  WCHAR wide[MAX_PATH] = {};
  // IPersistFile::Save takes a wide path, so the ANSI file name is converted with the system code
  // page first.
  MultiByteToWideChar(CP_ACP, 0, file.c_str(), -1, wide, MAX_PATH);
  HRESULT saved = persist->Save(wide, TRUE);
  persist->Release();
  link->Release();
  if (FAILED(saved)) {
    // A Win32 error comes back as 0x8007xxxx.
    auto code = static_cast<DWORD>(saved);
    // Example: E_ACCESSDENIED, 0x80070005, leaves error 5; any other failure, such as 0x80004005,
    // becomes ERROR_WRITE_FAULT, so the caller always finds some Win32 code in GetLastError.
    SetLastError((code & 0xFFFF0000u) == 0x80070000u ? code & 0xFFFFu : static_cast<DWORD>(ERROR_WRITE_FAULT));
    return FALSE;
  }
  return TRUE;
}

// Finds a Run value by name, without case as the registry names values; its data and, when
// asked, its name as the key keeps it.
bool RunValue(HKEY key, const char* name, std::string* data, std::string* keptName = nullptr) {
  // Values are enumerated by index until ERROR_NO_MORE_ITEMS; an entry that fails, such as with
  // ERROR_MORE_DATA for a name over 127 characters or data over 260 bytes, is skipped rather than
  // ending the search.
  for (DWORD i = 0;; ++i) {
    char valueName[128];
    BYTE bytes[261];
    // One byte of the data buffer is held back so bytes[dataSize] can always take a terminator,
    // even when the stored data lacks one.
    DWORD nameSize = sizeof valueName, dataSize = sizeof bytes - 1, type = 0;
    LONG rc = RegEnumValueA(key, i, valueName, &nameSize, nullptr, &type, bytes, &dataSize);
    if (rc == ERROR_NO_MORE_ITEMS) return false;
    if (rc != ERROR_SUCCESS) continue;
    if (lstrcmpiA(valueName, name) != 0) continue;
    bytes[dataSize] = 0;
    *data = reinterpret_cast<char*>(bytes);
    // The registry's own spelling is handed back so a later delete names the value exactly as it
    // is stored.
    if (keptName) *keptName = valueName;
    return true;
  }
}

// Runs change(service) on the Spooler service opened with full access.
template <class Change>
BOOL WithSpooler(Change change) {
  SC_HANDLE scm = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
  if (!scm) return FALSE;
  SC_HANDLE service = OpenServiceA(scm, "Spooler", SERVICE_ALL_ACCESS);
  // The service handle is closed before the manager's, and both are closed whatever change
  // returns.
  BOOL ok = service ? change(service) : FALSE;
  if (service) CloseServiceHandle(service);
  CloseServiceHandle(scm);
  return ok;
}

// 0 is no service state, so a failed query never matches SERVICE_RUNNING or SERVICE_STOPPED in the
// callers.
DWORD SpoolerState(SC_HANDLE service) {
  SERVICE_STATUS status = {};
  return QueryServiceStatus(service, &status) ? status.dwCurrentState : 0;
}

}  // namespace

BOOL CreateShortcuts(InstallJob& job) {
  Checkpoint(job);
  auto folder = InstallFolder(Wizard().printerName);
  if (!folder) return FALSE;
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", 0,
                    KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
    return FALSE;
  char programs[512] = {};
  DWORD size = sizeof programs - 1, type = 0;
  LONG rc = RegQueryValueExA(key, "Programs", nullptr, &type, reinterpret_cast<LPBYTE>(programs), &size);
  RegCloseKey(key);
  if (rc != ERROR_SUCCESS || !programs[0]) return FALSE;  // no Programs folder to put the links in
  std::string links = std::string(programs) + "\\" + Wizard().printerName;
  // Only a folder this call created is recorded, so an existing Programs subfolder of the
  // printer's name is never listed as added.
  if (CreateDirectoryA(links.c_str(), nullptr)) job.added.folders.push_back(links);
  links += "\\";
  // The order matches kLinkNames: the status monitor in the system folder, the help target per OS
  // class, the uninstaller in the install folder.
  const std::string targets[] = {SystemFolder() + "\\RV44XSM.exe", HelpTarget(*folder, job.osClass),
                                 *folder + "\\RV44UIS.exe"};
  for (int i = 0; i < 3; ++i) {
    // Before the third link one extra Post(job, 3, 1) is made, so three successful links post four
    // steps of progress in all.
    if (i == 2) {
      Checkpoint(job);
      Post(job, 3, 1);
    }
    Checkpoint(job);
    std::string file = links + kLinkNames[i] + ".lnk";
    // Existence is checked before saving, so a link that was already there is never recorded as
    // added even though Save overwrites it.
    bool existed = GetFileAttributesA(file.c_str()) != INVALID_FILE_ATTRIBUTES;
    if (!SaveLink(file, targets[i], kLinkNames[i])) {
      DWORD error = GetLastError();
      // Saving may have begun the file.
      if (!existed && GetFileAttributesA(file.c_str()) != INVALID_FILE_ATTRIBUTES) job.added.files.push_back(file);
      ReportStepFailure(&job, kLinkFailed, file, error);
      return FALSE;
    }
    if (!existed) job.added.files.push_back(file);
    Post(job, 3, 1);
  }
  return TRUE;
}

void DeleteUninstallKey(const std::string& name) {
  HKEY root = nullptr;
  // Missing access or a missing Uninstall key ends the call without a word; the result of the
  // subkey's removal is dropped too.
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kUninstallKey, 0, KEY_WRITE, &root) != ERROR_SUCCESS) return;
  RegDeleteKeyA(root, name.c_str());
  RegCloseKey(root);
}

BOOL WriteUninstallKey(InstallJob& job) {
  HKEY root = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kUninstallKey, 0, KEY_WRITE, &root) != ERROR_SUCCESS) return FALSE;
  auto folder = InstallFolder(Wizard().printerName);
  HKEY key = nullptr;
  DWORD disposition = 0;
  // The install folder is checked first, so no subkey is created when the folder cannot be found;
  // an existing subkey is opened instead of created.
  BOOL ok = folder && RegCreateKeyExA(root, Wizard().printerName.c_str(), 0, const_cast<char*>(""), REG_OPTION_NON_VOLATILE,
                                      KEY_READ | KEY_WRITE, nullptr, &key, &disposition) == ERROR_SUCCESS;
  RegCloseKey(root);
  if (!ok) return FALSE;
  // Only a key this call created is recorded, so an entry that already existed under the same name
  // is not listed as added.
  if (disposition == REG_CREATED_NEW_KEY) job.added.uninstallKey = Wizard().printerName;
  std::string uninstaller = *folder + "\\RV44UIS.exe", name = Wizard().printerName + " UnInstall";
  // DisplayIcon and UnInstallString both point at the uninstaller executable; the display name
  // puts a space before UnInstall.
  const std::pair<const char*, const std::string*> values[] = {
      {"DisplayIcon", &uninstaller}, {"DisplayName", &name}, {"UnInstallString", &uninstaller}};
  for (auto& [value, text] : values) {
    // The size counts the terminating zero, so it is stored with the REG_SZ string.
    if (RegSetValueExA(key, value, 0, REG_SZ, reinterpret_cast<const BYTE*>(text->c_str()),
                       static_cast<DWORD>(text->size() + 1)) != ERROR_SUCCESS) {
      ok = FALSE;
      // The first failure stops the loop; values already written stay in the key.
      break;
    }
  }
  RegCloseKey(key);
  return ok;
}

BOOL InstallRunValue(int mode) {
  std::string own = OwnPath();
  if (own.empty()) return FALSE;
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kRunKey, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &key) != ERROR_SUCCESS) return FALSE;
  std::string data;
  // The value counts as present only when its data equals this executable's path exactly; a value
  // holding another path is not reported by kRunQuery and is overwritten by kRunSet.
  bool present = RunValue(key, kRestartValue, &data) && data == own;
  BOOL result = TRUE;
  // kRunSet when present and kRunDelete when absent return TRUE without touching the key; an
  // unknown mode also returns TRUE.
  if (mode == kRunQuery) {
    result = present;
  } else if (mode == kRunSet && !present) {
    result = RegSetValueExA(key, kRestartValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(own.c_str()),
                            static_cast<DWORD>(own.size() + 1)) == ERROR_SUCCESS;
  } else if (mode == kRunDelete && present) {
    result = RegDeleteValueA(key, kRestartValue) == ERROR_SUCCESS;
  }
  RegCloseKey(key);
  return result;
}

BOOL DeleteUninstallRunValue() {
  auto folder = InstallFolder(Wizard().printerName);
  if (!folder) return FALSE;
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kRunKey, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &key) != ERROR_SUCCESS) return FALSE;
  // This name has no space before UnInstall, unlike the DisplayName written by WriteUninstallKey.
  std::string name = Wizard().printerName + "UnInstall", data, kept;
  BOOL ok = TRUE;
  // Names and paths compare without case, as the uninstaller compares them (a removal of
  // "Office" leaves its value for a reinstallation as "office"); it writes its path quoted.
  std::string uninstaller = *folder + "\\RV44uis.exe";
  // The value is deleted under the registry's own spelling only when its data is the uninstaller's
  // path, bare or in quotes; no match leaves the key alone and returns TRUE.
  if (RunValue(key, name.c_str(), &data, &kept) && (lstrcmpiA(data.c_str(), uninstaller.c_str()) == 0 ||
                                                    lstrcmpiA(data.c_str(), ("\"" + uninstaller + "\"").c_str()) == 0))
    ok = RegDeleteValueA(key, kept.c_str()) == ERROR_SUCCESS;
  RegCloseKey(key);
  return ok;
}

BOOL WriteMonitorKey(int osClass) {
  HKEY key = nullptr;
  DWORD disposition = 0;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kMonitorKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                      &disposition) != ERROR_SUCCESS)
    return FALSE;
  BOOL ok = FALSE;
  // The Driver value is written only into a key this call created; an existing key is left as it
  // is and the call returns FALSE.
  if (disposition == REG_CREATED_NEW_KEY) {
    // Class 1 gets RV449LM.dll, every other class RV442LM.dll.
    const char* library = osClass == 1 ? "RV449LM.dll" : "RV442LM.dll";
    ok = RegSetValueExA(key, "Driver", 0, REG_SZ, reinterpret_cast<const BYTE*>(library),
                        static_cast<DWORD>(lstrlenA(library) + 1)) == ERROR_SUCCESS;
  }
  RegCloseKey(key);
  return ok;
}

// RegDeleteKeyA removes the key only when it has no subkeys; its result is dropped.
void DeleteMonitorKey() { RegDeleteKeyA(HKEY_LOCAL_MACHINE, kMonitorKey); }

BOOL StopSpooler() {
  return WithSpooler([](SC_HANDLE s) {
    SERVICE_STATUS status = {};
    // Stop is sent only to a running service; a stopped or pending one gives FALSE without any
    // control being sent.
    return SpoolerState(s) == SERVICE_RUNNING && ControlService(s, SERVICE_CONTROL_STOP, &status);
  });
}

BOOL StartSpooler() {
  // Start is tried only from the stopped state; a running or pending service gives FALSE.
  return WithSpooler([](SC_HANDLE s) { return SpoolerState(s) == SERVICE_STOPPED && StartServiceA(s, 0, nullptr); });
}

namespace {

// Sets the Spooler's start type from what `next` makes of the configured one; other start
// types than automatic and demand start stay.
template <class Next>
BOOL ChangeSpoolerStartType(Next next) {
  return WithSpooler([&](SC_HANDLE s) -> BOOL {
    DWORD needed = 0;
    // The first call, with no buffer, only reports the size needed; a needed of 0 means the query
    // failed outright.
    QueryServiceConfigA(s, nullptr, 0, &needed);
    if (needed == 0) return FALSE;
    std::vector<BYTE> buffer(needed);
    auto* config = reinterpret_cast<QUERY_SERVICE_CONFIGA*>(buffer.data());
    if (!QueryServiceConfigA(s, config, needed, &needed)) return FALSE;
    DWORD start = config->dwStartType;
    // Disabled, boot and system start types are left alone and reported as success.
    if (start != SERVICE_AUTO_START && start != SERVICE_DEMAND_START) return TRUE;
    start = next(start);
    // When next leaves the type unchanged nothing is written; the display name is passed back as
    // it was read.
    if (start == config->dwStartType) return TRUE;
    return ChangeServiceConfigA(s, SERVICE_NO_CHANGE, start, SERVICE_NO_CHANGE, nullptr, nullptr, nullptr, nullptr,
                                nullptr, nullptr, config->lpDisplayName);
  });
}

}  // namespace

BOOL ToggleSpoolerStartType() {
  // Automatic becomes demand start and demand becomes automatic; Restart sets demand start before
  // the reboot, and start-up after the reboot toggles it back to automatic.
  return ChangeSpoolerStartType([](DWORD start) { return start == SERVICE_AUTO_START ? SERVICE_DEMAND_START : SERVICE_AUTO_START; });
}

BOOL SetSpoolerStartType(DWORD startType) {
  // Only automatic or demand start are accepted; any other value returns FALSE without opening the
  // service.
  if (startType != SERVICE_AUTO_START && startType != SERVICE_DEMAND_START) return FALSE;
  return ChangeSpoolerStartType([startType](DWORD) { return startType; });
}

BOOL KillSpool32() {
  std::string spooler = SystemFolder() + "\\Spool32.exe";
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return FALSE;
  PROCESSENTRY32 entry = {};
  entry.dwSize = sizeof entry;
  BOOL ok = FALSE;
  for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry)) {
    // szExeFile is compared with the full system-folder path of Spool32.exe, without case.
    if (lstrcmpiA(entry.szExeFile, spooler.c_str()) != 0) continue;
    HANDLE process = OpenProcess(PROCESS_TERMINATE | PROCESS_QUERY_INFORMATION, FALSE, entry.th32ProcessID);
    if (process) {
      DWORD code = 0;
      // The process is ended with its own current exit code as the code.
      GetExitCodeProcess(process, &code);
      ok = TerminateProcess(process, code);
      CloseHandle(process);
    }
    // Only the first matching entry is handled; ok stays FALSE when that process cannot be opened.
    break;
  }
  CloseHandle(snapshot);
  return ok;
}

BOOL RebootSystem(int osClass) {
  // Classes outside 1 to 4 never reboot; class 1 passes false to RestartWindows, and classes 2 to
  // 4 pass true.
  if (osClass < 1 || osClass > 4) return FALSE;
  return setup::RestartWindows(osClass != 1);
}

}  // namespace install
