/*
 * Writes host files under an optional byte budget that makes writes fail as if the disk were full,
 * and maps errno values to Windows errors. Every write goes through WriteAll, which takes from the
 * budget and reports ENOSPC for the part it may not write. Built on it are whole-file replacement
 * (write a temporary beside the file, then rename over it), an exchange with a kept spare file, an
 * in-place overwrite limited to the blocks the file already has, appends that roll back to the old
 * size, and a move that never replaces an existing target.
 */
#include <winplat/files/host_files.h>

#include <win/error.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace winplat {
namespace {

// Bytes this process may still write before the disk counts as full; negative: no limit.
std::atomic<long long> g_budget{[] {
  // RV_DISK_BUDGET sets the starting budget in bytes; when it is unset or empty there is no limit
  // (-1).
  const char* v = std::getenv("RV_DISK_BUDGET");
  return v && *v ? std::atoll(v) : -1LL;
}()};

// Takes up to n bytes from the budget; the count that may be written.
size_t Allow(size_t n) {
  // Retries without a lock while other threads change the budget. Example: with 100 left and n
  // 250, it takes 100, leaves 0 and returns 100. With no limit the whole n is allowed and nothing
  // is counted.
  long long left = g_budget.load();
  while (left >= 0) {
    long long take = std::min<long long>(left, static_cast<long long>(n));
    if (g_budget.compare_exchange_weak(left, left - take)) return static_cast<size_t>(take);
  }
  return n;
}

}  // namespace

// Any negative value means no limit.
void SetDiskBudget(long long bytes) { g_budget = bytes < 0 ? -1 : bytes; }

long long DiskBudgetLeft() { return g_budget.load(); }

// All or nothing, unlike Allow: with 100 left, a request for 250 fails and takes nothing.
bool TakeDiskRoom(uint64_t n) {
  long long left = g_budget.load();
  while (left >= 0) {
    if (static_cast<uint64_t>(left) < n) return false;
    if (g_budget.compare_exchange_weak(left, left - static_cast<long long>(n))) return true;
  }
  return true;
}

// Room goes back only while a budget is counted; with no limit this does nothing.
void GiveBackDiskRoom(uint64_t n) {
  long long left = g_budget.load();
  while (left >= 0 && !g_budget.compare_exchange_weak(left, left + static_cast<long long>(n))) {
  }
}

bool DiskRoomCounted() { return g_budget.load() >= 0; }

namespace {

// Writes the allowed part in full, retrying on interrupts and short writes. If the budget cut the
// request, the written prefix stays and ENOSPC is reported, and a write that returns 0 also counts
// as ENOSPC.
bool WriteAll(int fd, const char* p, size_t n, int* err) {
  size_t allowed = Allow(n);
  while (allowed > 0) {
    ssize_t w = write(fd, p, allowed);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      *err = w < 0 ? errno : ENOSPC;
      return false;
    }
    p += w;
    allowed -= static_cast<size_t>(w);
    n -= static_cast<size_t>(w);
  }
  if (n > 0) {
    *err = ENOSPC;
    return false;
  }
  return true;
}

// A temporary name beside `file` that no other process uses.
std::filesystem::path TempBeside(const std::filesystem::path& file) {
  // The pid in the name keeps two processes that replace the same file from sharing a temporary.
  std::string suffix = ".";
  suffix += std::to_string(getpid());
  suffix += ".tmp";
  auto temp = file;
  temp += suffix;
  return temp;
}

// Writes a new temporary file beside `file` with what `fill` writes to its descriptor, then
// renames it over `file`.
template <class Fill>
DWORD ReplaceWith(const std::filesystem::path& file, Fill fill) {
  auto temp = TempBeside(file);
  // O_TRUNC clears any leftover file of that name.
  int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return ErrnoToWin(errno);
  int err = 0;
  bool ok = fill(fd, &err);
  // A failing close counts as a failure, but only the first error is kept.
  if (close(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  // The temporary lies in the same folder, so rename replaces file in one step: readers see either
  // the old file or the new one in full.
  if (ok && rename(temp.c_str(), file.c_str()) != 0) {
    ok = false;
    err = errno;
  }
  // On any failure the temporary is removed and file is left as it was.
  if (!ok) {
    unlink(temp.c_str());
    return ErrnoToWin(err);
  }
  return ERROR_SUCCESS;
}

}  // namespace

// errno values with no closer Windows match become ERROR_GEN_FAILURE.
DWORD ErrnoToWin(int err) {
  switch (err) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EEXIST: return ERROR_ALREADY_EXISTS;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS: return ERROR_ACCESS_DENIED;
    case ENOSPC: return ERROR_DISK_FULL;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case EBUSY: return ERROR_BUSY;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case EXDEV: return ERROR_NOT_SAME_DEVICE;
    default: return ERROR_GEN_FAILURE;
  }
}

DWORD ReplaceFileWithBytes(const std::filesystem::path& file, std::string_view bytes) {
  return ReplaceWith(file, [&](int fd, int* err) { return WriteAll(fd, bytes.data(), bytes.size(), err); });
}

DWORD ReplaceFileWithCopy(const std::filesystem::path& file, const std::filesystem::path& source) {
  int in = open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return ErrnoToWin(errno);
  struct stat st {};
  fstat(in, &st);
  DWORD result = ReplaceWith(file, [&](int fd, int* err) {
    fchmod(fd, st.st_mode & 0777);  // a program stays runnable
    // Copies in 64 KiB pieces until read returns 0, and each piece is charged to the budget.
    char buffer[1 << 16];
    while (true) {
      ssize_t n = read(in, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        *err = errno;
        return false;
      }
      if (n == 0) return true;
      if (!WriteAll(fd, buffer, static_cast<size_t>(n), err)) return false;
    }
  });
  close(in);
  return result;
}

