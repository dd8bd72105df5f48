// The machine's session: a recorded shutdown request, what a boot does beyond the delayed
// file operations, and the programs a logon starts. Used by `rvmachine reboot` and `logon`.
#pragma once

#include <win/base.h>

#include <optional>
#include <ostream>
#include <string>

namespace winplat::session {

struct ShutdownRequest {
  UINT flags = 0;     // EWX_ flags
  DWORD reason = 0;
  std::string caller;  // the requesting program's Windows path
};
// The request ExitWindowsEx or InitiateSystemShutdown recorded (run/shutdown.request).
std::optional<ShutdownRequest> PendingShutdown();
void ClearShutdownRequest();

// Boot after the delayed file operations: services by start type, network connections not
// remembered in the profile dropped, the shutdown request cleared.
void Boot(std::ostream* log = nullptr);

// Logon: the RunOnce values of HKLM (each deleted before its program starts), the Run
// values of HKLM and HKCU, then HKCU's RunOnce values, each started with CreateProcess.
// With `wait`, returns when every started program has ended. Returns the number started;
// a program that cannot be started is reported on `log` and skipped.
int Logon(std::ostream* log = nullptr, bool wait = false);

}  // namespace winplat::session
