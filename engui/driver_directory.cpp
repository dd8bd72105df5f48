// GetDriverDirectory: the printer-driver folder of this machine with its version folder.
#include "rv442ui.h"

BOOL GetDriverDirectory(LPWSTR buffer, DWORD size) {
  DWORD needed = 0;
  if (!GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(buffer), size, &needed)) return FALSE;
  static const WCHAR suffix[] = u"\\3\\";
  // The folder and its suffix must fit the caller's buffer with the terminator.
  DWORD chars = size / sizeof(WCHAR);
  if (static_cast<DWORD>(lstrlenW(buffer) + lstrlenW(suffix)) >= chars) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  lstrcatW(buffer, suffix);
  return TRUE;
}
