// The hives on disk. Every call takes a machine-wide file lock (shared to read, exclusive to
// write), re-reads the hive when another process changed it, and a change is written out
// (temporary file and rename) before the lock is released, so the next call of any process
// sees it.
#include "hive.h"

#include <winplat/machine/dump.h>
#include <winplat/files/host_files.h>
#include <winplat/machine/machine.h>
#include <winplat/text/text.h>

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <ostream>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace winplat::registry {
namespace {

struct Stamp {
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  long long mtimeNs = 0;
  bool operator==(const Stamp&) const = default;
};

struct HiveState {
  std::unique_ptr<Key> root;
  bool loaded = false;
  bool corrupt = false;
  int skippedLines = 0;
  // Bumped in the lock file by every writer: catches rewrites that a stat cannot tell apart.
  uint64_t generation = 0;
  Stamp stamp;
  int lockFd = -1;
};

std::mutex g_lock;
HiveState g_hives[2];

HiveState& State(Hive hive) { return g_hives[hive == Hive::LocalMachine ? 0 : 1]; }

std::filesystem::path HiveFile(Hive hive) {
  return Machine().RegistryDir() / (hive == Hive::LocalMachine ? "HKLM.reg" : "HKCU.reg");
}

std::filesystem::path LockFile(Hive hive) {
  return Machine().RunDir() / (hive == Hive::LocalMachine ? "registry-HKLM.lock" : "registry-HKCU.lock");
}

Stamp StampOf(const struct stat& st) {
  return {st.st_dev, st.st_ino, st.st_size, static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec};
}

Stamp CurrentStamp(Hive hive) {
  struct stat st {};
  if (stat(HiveFile(hive).c_str(), &st) != 0) return {};
  return StampOf(st);
}

uint64_t ReadGeneration(int fd) {
  uint64_t g = 0;
  if (pread(fd, &g, sizeof g, 0) != static_cast<ssize_t>(sizeof g)) return 0;
  return g;
}

class FileLock {
 public:
  FileLock(int fd, bool exclusive) : fd_(fd) {
    while (flock(fd_, exclusive ? LOCK_EX : LOCK_SH) != 0 && errno == EINTR) {
    }
  }
  ~FileLock() { flock(fd_, LOCK_UN); }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

 private:
  int fd_;
};

void EnsureClasses(Hive hive, Key& root) {
  if (hive != Hive::LocalMachine) return;
  Key* key = &root;
  for (auto& name : ClassesPath()) key = key->AddChild(name);
}

LONG Load(Hive hive, HiveState& s) {
  s.root = std::make_unique<Key>();
  s.loaded = false;
  s.corrupt = false;
  s.skippedLines = 0;
  s.stamp = {};
  int fd = open(HiveFile(hive).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno != ENOENT) return ERROR_REGISTRY_IO_FAILED;
  } else {
    struct stat st {};
    std::string text;
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (ok) {
      text.resize(static_cast<size_t>(st.st_size));
      size_t done = 0;
      while (done < text.size()) {
        ssize_t n = read(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
      }
      text.resize(done);
      s.stamp = StampOf(st);
    }
    close(fd);
    if (!ok) return ERROR_REGISTRY_IO_FAILED;
    auto outcome = ParseHive(text, HiveRootName(hive), s.root.get());
    if (!outcome.ok) {
      s.root = std::make_unique<Key>();
      s.corrupt = true;
    }
    s.skippedLines = outcome.skippedLines;
  }
  EnsureClasses(hive, *s.root);
  s.loaded = true;
  return ERROR_SUCCESS;
}

LONG Save(Hive hive, HiveState& s) {
  auto file = HiveFile(hive);
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  // Lines that could not be read would vanish with this rewrite: keep the old file aside.
  if (s.skippedLines > 0) {
    auto bad = file;
    bad += ".bad";
    if (ReplaceFileWithCopy(bad, file) != ERROR_SUCCESS) return ERROR_REGISTRY_IO_FAILED;
    s.skippedLines = 0;
  }
  std::string bytes = FormatHive(*s.root, HiveRootName(hive), false);
  DWORD written = ReplaceFileWithBytes(file, bytes);
  // On a full disk a hive that shrinks is still written where it lies (readers hold the
  // lock), so that what an installation added can be taken away again.
  std::error_code sizeError;
  auto size = std::filesystem::file_size(file, sizeError);
  if (written == ERROR_DISK_FULL && !sizeError && bytes.size() <= size) written = OverwriteFileInPlace(file, bytes);
  if (written != ERROR_SUCCESS) return ERROR_REGISTRY_IO_FAILED;
  s.stamp = CurrentStamp(hive);
  s.generation = ReadGeneration(s.lockFd) + 1;
  if (pwrite(s.lockFd, &s.generation, sizeof s.generation, 0) != static_cast<ssize_t>(sizeof s.generation))
    return ERROR_REGISTRY_IO_FAILED;
  return ERROR_SUCCESS;
}

void Dump(std::ostream& out) {
  for (Hive hive : {Hive::LocalMachine, Hive::CurrentUser}) {
    LONG r = WithHive(hive, false, [&](Key& root, bool*) -> LONG {
      out << FormatHive(root, HiveRootName(hive), true);
      return ERROR_SUCCESS;
    });
    if (r != ERROR_SUCCESS) {
      std::string what = "the registry hive " + ToUtf8(HiveRootName(hive)) +
                         (r == ERROR_REGISTRY_CORRUPT ? " is damaged" : " cannot be read") + " (error " +
                         std::to_string(r) + "): " + HiveFile(hive).string();
      out << "; " << what << "\n";
      ReportDumpProblem(what);
    }
  }
}

const bool g_registered = [] {
  OnMachineReload([] {
    std::lock_guard guard(g_lock);
    for (auto& s : g_hives) {
      if (s.lockFd >= 0) close(s.lockFd);
      s = HiveState();
    }
  });
  RegisterDumpSection(20, "registry", Dump);
  return true;
}();

}  // namespace

LONG WithHive(Hive hive, bool write, const std::function<LONG(Key& root, bool* changed)>& fn) {
  std::lock_guard guard(g_lock);
  HiveState& s = State(hive);
  if (s.lockFd < 0) {
    std::error_code ec;
    std::filesystem::create_directories(Machine().RunDir(), ec);
    s.lockFd = open(LockFile(hive).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (s.lockFd < 0) return ERROR_REGISTRY_IO_FAILED;
  }
  FileLock lock(s.lockFd, write);
  uint64_t generation = ReadGeneration(s.lockFd);
  if (!s.loaded || generation != s.generation || CurrentStamp(hive) != s.stamp) {
    LONG r = Load(hive, s);
    if (r != ERROR_SUCCESS) return r;
    s.generation = generation;
  }
  if (s.corrupt) return ERROR_REGISTRY_CORRUPT;
  bool changed = false;
  LONG result = fn(*s.root, &changed);
  if (write && changed) {
    EnsureClasses(hive, *s.root);
    LONG saved = Save(hive, s);
    if (saved != ERROR_SUCCESS) {
      s.loaded = false;  // the change never reached the disk: forget it
      return saved;
    }
  }
  return result;
}

}  // namespace winplat::registry
