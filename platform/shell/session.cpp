// What `rvmachine reboot` does after the delayed file operations, and `rvmachine logon`.
#include "network_table.h"

#include <win/files.h>
#include <win/process.h>
#include <win/system.h>
#include <winplat/machine/registry_store.h>
#include <winplat/shell/shell_services.h>
#include <winplat/shell/shell_session.h>
#include <winplat/spooler/spooler_start.h>
#include <winplat/text/text.h>

#include <vector>

namespace winplat::session {
namespace {

namespace reg = winplat::registry;

constexpr std::u16string_view kRun = u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr std::u16string_view kRunOnce = u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce";

std::u16string Expand(const std::u16string& text) {
  DWORD n = ExpandEnvironmentStringsW(text.c_str(), nullptr, 0);
  if (n == 0) return text;
  std::u16string out(n, u'\0');
  n = ExpandEnvironmentStringsW(text.c_str(), out.data(), n);
  if (n == 0) return text;
  out.resize(n - 1);
  return out;
}

bool Start(const std::u16string& command, std::ostream* log, std::vector<HANDLE>* started) {
  std::u16string line = command;
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    if (log) *log << "cannot start " << ToUtf8(command) << " (error " << GetLastError() << ")\n";
    return false;
  }
  if (log) *log << "started " << ToUtf8(command) << "\n";
  CloseHandle(pi.hThread);
  started->push_back(pi.hProcess);
  return true;
}

// Runs the string values of one key; RunOnce values are deleted first ("!" names after the
// start), so a program that fails or reboots the machine does not run again.
int RunKey(reg::Hive hive, std::u16string_view key, bool once, std::ostream* log, std::vector<HANDLE>* started) {
  std::vector<std::pair<std::u16string, reg::ValueData>> values;
  if (reg::Values(hive, key, &values) != ERROR_SUCCESS) return 0;
  int count = 0;
  for (auto& [name, data] : values) {
    auto text = reg::AsString(data);
    bool late = once && !name.empty() && name[0] == u'!';
    if (once && !late) reg::DeleteValue(hive, key, name);
    if (text && !text->empty()) {
      std::u16string command = data.type == 2 ? Expand(*text) : *text;
      if (Start(command, log, started)) ++count;
    }
    if (late) reg::DeleteValue(hive, key, name);
  }
  return count;
}

}  // namespace

void Boot(std::ostream* log) {
  services::StartServicesAtBoot(log);
  if (services::SpoolerAvailable()) spooler::DropAbortedJobs();
  network::DropTemporaryConnections();
  ClearShutdownRequest();
}

int Logon(std::ostream* log, bool wait) {
  std::vector<HANDLE> started;
  int count = RunKey(reg::Hive::LocalMachine, kRunOnce, true, log, &started);
  count += RunKey(reg::Hive::LocalMachine, kRun, false, log, &started);
  count += RunKey(reg::Hive::CurrentUser, kRun, false, log, &started);
  count += RunKey(reg::Hive::CurrentUser, kRunOnce, true, log, &started);
  for (HANDLE process : started) {
    if (wait) WaitForSingleObject(process, INFINITE);
    CloseHandle(process);
  }
  return count;
}

}  // namespace winplat::session
