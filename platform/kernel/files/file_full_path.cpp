// GetFullPathName: the absolute form of a name, wildcards and all; the file part points at
// the last component within the caller's buffer.
#include "file_common.h"

using namespace winplat;
using namespace winplat::files;

namespace {

std::optional<std::u16string> FullName(std::u16string_view name) {
  auto full = FullWinPath(name, true);
  if (!full) return std::nullopt;
  // A trailing separator names a folder and stays.
  if (!name.empty() && (name.back() == u'\\' || name.back() == u'/') && full->size() > 3) *full += u'\\';
  return full;
}

}  // namespace

DWORD WINAPI GetFullPathNameW(LPCWSTR lpFileName, DWORD nBufferLength, LPWSTR lpBuffer, LPWSTR* lpFilePart) {
  if (!lpFileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  auto full = FullName(WideView(lpFileName));
  if (!full) return 0;
  DWORD result = Deliver(*full, lpBuffer, nBufferLength);
  if (lpFilePart && result < nBufferLength && lpBuffer) {
    size_t slash = full->rfind(u'\\');
    *lpFilePart = slash + 1 == full->size() ? nullptr : lpBuffer + slash + 1;
  }
  return result;
}

DWORD WINAPI GetFullPathNameA(LPCSTR lpFileName, DWORD nBufferLength, LPSTR lpBuffer, LPSTR* lpFilePart) {
  if (!lpFileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  auto full = FullName(AnsiToWide(lpFileName));
  if (!full) return 0;
  std::string ansi = WideToAnsi(*full);
  DWORD result = Deliver(ansi, lpBuffer, nBufferLength);
  if (lpFilePart && result < nBufferLength && lpBuffer) {
    // Found in the wide form: a double-byte character's trail byte may look like a backslash.
    size_t slash = full->rfind(u'\\');
    size_t offset = WideToAnsi(std::u16string_view(*full).substr(0, slash + 1)).size();
    *lpFilePart = offset == ansi.size() ? nullptr : lpBuffer + offset;
  }
  return result;
}
