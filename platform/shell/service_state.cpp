// Which services run: one machine-wide side file, run/services.state, "name=state" a line,
// read and rewritten under a file lock so every process of the machine agrees.
#include "service_state.h"

#include <winplat/machine/machine.h>
#include <winplat/machine/registry_store.h>
#include <winplat/text/text.h>

#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/file.h>
#include <unistd.h>

namespace winplat::services {
namespace {

namespace reg = winplat::registry;

// Shared by all processes that use the same run directory.
std::filesystem::path StateFile() { return Machine().RunDir() / "services.state"; }

class StateLock {
 public:
  // Takes an exclusive flock on services.lock for the object's lifetime, retrying when a signal
  // (EINTR) interrupts the wait. Closing the descriptor releases it.
  StateLock() {
    fd_ = open((Machine().RunDir() / "services.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ >= 0)
      while (flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
      }
  }
  ~StateLock() {
    if (fd_ >= 0) close(fd_);
  }
  StateLock(const StateLock&) = delete;
  StateLock& operator=(const StateLock&) = delete;

 private:
  int fd_ = -1;
};

// Splits each line at the last '=', so a name may itself contain '='. Lines with no '=', or
// starting with one, are skipped. States outside SERVICE_STOPPED..SERVICE_PAUSED are dropped too:
// "Spooler=9" and "Spooler=" (which parses as 0) both vanish.
std::vector<std::pair<std::u16string, DWORD>> ReadStates() {
  std::vector<std::pair<std::u16string, DWORD>> states;
  std::ifstream in(StateFile());
  std::string line;
  while (std::getline(in, line)) {
    size_t eq = line.rfind('=');
    if (eq == std::string::npos || eq == 0) continue;
    DWORD state = static_cast<DWORD>(std::strtoul(line.c_str() + eq + 1, nullptr, 10));
    if (state < SERVICE_STOPPED || state > SERVICE_PAUSED) continue;
    states.emplace_back(FromUtf8(line.substr(0, eq)), state);
  }
  return states;
}

// Writes to services.state.tmp and renames it over the file, so readers never see a half-written
// list.
bool WriteStates(const std::vector<std::pair<std::u16string, DWORD>>& states) {
  std::ostringstream out;
  for (auto& [name, state] : states) out << ToUtf8(name) << "=" << state << "\n";
  auto file = StateFile();
  auto temp = file;
  temp += ".tmp";
  {
    std::ofstream f(temp, std::ios::binary | std::ios::trunc);
    f << out.str();
    if (!f) return false;
  }
  std::error_code ec;
  std::filesystem::rename(temp, file, ec);
  return !ec;
}

}  // namespace

std::u16string ServiceKey(std::u16string_view name) {
  return u"SYSTEM\\CurrentControlSet\\Services\\" + std::u16string(name);
}

// Rejecting '\\' and '/' keeps the name to a single key under Services. A key counts only if its
// Type value reads as a DWORD.
bool ServiceExists(std::u16string_view name) {
  if (name.empty() || name.find(u'\\') != std::u16string_view::npos || name.find(u'/') != std::u16string_view::npos)
    return false;
  reg::ValueData type;
  return reg::GetValue(reg::Hive::LocalMachine, ServiceKey(name), u"Type", &type) == ERROR_SUCCESS &&
         reg::AsDword(type).has_value();
}

// Matches names without regard to case; the first matching line wins. A name that is absent reads
// as stopped.
DWORD CurrentState(std::u16string_view name) {
  StateLock lock;
  for (auto& [n, state] : ReadStates())
    if (EqualsNoCase(n, name)) return state;
  return SERVICE_STOPPED;
}

bool IsRunning(std::u16string_view name) { return CurrentState(name) == SERVICE_RUNNING; }

// Machines that are not NT report the spooler available whatever the state file says.
bool SpoolerAvailable() { return !Machine().IsNT() || IsRunning(u"Spooler"); }

// Updates every case-insensitive match. A new name is appended with the caller's spelling. The
// state is not range-checked here, but ReadStates later drops out-of-range values, so such a
// service reads as stopped.
bool SetState(std::u16string_view name, DWORD state) {
  StateLock lock;
  auto states = ReadStates();
  bool found = false;
  for (auto& [n, s] : states) {
    if (EqualsNoCase(n, name)) {
      s = state;
      found = true;
    }
  }
  if (!found) states.emplace_back(std::u16string(name), state);
  return WriteStates(states);
}

// A missing Start value, or one that is not a DWORD, counts as demand start.
DWORD StartType(std::u16string_view name) {
  reg::ValueData start;
  if (reg::GetValue(reg::Hive::LocalMachine, ServiceKey(name), u"Start", &start) != ERROR_SUCCESS)
    return SERVICE_DEMAND_START;
  return reg::AsDword(start).value_or(SERVICE_DEMAND_START);
}

// CurrentState locks and reads the file once per service. The result is sorted by name without
// regard to case.
std::vector<ServiceInfo> ListServices() {
  std::vector<std::u16string> names;
  reg::SubkeyNames(reg::Hive::LocalMachine, u"SYSTEM\\CurrentControlSet\\Services", &names);
  std::vector<ServiceInfo> services;
  for (auto& name : names) {
    if (!ServiceExists(name)) continue;
    services.push_back({name, StartType(name), CurrentState(name)});
  }
  std::sort(services.begin(), services.end(), [](auto& a, auto& b) { return CompareNoCase(a.name, b.name) < 0; });
  return services;
}

void StartServicesAtBoot(std::ostream* log) {
  for (auto& service : ListServices()) {
    // Boot, system and auto start types (0 to 2) are marked running; every other type is marked
    // stopped. Each SetState rewrites the file.
    DWORD state = service.startType <= SERVICE_AUTO_START ? SERVICE_RUNNING : SERVICE_STOPPED;
    SetState(service.name, state);
    if (log) *log << "service " << ToUtf8(service.name) << (state == SERVICE_RUNNING ? " started" : " stays stopped") << "\n";
  }
}

}  // namespace winplat::services
