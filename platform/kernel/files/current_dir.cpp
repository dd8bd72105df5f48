// GetCurrentDirectory/SetCurrentDirectory, and the machine-wide table of the folders that
// processes stand in, which RemoveDirectory respects.
#include "file_common.h"

#include <winplat/machine/machine.h>

#include <algorithm>
#include <mutex>

namespace winplat::files {
namespace {
std::mutex g_lock;
std::string g_registeredRoot;  // the machine this process has registered its folder with
}  // namespace

void RegisterCurrentFolder(Tables& tables, const std::filesystem::path& host) {
  auto& rows = tables.Cwd();
  auto self = Self();
  std::erase_if(rows, [&](const CwdRow& r) { return r.owner == self; });
  rows.push_back({self, tables.Key(host)});
  tables.Touch(&rows);
  std::lock_guard guard(g_lock);
  g_registeredRoot = tables.Root().string();
}

// Called by the tables at the first hold of each machine in this process.
void RegisterStartFolder(Tables& tables) {
  {
    std::lock_guard guard(g_lock);
    if (g_registeredRoot == tables.Root().string()) return;
  }
  if (tables.Root() != Machine().root) return;
  auto resolved = ResolveWinPath(CurrentWinDirectory());
  if (!resolved || !resolved->exists) return;
  RegisterCurrentFolder(tables, resolved->host);
}

}  // namespace winplat::files

using namespace winplat;

DWORD WINAPI GetCurrentDirectoryW(DWORD nBufferLength, LPWSTR lpBuffer) {
  return files::Deliver(CurrentWinDirectory(), lpBuffer, nBufferLength);
}

DWORD WINAPI GetCurrentDirectoryA(DWORD nBufferLength, LPSTR lpBuffer) {
  return files::Deliver(WideToAnsi(CurrentWinDirectory()), lpBuffer, nBufferLength);
}

BOOL WINAPI SetCurrentDirectoryW(LPCWSTR lpPathName) {
  if (!lpPathName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  files::Tables tables;
  auto resolved = ResolveWinPath(WideView(lpPathName));
  if (!resolved) return FALSE;
  std::error_code ec;
  if (!resolved->exists) {
    SetLastError(resolved->parentExists ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  if (!std::filesystem::is_directory(resolved->host, ec)) {
    SetLastError(ERROR_DIRECTORY);
    return FALSE;
  }
  // Windows keeps the spelling the caller gave.
  SetCurrentWinDirectory(resolved->winPath);
  files::RegisterCurrentFolder(tables, resolved->host);
  return TRUE;
}

BOOL WINAPI SetCurrentDirectoryA(LPCSTR lpPathName) {
  if (!lpPathName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return SetCurrentDirectoryW(AnsiToWide(lpPathName).c_str());
}