// Rewrites file through a descriptor on the same inode, for when no replacement can be written
// beside it.
DWORD OverwriteFileInPlace(const std::filesystem::path& file, std::string_view bytes) {
  int fd = open(file.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return ErrnoToWin(errno);
  struct stat st {};
  int err = 0;
  bool ok = fstat(fd, &st) == 0 || ((err = errno), false);
  // Within the blocks the file already has, a write cannot run out of space.
  if (ok && bytes.size() > static_cast<size_t>(st.st_blocks) * 512) {
    // Example: a 4096-byte file with st_blocks 8 may take 4096 bytes, while 5000 bytes return
    // ERROR_DISK_FULL before anything is written.
    close(fd);
    return ERROR_DISK_FULL;
  }
  size_t done = 0;
  while (ok && done < bytes.size()) {
    // pwrite at explicit offsets from 0, so the descriptor's position does not matter.
    ssize_t n = pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ok = ((err = n < 0 ? errno : EIO), false);
    else done += static_cast<size_t>(n);
  }
  // Cuts off the old tail when the new bytes are shorter.
  if (ok && ftruncate(fd, static_cast<off_t>(bytes.size())) != 0) ok = ((err = errno), false);
  if (close(fd) != 0 && ok) ok = ((err = errno), false);
  return ok ? ERROR_SUCCESS : ErrnoToWin(err);
}

// Writes bytes into spare and exchanges it with file, so the old table becomes the next spare.
// spare is opened without O_TRUNC and cut to length after the write.
DWORD SwapFileWithBytes(const std::filesystem::path& file, const std::filesystem::path& spare,
                        std::string_view bytes) {
  int fd = open(spare.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return ErrnoToWin(errno);
  int err = 0;
  bool ok = WriteAll(fd, bytes.data(), bytes.size(), &err);
  if (ok && ftruncate(fd, static_cast<off_t>(bytes.size())) != 0) ok = ((err = errno), false);
  if (close(fd) != 0 && ok) ok = ((err = errno), false);
  // No table yet (ENOENT), or a file system without the exchange: a plain rename.
  if (ok && renameat2(AT_FDCWD, spare.c_str(), AT_FDCWD, file.c_str(), RENAME_EXCHANGE) != 0 &&
      rename(spare.c_str(), file.c_str()) != 0)
    ok = ((err = errno), false);
  // On failure spare is removed and file keeps its old content.
  if (!ok) {
    unlink(spare.c_str());
    return ErrnoToWin(err);
  }
  return ERROR_SUCCESS;
}

// The old size is read first so that a failed close can cut the file back to it.
DWORD AppendToFile(const std::filesystem::path& file, const void* data, size_t size) {
  AppendFile out;
  if (DWORD error = out.Open(file)) return error;
  long long before = out.Size();
  if (DWORD error = out.Append(data, size)) return error;
  DWORD error = out.Close();
  // A close that fails may have lost what was written: none of it stays.
  if (error != ERROR_SUCCESS && truncate(file.c_str(), static_cast<off_t>(before)) != 0) error = ErrnoToWin(errno);
  return error;
}

AppendFile::~AppendFile() {
  if (fd_ >= 0) close(fd_);
}

// Closes any earlier file first. The file must already exist because O_CREAT is not given, and
// size_ records its length for rollback.
DWORD AppendFile::Open(const std::filesystem::path& file) {
  Close();
  fd_ = open(file.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (fd_ < 0) return ErrnoToWin(errno);
  struct stat st {};
  if (fstat(fd_, &st) != 0) {
    int err = errno;
    Close();
    return ErrnoToWin(err);
  }
  size_ = st.st_size;
  return ERROR_SUCCESS;
}

DWORD AppendFile::Append(const void* data, size_t size) {
  if (fd_ < 0) return ERROR_INVALID_HANDLE;
  int err = 0;
  if (!WriteAll(fd_, static_cast<const char*>(data), size, &err)) {
    // What did get written would leave a gap the caller does not know of.
    if (ftruncate(fd_, static_cast<off_t>(size_)) != 0) err = errno;
    return ErrnoToWin(err);
  }
  // size_ is the length after each successful append, the point Append rolls back to on failure.
  size_ += static_cast<long long>(size);
  return ERROR_SUCCESS;
}

// fd_ is cleared before close, so a second Close or the destructor does not close the same
// descriptor again.
DWORD AppendFile::Close() {
  if (fd_ < 0) return ERROR_SUCCESS;
  int fd = fd_;
  fd_ = -1;
  if (close(fd) != 0) return ErrnoToWin(errno);
  return ERROR_SUCCESS;
}

// A move within one file system is one renameat2, which fails with EEXIST when to exists.
DWORD MoveFileNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return ERROR_SUCCESS;
  int err = errno;
  if (err != EXDEV && err != EINVAL && err != ENOSYS) return ErrnoToWin(err);
  // Another file system (or one without the no-replace rename): a whole copy beside the
  // target, linked in only where nothing is yet.
  auto temp = TempBeside(to);
  DWORD copied = ReplaceFileWithCopy(temp, from);
  if (copied != ERROR_SUCCESS) return copied;
  // link fails with EEXIST when to exists, which keeps the no-replace rule. On success to and temp
  // name the same file, so removing temp leaves the copy at to before from is removed.
  if (link(temp.c_str(), to.c_str()) != 0) {
    err = errno;
    unlink(temp.c_str());
    return ErrnoToWin(err);
  }
  unlink(temp.c_str());
  unlink(from.c_str());
  return ERROR_SUCCESS;
}

}  // namespace winplat
