// CreateDirectory, RemoveDirectory (empty folders that are nobody's current folder) and the
// free space of a drive.
#include "file_common.h"

#include <winplat/text/text.h>

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>

using namespace winplat;
using namespace winplat::files;

namespace {

BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

}  // namespace

BOOL WINAPI CreateDirectoryW(LPCWSTR lpPathName, LPSECURITY_ATTRIBUTES lpSecurityAttributes) {
  (void)lpSecurityAttributes;
  if (!lpPathName) return Fail(ERROR_PATH_NOT_FOUND);
  Tables tables;  // held across the look-up and the creation: no twin differing in case
  auto resolved = ResolveWinPath(WideView(lpPathName));
  if (!resolved) return FALSE;
  if (resolved->exists) return Fail(ERROR_ALREADY_EXISTS);
  if (!resolved->parentExists) return Fail(ERROR_PATH_NOT_FOUND);
  if (SystemFolderDenied(resolved->winPath)) return Fail(ERROR_ACCESS_DENIED);
  if (mkdir(resolved->host.c_str(), 0755) != 0) return Fail(ErrnoToWin(errno));
  return TRUE;
}

BOOL WINAPI CreateDirectoryA(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES lpSecurityAttributes) {
  if (!lpPathName) return Fail(ERROR_PATH_NOT_FOUND);
  return CreateDirectoryW(AnsiToWide(lpPathName).c_str(), lpSecurityAttributes);
}

BOOL WINAPI RemoveDirectoryW(LPCWSTR lpPathName) {
  if (!lpPathName) return Fail(ERROR_PATH_NOT_FOUND);
  Tables tables;
  auto resolved = ResolveWinPath(WideView(lpPathName));
  if (!resolved) return FALSE;
  if (!resolved->exists) return Fail(resolved->parentExists ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND);
  struct stat st;
  if (stat(resolved->host.c_str(), &st) != 0) return Fail(ErrnoToWin(errno));
  if (!S_ISDIR(st.st_mode)) return Fail(ERROR_DIRECTORY);
  if (resolved->winPath.size() <= 3 || SystemFolderDenied(resolved->winPath))  // a drive's root, a system folder
    return Fail(ERROR_ACCESS_DENIED);
  if (AttributesOf(tables, resolved->host, st) & FILE_ATTRIBUTE_READONLY) return Fail(ERROR_ACCESS_DENIED);
  std::string key = tables.Key(resolved->host);
  // A process standing in the folder holds it open: the removal is refused before its
  // content is looked at.
  if (IsSomeonesCurrentFolder(tables, key)) return Fail(ERROR_SHARING_VIOLATION);
  std::error_code ec;
  if (!std::filesystem::is_empty(resolved->host, ec)) return Fail(ERROR_DIR_NOT_EMPTY);
  if (rmdir(resolved->host.c_str()) != 0) return Fail(ErrnoToWin(errno));
  ForgetRecords(tables, key);
  return TRUE;
}

BOOL WINAPI RemoveDirectoryA(LPCSTR lpPathName) {
  if (!lpPathName) return Fail(ERROR_PATH_NOT_FOUND);
  return RemoveDirectoryW(AnsiToWide(lpPathName).c_str());
}

BOOL WINAPI GetDiskFreeSpaceExW(LPCWSTR lpDirectoryName, PULARGE_INTEGER lpFreeBytesAvailableToCaller,
                                PULARGE_INTEGER lpTotalNumberOfBytes, PULARGE_INTEGER lpTotalNumberOfFreeBytes) {
  std::u16string name = lpDirectoryName ? std::u16string(WideView(lpDirectoryName)) : CurrentWinDirectory();
  auto resolved = ResolveWinPath(name);
  if (!resolved) return FALSE;
  std::error_code ec;
  if (!resolved->exists || !std::filesystem::is_directory(resolved->host, ec)) return Fail(ERROR_PATH_NOT_FOUND);
  struct statvfs vfs;
  if (statvfs(resolved->host.c_str(), &vfs) != 0) return Fail(ErrnoToWin(errno));
  uint64_t unit = vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize;
  if (lpFreeBytesAvailableToCaller) lpFreeBytesAvailableToCaller->QuadPart = unit * vfs.f_bavail;
  if (lpTotalNumberOfBytes) lpTotalNumberOfBytes->QuadPart = unit * vfs.f_blocks;
  if (lpTotalNumberOfFreeBytes) lpTotalNumberOfFreeBytes->QuadPart = unit * vfs.f_bfree;
  return TRUE;
}

BOOL WINAPI GetDiskFreeSpaceExA(LPCSTR lpDirectoryName, PULARGE_INTEGER lpFreeBytesAvailableToCaller,
                                PULARGE_INTEGER lpTotalNumberOfBytes, PULARGE_INTEGER lpTotalNumberOfFreeBytes) {
  std::u16string name = lpDirectoryName ? AnsiToWide(lpDirectoryName) : std::u16string();
  return GetDiskFreeSpaceExW(lpDirectoryName ? name.c_str() : nullptr, lpFreeBytesAvailableToCaller,
                             lpTotalNumberOfBytes, lpTotalNumberOfFreeBytes);
}
