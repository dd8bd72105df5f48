/*
 * Forces an immediate reboot, first enabling the shutdown privilege in the process token when the
 * caller says the system runs NT.
 */
#include "restart_windows.h"

namespace setup {

BOOL RestartWindows(BOOL nt) {
  if (nt) {
    HANDLE token = nullptr;
    if (OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) {
      TOKEN_PRIVILEGES privileges = {};
      privileges.PrivilegeCount = 1;
      if (LookupPrivilegeValueA(nullptr, "SeShutdownPrivilege", &privileges.Privileges[0].Luid)) {
        privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
        // A failure here is not reported; the caller sees only what ExitWindowsEx returns.
        AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr);
      }
      CloseHandle(token);
    }
  }
  return ExitWindowsEx(EWX_REBOOT | EWX_FORCE, 0);
}

}  // namespace setup
