// The parsed copies of INI files a process keeps: one per file, used while the file's stamp
// (device, inode, size, change and modification times) is what it was when the copy was
// read or written, so that a program's many profile calls on one file cost one parse while
// every other process's change is still seen. Writers rename a new file over the old one,
// which always gives a new stamp; a file changed in place within the clock's resolution of
// its stamp is compared byte for byte until its stamp is old enough to tell.
#include "ini_file.h"

#include <winplat/files/host_files.h>
#include <winplat/machine/machine.h>

#include <win/error.h>

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace winplat::profile {
namespace {

// A stamp younger than this when it was seen may stay the same when the file changes again
// within the clock tick of the file system's coarse timestamps.
constexpr long long kRacyNanoseconds = 20'000'000;
// More files than this and the copies are dropped; a process reads only a few.
constexpr size_t kMaxCopies = 32;

class ProfileLock {
 public:
  ProfileLock() {
    std::error_code ec;
    std::filesystem::create_directories(Machine().RunDir(), ec);
    fd_ = open((Machine().RunDir() / "profile.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd_ >= 0)
      while (flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
      }
  }
  ~ProfileLock() {
    if (fd_ >= 0) close(fd_);  // releases the lock
  }
  bool ok() const { return fd_ >= 0; }
  ProfileLock(const ProfileLock&) = delete;
  ProfileLock& operator=(const ProfileLock&) = delete;

 private:
  int fd_ = -1;
};

bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

long long Nanoseconds(const timespec& t) { return static_cast<long long>(t.tv_sec) * 1'000'000'000 + t.tv_nsec; }

struct Stamp {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  long long changed = 0, modified = 0;
  bool operator==(const Stamp&) const = default;
};

Stamp StampOf(const struct stat& st) {
  return {st.st_dev, st.st_ino, st.st_size, Nanoseconds(st.st_ctim), Nanoseconds(st.st_mtim)};
}

bool IsRacy(const Stamp& stamp) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  long long newest = stamp.changed > stamp.modified ? stamp.changed : stamp.modified;
  return Nanoseconds(now) - newest < kRacyNanoseconds;
}

// A kept file is always the file on disk as its stamp found it: an edit is kept only once
// written, and the file's text is then what was written.
struct Copy {
  Stamp stamp;
  std::shared_ptr<IniFile> file;
  bool racy = false;
};

std::mutex& CopiesLock() {
  static std::mutex m;
  return m;
}

std::unordered_map<std::string, Copy>& Copies() {
  static std::unordered_map<std::string, Copy> copies;
  return copies;
}

void Keep(const std::string& host, const Stamp& stamp, std::shared_ptr<IniFile> file) {
  auto& copies = Copies();
  if (copies.size() >= kMaxCopies && !copies.count(host)) copies.clear();
  Copy& copy = copies[host];
  copy.stamp = stamp;
  copy.file = std::move(file);
  copy.racy = IsRacy(stamp);
}

// The file as it is on disk now, from the copy when that still holds; with CopiesLock held.
// nullptr with *error set when it cannot be read.
std::shared_ptr<IniFile> Current(const IniPath& path, DWORD* error) {
  auto& copies = Copies();
  struct stat st {};
  bool regular = stat(path.host.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  auto found = copies.find(path.host);
  if (!regular) {
    if (found != copies.end()) copies.erase(found);
  } else if (found != copies.end() && found->second.stamp == StampOf(st) && !found->second.racy) {
    return found->second.file;
  }
  std::string text;
  bool exists = false;
  if (!ReadIniText(path, &text, &exists, error)) {
    copies.erase(path.host);
    return nullptr;
  }
  if (!exists) {
    copies.erase(path.host);
    return std::make_shared<IniFile>();
  }
  found = copies.find(path.host);
  if (regular && found != copies.end() && found->second.racy && found->second.stamp == StampOf(st) &&
      found->second.file->Whole() == text) {
    // The same bytes: the copy holds, and once the stamp is old enough no comparison is needed.
    found->second.racy = IsRacy(found->second.stamp);
    return found->second.file;
  }
  auto file = std::make_shared<IniFile>();
  file->Assign(std::move(text));
  file->exists = true;
  // Read after the stamp was taken: a change in between only gives a stamp that differs later.
  if (regular) Keep(path.host, StampOf(st), file);
  return file;
}

}  // namespace

std::shared_ptr<const IniFile> LoadIniFile(const IniPath& path, DWORD* error) {
  std::lock_guard<std::mutex> guard(CopiesLock());
  auto file = Current(path, error);
  if (file && !file->exists) *error = ERROR_FILE_NOT_FOUND;
  return file;
}

bool EditIniFile(const WCHAR* name, const std::function<bool(IniFile& file)>& edit, DWORD* error) {
  auto path = ResolveIniPath(name, error);
  if (!path) return false;
  ProfileLock lock;
  if (!lock.ok()) {
    *error = ERROR_ACCESS_DENIED;
    return false;
  }
  std::lock_guard<std::mutex> guard(CopiesLock());
  auto kept = Current(*path, error);
  if (!kept) return false;
  // The kept copy is edited in place unless a reader still holds it; it leaves the copies
  // until the edit is on disk, so a failed write drops it.
  std::optional<Copy> saved;
  auto found = Copies().find(path->host);
  if (found != Copies().end() && found->second.file == kept) {
    saved = std::move(found->second);
    Copies().erase(found);
  }
  std::shared_ptr<IniFile> file = kept.use_count() > (saved ? 2 : 1) ? std::make_shared<IniFile>(*kept) : kept;
  kept.reset();
  if (!edit(*file)) {
    if (saved) Copies()[path->host] = std::move(*saved);
    return true;
  }
  if (!file->exists && !path->parentExists) {
    *error = ERROR_PATH_NOT_FOUND;
    return false;
  }
  std::string text = file->Text();
  // The new file takes room beside the old one, whose room comes back once it is replaced.
  struct stat old {};
  uint64_t replaced = DiskRoomCounted() && stat(path->host.c_str(), &old) == 0 ? static_cast<uint64_t>(old.st_size) : 0;
  if (!TakeDiskRoom(text.size())) {
    *error = ERROR_DISK_FULL;
    return false;
  }
  // A whole new file, renamed over the old one: a reader sees the old or the new, never half.
  std::string temp = path->host + ".rvtmp";
  int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    GiveBackDiskRoom(text.size());
    *error = ERROR_ACCESS_DENIED;
    return false;
  }
  if (!WriteAll(fd, text) || rename(temp.c_str(), path->host.c_str()) != 0) {
    close(fd);
    unlink(temp.c_str());
    GiveBackDiskRoom(text.size());
    *error = ERROR_WRITE_FAULT;
    return false;
  }
  GiveBackDiskRoom(replaced);
  // The stamp of the file just written, through its own descriptor: a file put in its place
  // since has another.
  struct stat st {};
  bool stamped = fstat(fd, &st) == 0;
  if (close(fd) != 0) {
    *error = ERROR_WRITE_FAULT;
    return false;
  }
  file->exists = true;
  if (!stamped) return true;
  file->Rebase(std::move(text));
  Keep(path->host, StampOf(st), std::move(file));
  return true;
}

}  // namespace winplat::profile
