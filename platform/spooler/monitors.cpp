// Port and language monitors: registration (the library must lie in the system folder),
// removal while nothing uses them, and enumeration.
#include <winplat/files/file_in_use.h>
#include <winplat/machine/machine.h>
#include <winplat/shell/shell_services.h>
#include <winplat/machine/paths.h>
#include <winplat/text/text.h>

#include <cstring>

#include "spooler_internal.h"

namespace winplat::spooler {
namespace {

// A monitor is in use while a printer prints to one of its ports, or while a printer's
// driver names it as its language monitor.
bool MonitorInUse(const MonitorEntry& monitor) {
  // The first test looks for a port of this monitor, compared without regard to case, that some
  // printer prints to.
  for (auto& port : Ports())
    if (EqualsNoCase(port.monitor, monitor.name) && PrinterOnPort(port.name)) return true;
  for (auto& printer : PrinterNames()) {
    // Printers whose key has no "Printer Driver" value cannot name a language monitor and are
    // skipped.
    auto driver = StringValue(PrinterKey(printer), u"Printer Driver");
    if (!driver) continue;
    // The driver's key is looked up under the current environment only. Its "Monitor" value names
    // the language monitor.
    auto language = StringValue(DriversKey(CurrentEnvironment()) + u"\\" + *driver, u"Monitor");
    if (language && EqualsNoCase(*language, monitor.name)) return true;
  }
  return false;
}

// The spooler loads every registered monitor's library and keeps it while it runs.
bool HeldBySpooler(const std::filesystem::path& host) {
  // Only a file directly in the system folder can be held. If that folder does not resolve or does
  // not exist, nothing is held.
  auto system = winplat::ResolveWinPath(Machine().systemDir);
  if (!system || !system->exists || host.parent_path().lexically_normal() != system->host.lexically_normal()) return false;
  if (!services::SpoolerAvailable()) return false;
  // The file's leaf name is compared, without regard to case, with each registered monitor's
  // library name.
  std::u16string leaf = FromUtf8(host.filename().string());
  for (auto& monitor : Monitors())
    if (EqualsNoCase(monitor.dll, leaf)) return true;
  return false;
}

// The holder is registered during static initialization. The bool exists only so that the lambda
// runs once.
const bool g_holdsLibraries = [] {
  AddSystemFileHolder(HeldBySpooler);
  return true;
}();

// A monitor is added and removed for the environment this machine runs.
bool CurrentEnvironmentGiven(LPCWSTR environment) {
  // The given environment is compared in its canonical form. A name that has no canonical form is
  // not accepted.
  auto env = CanonicalEnvironment(environment);
  return env && *env == CurrentEnvironment();
}

}  // namespace
}  // namespace winplat::spooler

using namespace winplat::spooler;
using winplat::WideView;

BOOL WINAPI AddMonitorW(LPWSTR pName, DWORD Level, LPBYTE pMonitors) {
  if (!LocalServer(pName)) {
    SetLastError(ERROR_INVALID_NAME);
    return FALSE;
  }
  if (Level != 2) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  auto* info = reinterpret_cast<const MONITOR_INFO_2W*>(pMonitors);
  // The monitor name and the library name must both be non-empty. The name goes into a registry
  // key path through MonitorKey, so a backslash in it is refused.
  if (!info || !info->pName || !*info->pName || !info->pDLLName || !*info->pDLLName ||
      WideView(info->pName).find(u'\\') != std::u16string_view::npos) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!CurrentEnvironmentGiven(info->pEnvironment)) {
    SetLastError(ERROR_INVALID_ENVIRONMENT);
    return FALSE;
  }
  if (!SpoolerAnswers()) return FALSE;
  if (!UserIsAdmin()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  // The lock is held through the duplicate check and the registry write, so another change cannot
  // slip in between them.
  SpoolerLock lock;
  if (FindMonitor(WideView(info->pName))) {
    SetLastError(ERROR_PRINT_MONITOR_ALREADY_INSTALLED);
    return FALSE;
  }
  // Only WinLeaf's result is kept, and it is looked for in the system folder alone. For example, a
  // pDLLName with a directory is reduced to its file name there, and an empty leaf fails.
  std::u16string dll = winplat::WinLeaf(WideView(info->pDLLName));
  auto file = winplat::ResolveWinPath(winplat::Machine().systemDir + u"\\" + dll);
  if (dll.empty() || !file || !file->exists) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return FALSE;
  }
  // Registering a monitor writes only the "Driver" value, holding the leaf name, under the
  // monitor's key.
  LONG status = winplat::registry::SetValue(kHive, MonitorKey(WideView(info->pName)), u"Driver",
                                            winplat::registry::StringValue(dll));
  return StatusResult(status);
}

BOOL WINAPI DeleteMonitorW(LPWSTR pName, LPWSTR pEnvironment, LPWSTR pMonitorName) {
  if (!LocalServer(pName)) {
    SetLastError(ERROR_INVALID_NAME);
    return FALSE;
  }
  if (!pMonitorName || !*pMonitorName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!CurrentEnvironmentGiven(pEnvironment)) {
    SetLastError(ERROR_INVALID_ENVIRONMENT);
    return FALSE;
  }
  if (!SpoolerAnswers()) return FALSE;
  if (!UserIsAdmin()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  SpoolerLock lock;
  auto monitor = FindMonitor(WideView(pMonitorName));
  if (!monitor) {
    SetLastError(ERROR_UNKNOWN_PRINT_MONITOR);
    return FALSE;
  }
  // A built-in monitor is refused even for an administrator.
  if (monitor->builtin) {
    SetLastError(ERROR_ACCESS_DENIED);  // part of the spooler itself
    return FALSE;
  }
  // The in-use test runs under the lock, so no printer or port can be added between the test and
  // the delete.
  if (MonitorInUse(*monitor)) {
    SetLastError(ERROR_PRINT_MONITOR_IN_USE);
    return FALSE;
  }
  LONG status = winplat::registry::DeleteTree(kHive, MonitorKey(monitor->name));  // its ports go with it
  return StatusResult(status);
}

BOOL WINAPI EnumMonitorsW(LPWSTR pName, DWORD Level, LPBYTE pMonitors, DWORD cbBuf, LPDWORD pcbNeeded,
                          LPDWORD pcReturned) {
  EnumerationCall call;
  if (call.Faulted()) return FALSE;
  if (!CheckLocalEnum(pName, pcbNeeded, pcReturned)) return FALSE;
  if (Level != 1 && Level != 2) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  // The monitor list is taken once, so the sizing pass and the writing pass see the same entries.
  auto monitors = Monitors();
  std::u16string environment = CurrentEnvironment();
  // A MONITOR_INFO_2W is built for both levels. Because its first field is pName, like
  // MONITOR_INFO_1W, copying only `fixed` bytes yields a correct level-1 record.
  DWORD fixed = Level == 1 ? sizeof(MONITOR_INFO_1W) : sizeof(MONITOR_INFO_2W);
  return PackList(monitors.size(), fixed, pMonitors, cbBuf, pcbNeeded, pcReturned,
                  [&](RecordPacker& pack, size_t i, BYTE* at) {
                    MONITOR_INFO_2W info = {};
                    info.pName = pack.String(monitors[i].name);
                    // At level 1 only the name is packed, so no space is counted for the
                    // environment or the library name.
                    if (Level == 2) {
                      info.pEnvironment = pack.String(environment);
                      info.pDLLName = pack.String(monitors[i].dll);
                    }
                    if (at) std::memcpy(at, &info, fixed);
                  });
}
