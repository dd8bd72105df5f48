// The driver's default device mode a process keeps per printer, so that polling a level-2
// record does not load the driver's libraries each time. A kept default holds while the
// printer's driver, the driver's registration (its values: the files among them), the files
// themselves (device, inode, size, change and modification times, and those of their folders)
// and the machine's locale are what they were before it was asked for; another process's
// change to any of them is seen at the next poll. A file changed within the file system's timestamp tick of being looked at could keep
// its stamp, so such a default is not kept until its files' stamps are old enough to tell.
#include <winplat/machine/machine.h>
#include <winplat/machine/paths.h>
#include <winplat/text/text.h>

#include <algorithm>
#include <ctime>
#include <mutex>
#include <sys/stat.h>
#include <unordered_map>

#include "interface_library.h"
#include "spooler_internal.h"

namespace winplat::spooler {
namespace {

constexpr long long kRacyNanoseconds = 20'000'000;
// More printers than this and the kept defaults are dropped; a machine has a few.
constexpr size_t kMaxKept = 64;

long long Nanoseconds(const timespec& t) { return static_cast<long long>(t.tv_sec) * 1'000'000'000 + t.tv_nsec; }

struct FileStamp {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  long long changed = 0, modified = 0;
  bool operator==(const FileStamp&) const = default;
};

FileStamp StampOf(const std::filesystem::path& host) {
  struct stat st {};
  if (host.empty() || stat(host.c_str(), &st) != 0) return {};
  return {true, st.st_dev, st.st_ino, st.st_size, Nanoseconds(st.st_ctim), Nanoseconds(st.st_mtim)};
}

using Registration = std::vector<std::pair<std::u16string, registry::ValueData>>;

bool SameRegistration(const Registration& a, const Registration& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
    return x.first == y.first && x.second.type == y.second.type && x.second.data == y.second.data;
  });
}

// What the default was read under; an equal basis means the driver would answer the same.
struct Basis {
  std::filesystem::path machine;
  std::u16string driver;
  DWORD country = 0;
  LCID locale = 0;
  Registration registration;  // the driver key's values: its files among them
  bool operator==(const Basis& o) const {
    return machine == o.machine && driver == o.driver && country == o.country && locale == o.locale &&
           SameRegistration(registration, o.registration);
  }
};

struct Kept {
  Basis basis;
  std::vector<std::filesystem::path> hosts;  // the files and their folders, as resolved then
  std::vector<FileStamp> stamps;
  std::vector<BYTE> devmode;
};

std::mutex& KeptLock() {
  static std::mutex m;
  return m;
}

std::unordered_map<std::u16string, Kept>& KeptDefaults() {
  static std::unordered_map<std::u16string, Kept> kept;
  return kept;
}

std::vector<FileStamp> Stamps(const std::vector<std::filesystem::path>& hosts) {
  std::vector<FileStamp> stamps;
  stamps.reserve(hosts.size());
  for (const auto& host : hosts) stamps.push_back(StampOf(host));
  return stamps;
}

bool IsRacy(const std::vector<FileStamp>& stamps) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  for (const auto& s : stamps)
    if (s.exists && Nanoseconds(now) - std::max(s.changed, s.modified) < kRacyNanoseconds) return true;
  return false;
}

std::vector<std::filesystem::path> ResolveHosts(const std::vector<std::u16string>& files) {
  std::vector<std::filesystem::path> hosts;
  for (const auto& file : files) {
    auto resolved = ResolveWinPath(file);
    hosts.push_back(resolved ? resolved->host : std::filesystem::path());
  }
  // A folder's stamp changes when a file is added, removed or renamed in it, which also
  // covers a file that now resolves to another spelling.
  std::vector<std::filesystem::path> folders;
  for (const auto& host : hosts) {
    if (host.empty()) continue;
    auto folder = host.parent_path();
    if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(folder);
  }
  hosts.insert(hosts.end(), folders.begin(), folders.end());
  return hosts;
}

}  // namespace

std::vector<BYTE> KeptDriverDefaultDevmode(HANDLE printer, const std::u16string& name, const std::u16string& driver) {
  // Read first, so that a change after this shows as another basis or stamp next time.
  Basis basis = {Machine().root, Upcase(driver), Machine().countryCode, Machine().locale, {}};
  if (driver.empty() ||
      registry::Values(kHive, DriversKey(CurrentEnvironment()) + u"\\" + driver, &basis.registration) != ERROR_SUCCESS)
    return DriverDefaultDevmode(printer, name);
  const std::u16string key = Upcase(name);
  {
    std::lock_guard<std::mutex> guard(KeptLock());
    auto found = KeptDefaults().find(key);
    if (found != KeptDefaults().end() && found->second.basis == basis && Stamps(found->second.hosts) == found->second.stamps)
      return found->second.devmode;
  }
  DWORD lastError = GetLastError();
  auto files = DriverFilePaths(driver);
  if (!files) {
    SetLastError(lastError);
    return DriverDefaultDevmode(printer, name);
  }
  Kept fresh;
  fresh.hosts = ResolveHosts(*files);
  fresh.stamps = Stamps(fresh.hosts);
  SetLastError(lastError);
  fresh.devmode = DriverDefaultDevmode(printer, name);
  // A failure is asked again next time: it may have been passing.
  if (fresh.devmode.empty() || IsRacy(fresh.stamps)) return fresh.devmode;
  fresh.basis = std::move(basis);
  std::lock_guard<std::mutex> guard(KeptLock());
  auto& kept = KeptDefaults();
  if (kept.size() >= kMaxKept && !kept.count(key)) kept.clear();
  kept[key] = fresh;
  return fresh.devmode;
}

}  // namespace winplat::spooler
