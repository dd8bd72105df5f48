// The uninstaller's end: the OS kind that chooses the file lists, the restart, and SelfErase
// started through rundll32 to delete the program and its folder once it has ended.
#include "uninstall_names.h"
#include "uninstall_steps.h"

#include <restart_windows.h>

#include <algorithm>
#include <string>
#include <vector>

namespace uninstall {
namespace {

constexpr UINT kSelfEraseResource = 100;
constexpr WORD kLibraryResourceType = 256;
// SelfErase waits two seconds, then deletes; ten seconds cover that with room.
constexpr int kLibraryWaits = 100;
constexpr DWORD kLibraryWaitMs = 100;

// The resource's bytes, empty when the module has none.
std::vector<BYTE> ResourceBytes(HMODULE module, UINT id) {
  HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(kLibraryResourceType));
  if (!found) return {};
  HGLOBAL loaded = LoadResource(module, found);
  DWORD size = SizeofResource(module, found);
  auto* bytes = loaded ? static_cast<const BYTE*>(LockResource(loaded)) : nullptr;
  if (!bytes || size == 0) return {};
  return {bytes, bytes + size};
}

// Whether the file holds exactly these bytes.
bool FileHolds(const std::string& path, const std::vector<BYTE>& bytes) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  std::vector<BYTE> read(bytes.size() + 1);
  DWORD got = 0;
  BOOL ok = ReadFile(file, read.data(), static_cast<DWORD>(read.size()), &got, nullptr);
  CloseHandle(file);
  return ok && got == bytes.size() && std::equal(bytes.begin(), bytes.end(), read.begin());
}

}  // namespace

int GetOsKind() {
  OSVERSIONINFOA info = {};
  info.dwOSVersionInfoSize = sizeof info;
  GetVersionExA(&info);
  if (info.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS) return info.dwMinorVersion < 90 ? 1 : -1;
  if (info.dwPlatformId == VER_PLATFORM_WIN32_NT) return info.dwMajorVersion <= 4 ? 2 : 3;
  return -1;
}

BOOL RebootAfterUninstall() {
  int kind = GetOsKind();
  if (kind == -1) return FALSE;
  return setup::RestartWindows(kind != 1);
}

BOOL WriteResourceToFile(HMODULE module, UINT id, LPCSTR path) {
  auto bytes = ResourceBytes(module, id);
  if (bytes.empty()) return FALSE;
  HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return FALSE;
  DWORD written = 0;
  BOOL ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) && written == bytes.size();
  ok = CloseHandle(file) && ok;
  return ok && FileHolds(path, bytes);
}

BOOL LaunchSelfErase() {
  OwnNames names;
  if (!OwnNamesOfProgram(&names)) return FALSE;
  char shortMaker[MAX_PATH];
  DWORD n = GetShortPathNameA(names.maker.c_str(), shortMaker, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return FALSE;
  char folder[MAX_PATH];
  UINT got = GetWindowsDirectoryA(folder, MAX_PATH);
  std::string program = got && got < MAX_PATH ? std::string(folder, got) + "\\rundll32.exe" : std::string();
  if (program.empty() || GetFileAttributesA(program.c_str()) == INVALID_FILE_ATTRIBUTES) {
    got = GetSystemDirectoryA(folder, MAX_PATH);
    if (!got || got >= MAX_PATH) return FALSE;
    program = std::string(folder, got) + "\\rundll32.exe";
    if (GetFileAttributesA(program.c_str()) == INVALID_FILE_ATTRIBUTES) return FALSE;
  }
  std::string library = shortMaker;
  if (library.back() != '\\') library += '\\';
  library += "SelfErase.dll";
  // Another uninstallation's SelfErase may still hold the library: it ends within seconds.
  bool written = WriteResourceToFile(GetModuleHandleA(nullptr), kSelfEraseResource, library.c_str());
  for (int wait = 0; !written && wait < kLibraryWaits && GetFileAttributesA(library.c_str()) != INVALID_FILE_ATTRIBUTES;
       ++wait) {
    Sleep(kLibraryWaitMs);
    written = WriteResourceToFile(GetModuleHandleA(nullptr), kSelfEraseResource, library.c_str());
  }
  // A library that was not written whole is not run; one that still stays is held.
  if (!written) {
    DeleteFileA(library.c_str());
    SetLastError(GetFileAttributesA(library.c_str()) != INVALID_FILE_ATTRIBUTES ? ERROR_SHARING_VIOLATION : ERROR_WRITE_FAULT);
    return FALSE;
  }
  std::string line = program + " " + library + ",_SelfDel@16 " + names.path;
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  si.dwFlags = STARTF_FORCEOFFFEEDBACK;
  PROCESS_INFORMATION pi = {};
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS, nullptr, nullptr, &si, &pi)) {
    DeleteFileA(library.c_str());
    return FALSE;
  }
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return TRUE;
}

}  // namespace uninstall
