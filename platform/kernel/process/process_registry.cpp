/*
 * Keeps a per-machine directory with one file per running process, named by its pid and holding
 * its start time, parent pid and executable path. Every entry is checked against the start time in
 * /proc, so a file left behind by a process that ended, or a pid since given to another process,
 * is found and removed. Keys of the form "pid.start" or "pid.start.tid" name a process or thread
 * in a way that a reused pid cannot match. Each process registers itself during static
 * initialization and again on every machine reload, and removes its own file at exit. Exit codes
 * go to separate "<pid>.exit" files that carry the start time.
 */
#include <winplat/files/file_in_use.h>
#include <winplat/machine/machine.h>
#include <winplat/machine/paths.h>
#include <winplat/process/process_registry.h>
#include <winplat/text/text.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <fcntl.h>
#include <unistd.h>

namespace winplat {
namespace {

namespace fs = std::filesystem;

// Machine() is read on every call, so after a machine reload the directory is the new machine's.
std::filesystem::path ProcessesDir() { return Machine().RunDir() / "processes"; }

// Field 3 (state) and field 22 (start time) of /proc/<pid>[/task/<tid>]/stat.
// Read with read(2): a process that ends while its file is read fails the read with ESRCH,
// which a file stream turns into an exception.
bool ReadStat(const fs::path& stat, char* state, uint64_t* start) {
  int fd = open(stat.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  std::string text;
  char buffer[1024];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    // A count of zero is end of file; the descriptor is closed on both end of file and error
    // before the loop is left.
    if (n <= 0) {
      close(fd);
      if (n < 0) return false;
      break;
    }
    text.append(buffer, static_cast<size_t>(n));
  }
  // Field 2, the command name, is in parentheses and may itself hold spaces or ')', so the fields
  // are counted from the last ')'. For "1234 (a b) S 1 …" the text after it starts with " S",
  // which is field 3.
  size_t paren = text.rfind(')');
  if (paren == std::string::npos) return false;
  std::istringstream fields(text.substr(paren + 1));
  std::string field;
  // Fewer than 22 fields ends the loop and returns false, even though the state may already have
  // been written.
  for (int i = 3; i <= 22 && fields >> field; ++i) {
    if (i == 3) *state = field.empty() ? '?' : field[0];
    if (i == 22) {
      *start = std::strtoull(field.c_str(), nullptr, 10);
      return true;
    }
  }
  return false;
}

// Parses "pid.start", or "pid.start.tid" when tid is given. For example "1234.98765.1240" gives
// pid 1234, start 98765 and tid 1240. Trailing characters or a pid of zero or less fail.
bool SplitKey(const std::string& key, int* pid, uint64_t* start, DWORD* tid) {
  char* end = nullptr;
  *pid = static_cast<int>(std::strtol(key.c_str(), &end, 10));
  if (*end != '.') return false;
  *start = std::strtoull(end + 1, &end, 10);
  if (tid) {
    if (*end != '.') return false;
    *tid = static_cast<DWORD>(std::strtoul(end + 1, &end, 10));
  }
  return *end == 0 && *pid > 0;
}

// The text goes to a temporary file that is then renamed over the target, so a reader sees either
// the old record or the whole new one. The pid suffix keeps two processes writing the same record
// from sharing a temporary file.
bool WriteAtomically(const fs::path& file, const std::string& text) {
  auto temp = file;
  temp += ".tmp" + std::to_string(getpid());
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) return false;
  }
  std::error_code ec;
  fs::rename(temp, file, ec);
  return !ec;
}

