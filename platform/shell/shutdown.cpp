// ExitWindowsEx and InitiateSystemShutdown: the request is recorded for `rvmachine reboot`.
#include <win/shutdown.h>
#include <winplat/text/codepage.h>
#include <winplat/machine/machine.h>
#include <winplat/process/process_registry.h>
#include <winplat/shell/shell_session.h>
#include <winplat/text/text.h>
#include <winplat/process/token.h>

#include <fstream>
#include <sstream>

namespace winplat::session {
namespace {

std::filesystem::path RequestFile() { return Machine().RunDir() / "shutdown.request"; }

BOOL Record(UINT flags, DWORD reason) {
  std::ostringstream out;
  out << "flags=" << flags << "\nreason=" << reason << "\ncaller=" << ToUtf8(OwnExePath()) << "\n";
  auto temp = RequestFile();
  temp += ".tmp";
  {
    std::ofstream f(temp, std::ios::binary | std::ios::trunc);
    f << out.str();
    if (!f) {
      SetLastError(ERROR_WRITE_FAULT);
      return FALSE;
    }
  }
  std::error_code ec;
  std::filesystem::rename(temp, RequestFile(), ec);
  if (ec) {
    SetLastError(ERROR_WRITE_FAULT);
    return FALSE;
  }
  return TRUE;
}

}  // namespace

std::optional<ShutdownRequest> PendingShutdown() {
  std::ifstream in(RequestFile());
  if (!in) return std::nullopt;
  ShutdownRequest request;
  std::string line;
  while (std::getline(in, line)) {
    size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string key = line.substr(0, eq), value = line.substr(eq + 1);
    if (key == "flags") request.flags = static_cast<UINT>(std::strtoul(value.c_str(), nullptr, 10));
    else if (key == "reason") request.reason = static_cast<DWORD>(std::strtoul(value.c_str(), nullptr, 10));
    else if (key == "caller") request.caller = value;
  }
  return request;
}

void ClearShutdownRequest() {
  std::error_code ec;
  std::filesystem::remove(RequestFile(), ec);
}

}  // namespace winplat::session

extern "C" {

BOOL WINAPI ExitWindowsEx(UINT uFlags, DWORD dwReason) {
  constexpr UINT known = EWX_SHUTDOWN | EWX_REBOOT | EWX_FORCE | EWX_POWEROFF | EWX_FORCEIFHUNG;
  if (uFlags & ~known) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Ending the session needs no privilege; shutting the machine down does on NT.
  bool shutsDown = uFlags & (EWX_SHUTDOWN | EWX_REBOOT | EWX_POWEROFF);
  if (shutsDown && winplat::Machine().IsNT() && !winplat::PrivilegeEnabled(u"SeShutdownPrivilege")) {
    SetLastError(ERROR_PRIVILEGE_NOT_HELD);
    return FALSE;
  }
  return winplat::session::Record(uFlags, dwReason);
}

static BOOL InitiateShutdown(const std::u16string* machine, BOOL force, BOOL reboot) {
  const auto& m = winplat::Machine();
  if (!m.IsNT()) {
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return FALSE;
  }
  if (machine) {
    std::u16string_view name(*machine);
    while (!name.empty() && name.front() == u'\\') name.remove_prefix(1);
    if (!name.empty() && !winplat::EqualsNoCase(name, m.computerName)) {
      SetLastError(ERROR_BAD_NETPATH);
      return FALSE;
    }
  }
  if (!winplat::PrivilegeEnabled(u"SeShutdownPrivilege")) {
    SetLastError(ERROR_PRIVILEGE_NOT_HELD);
    return FALSE;
  }
  UINT flags = (reboot ? EWX_REBOOT : EWX_SHUTDOWN) | (force ? EWX_FORCE : 0);
  return winplat::session::Record(flags, 0);
}

BOOL WINAPI InitiateSystemShutdownA(LPSTR lpMachineName, LPSTR, DWORD, BOOL bForceAppsClosed, BOOL bRebootAfterShutdown) {
  std::u16string machine = lpMachineName ? winplat::AnsiToWide(lpMachineName) : std::u16string();
  return InitiateShutdown(lpMachineName ? &machine : nullptr, bForceAppsClosed, bRebootAfterShutdown);
}

BOOL WINAPI InitiateSystemShutdownW(LPWSTR lpMachineName, LPWSTR, DWORD, BOOL bForceAppsClosed,
                                    BOOL bRebootAfterShutdown) {
  std::u16string machine(winplat::WideView(lpMachineName));
  return InitiateShutdown(lpMachineName ? &machine : nullptr, bForceAppsClosed, bRebootAfterShutdown);
}

}  // extern "C"
