#include "enable/pdev.h"

BOOL IsWindows2000(void) {
  OSVERSIONINFOEXW extended = {};
  extended.dwOSVersionInfoSize = sizeof(extended);
  OSVERSIONINFOW* info = reinterpret_cast<OSVERSIONINFOW*>(&extended);
  if (!GetVersionExW(info)) {
    OSVERSIONINFOW plain = {};
    plain.dwOSVersionInfoSize = sizeof(plain);
    if (!GetVersionExW(&plain)) return FALSE;
    *info = plain;
  }
  return info->dwPlatformId == VER_PLATFORM_WIN32_NT && info->dwMajorVersion == 5 && info->dwMinorVersion == 0;
}