// A missing or unreadable file gives an empty map. Lines without '=' are skipped, a value may
// itself contain '=', and a repeated key keeps its last value.
std::map<std::string, std::string> ReadRecord(const fs::path& file) {
  std::map<std::string, std::string> values;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    size_t eq = line.find('=');
    if (eq != std::string::npos) values[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return values;
}

// Guards g_registered, which is written by registration, machine reloads and the exit handler.
std::mutex g_lock;
fs::path* g_registered = nullptr;  // this process's entry in the current machine

// Runs as the atexit handler and whenever the current machine has no run directory.
void RemoveOwnEntry() {
  std::lock_guard guard(g_lock);
  if (!g_registered) return;
  std::error_code ec;
  fs::remove(*g_registered, ec);
  delete g_registered;
  g_registered = nullptr;
}

// Writes this process's record before taking the lock, then remembers where the record is so it
// can be removed later.
void RegisterSelf() {
  std::error_code ec;
  // If the machine has no run directory, nothing is listed, and the entry on the machine that was
  // left is removed.
  if (!fs::is_directory(Machine().RunDir(), ec)) {
    RemoveOwnEntry();
    return;
  }
  auto exe = OwnExePath();
  RegisterProcess(getpid(), getppid(), ProcessStartTime(getpid()), exe);
  auto own = ResolveWinPath(exe);
  if (own && own->exists) MarkFileInUse(own->host);
  auto entry = ProcessesDir() / std::to_string(getpid());
  std::lock_guard guard(g_lock);
  // A process that switched machines is no longer on the one it left.
  if (g_registered && *g_registered != entry) fs::remove(*g_registered, ec);
  delete g_registered;
  g_registered = new fs::path(entry);
}

// Every process of a machine lists itself when it starts, and again when it switches machines.
const bool g_registerAtStart = [] {
  // The root is taken from RV_MACHINE, falling back to "machine" relative to the working
  // directory. The first registration happens only if that root has a run directory.
  const char* env = std::getenv("RV_MACHINE");
  fs::path root = env && *env ? env : "machine";
  std::error_code ec;
  if (fs::is_directory(root / "run", ec)) RegisterSelf();
  OnMachineReload([] { RegisterSelf(); });
  std::atexit(RemoveOwnEntry);
  return true;
}();

}  // namespace

// Returns 0 for a pid of zero or less, for a pid with no readable stat, or for a zombie or dead
// process. Callers treat 0 as "not running", so a start time of 0 never matches a live process.
uint64_t ProcessStartTime(int pid) {
  if (pid <= 0) return 0;
  char state = '?';
  uint64_t start = 0;
  if (!ReadStat(fs::path("/proc") / std::to_string(pid) / "stat", &state, &start)) return 0;
  if (state == 'Z' || state == 'X' || state == 'x') return 0;
  return start;
}

// Unlike ProcessStartTime, a zombie still reports its start time, so a child that has exited but
// has not been reaped is still found.
uint64_t ChildStartTime(int pid) {
  char state = '?';
  uint64_t start = 0;
  if (pid <= 0 || !ReadStat(fs::path("/proc") / std::to_string(pid) / "stat", &state, &start)) return 0;
  return start;
}

std::string ProcessKey() {
  static const std::string key = std::to_string(getpid()) + "." + std::to_string(ProcessStartTime(getpid()));
  // A forked child must not pass for its parent.
  static const int forPid = getpid();
  if (forPid != getpid()) return std::to_string(getpid()) + "." + std::to_string(ProcessStartTime(getpid()));
  return key;
}

std::string ThreadKey(DWORD tid) { return ProcessKey() + "." + std::to_string(tid); }

// A key with start 0, such as "1234.0", is never alive, even if pid 1234 exists.
bool ProcessKeyAlive(const std::string& key) {
  int pid = 0;
  uint64_t start = 0;
  if (!SplitKey(key, &pid, &start, nullptr)) return false;
  return start != 0 && ProcessStartTime(pid) == start;
}

// The process must still have the start time given in the key, and the thread's task entry must be
// readable and not a zombie or dead. The thread's own start time is read but not compared.
bool ThreadKeyAlive(const std::string& key) {
  int pid = 0;
  uint64_t start = 0;
  DWORD tid = 0;
  if (!SplitKey(key, &pid, &start, &tid) || ProcessStartTime(pid) != start) return false;
  char state = '?';
  uint64_t threadStart = 0;
  if (!ReadStat(fs::path("/proc") / std::to_string(pid) / "task" / std::to_string(tid) / "stat", &state, &threadStart))
    return false;
  return state != 'Z' && state != 'X' && state != 'x';
}

