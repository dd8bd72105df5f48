// GetFileAttributes/SetFileAttributes: read-only, hidden, system and archive live in the
// machine-wide side table, the folder bit comes from the host.
#include "file_common.h"

#include <winplat/text/text.h>

using namespace winplat;
using namespace winplat::files;

DWORD WINAPI GetFileAttributesW(LPCWSTR lpFileName) {
  if (!lpFileName) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_FILE_ATTRIBUTES;
  }
  Tables tables;
  auto resolved = ResolveWinPath(WideView(lpFileName));
  if (!resolved) return INVALID_FILE_ATTRIBUTES;
  DWORD attributes = resolved->exists ? AttributesOf(tables, resolved->host) : INVALID_FILE_ATTRIBUTES;
  if (attributes == INVALID_FILE_ATTRIBUTES)
    SetLastError(resolved->parentExists ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND);
  return attributes;
}

DWORD WINAPI GetFileAttributesA(LPCSTR lpFileName) {
  if (!lpFileName) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_FILE_ATTRIBUTES;
  }
  return GetFileAttributesW(AnsiToWide(lpFileName).c_str());
}

BOOL WINAPI SetFileAttributesW(LPCWSTR lpFileName, DWORD dwFileAttributes) {
  if (!lpFileName) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  Tables tables;
  auto resolved = ResolveWinPath(WideView(lpFileName));
  if (!resolved) return FALSE;
  if (!resolved->exists) {
    SetLastError(resolved->parentExists ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  if (SystemFolderDenied(resolved->winPath)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  StoreAttributes(tables, resolved->host, dwFileAttributes & kStoredAttributes);
  return TRUE;
}

BOOL WINAPI SetFileAttributesA(LPCSTR lpFileName, DWORD dwFileAttributes) {
  if (!lpFileName) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  return SetFileAttributesW(AnsiToWide(lpFileName).c_str(), dwFileAttributes);
}