// The record is three lines: start, ppid and exe. Errors creating the directory or writing the
// file are ignored.
void RegisterProcess(int pid, int parentPid, uint64_t start, const std::u16string& exePath) {
  std::error_code ec;
  fs::create_directories(ProcessesDir(), ec);
  std::ostringstream text;
  text << "start=" << start << "\nppid=" << parentPid << "\nexe=" << ToUtf8(exePath) << "\n";
  WriteAtomically(ProcessesDir() / std::to_string(pid), text.str());
}

// Returns the Windows path of the executable if it lies under the machine root and maps to one.
// Otherwise it returns only the host file name, or an empty string if /proc/self/exe cannot be
// resolved.
std::u16string OwnExePath() {
  std::error_code ec;
  auto exe = fs::canonical("/proc/self/exe", ec);
  if (ec) return u"";
  auto root = fs::weakly_canonical(Machine().root, ec);
  if (!ec) {
    auto rel = exe.lexically_relative(root);
    // A relative path starting with ".." lies outside the machine root.
    if (!rel.empty() && *rel.begin() != "..") {
      auto win = WinPathForHost(Machine().root / rel);
      if (!win.empty()) return win;
    }
  }
  return FromUtf8(exe.filename().string());
}

// Lists the live registered processes and deletes the records of processes that are gone. The
// result is sorted by start time, with the pid breaking ties.
std::vector<RunningProcess> RunningProcesses() {
  struct Found {
    uint64_t start;
    RunningProcess process;
  };
  std::vector<Found> found;
  std::error_code ec;
  for (auto& entry : fs::directory_iterator(ProcessesDir(), ec)) {
    std::string name = entry.path().filename().string();
    // Only all-digit names are records, so files such as "1234.exit" and "1234.tmp5678" are
    // skipped.
    if (name.empty() || !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; })) continue;
    auto values = ReadRecord(entry.path());
    int pid = std::atoi(name.c_str());
    uint64_t start = std::strtoull(values["start"].c_str(), nullptr, 10);
    if (start == 0 || ProcessStartTime(pid) != start) {
      std::error_code ignored;
      fs::remove(entry.path(), ignored);
      continue;
    }
    RunningProcess p;
    p.pid = static_cast<DWORD>(pid);
    p.parentPid = static_cast<DWORD>(std::strtoul(values["ppid"].c_str(), nullptr, 10));
    p.exePath = FromUtf8(values["exe"]);
    std::error_code taskEc;
    // The thread count is the number of entries under /proc/<pid>/task. If that directory cannot
    // be read, the count stays as it was.
    for (auto it = fs::directory_iterator(fs::path("/proc") / name / "task", taskEc); !taskEc && it != fs::directory_iterator();
         it.increment(taskEc))
      ++p.threads;
    found.push_back({start, std::move(p)});
  }
  std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
    return a.start != b.start ? a.start < b.start : a.process.pid < b.process.pid;
  });
  std::vector<RunningProcess> result;
  for (auto& f : found) result.push_back(std::move(f.process));
  return result;
}

// The start time is stored with the code, so a later process that gets the same pid does not pick
// up this exit code.
void RecordExitCode(int pid, uint64_t start, DWORD code) {
  std::error_code ec;
  fs::create_directories(ProcessesDir(), ec);
  WriteAtomically(ProcessesDir() / (std::to_string(pid) + ".exit"),
                  "start=" + std::to_string(start) + "\ncode=" + std::to_string(code) + "\n");
}

// Returns nothing if there is no file, no code line, or a start time that differs from the one
// asked for.
std::optional<DWORD> RecordedExitCode(int pid, uint64_t start) {
  auto values = ReadRecord(ProcessesDir() / (std::to_string(pid) + ".exit"));
  if (values.count("code") == 0 || std::strtoull(values["start"].c_str(), nullptr, 10) != start) return std::nullopt;
  return static_cast<DWORD>(std::strtoul(values["code"].c_str(), nullptr, 10));
}

}  // namespace winplat
