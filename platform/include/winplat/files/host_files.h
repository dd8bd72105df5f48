// Checked writes of host files for the platform's own state (registry hives, spool files,
// port files, installed driver files). Every step that can fail is checked, close
// included, and a failure leaves nothing half-written behind.
#pragma once

#include <win/base.h>

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace winplat {

// Host error to Windows error.
DWORD ErrnoToWin(int err);

// Writes the bytes to a new file beside `file` and renames it over `file`: readers see the
// old file or the new one whole, and a process that has the old one mapped keeps it.
// ERROR_SUCCESS or the error; on failure `file` is as it was and no temporary file stays.
DWORD ReplaceFileWithBytes(const std::filesystem::path& file, std::string_view bytes);
// The same with a copy of `source`.
DWORD ReplaceFileWithCopy(const std::filesystem::path& file, const std::filesystem::path& source);
// Rewrites a small file where it lies, without taking new space (for a record that must be
// updated on a full disk); ERROR_DISK_FULL, untouched, when the new bytes need more room
// than the file has. Not atomic: for files read under a lock.
DWORD OverwriteFileInPlace(const std::filesystem::path& file, std::string_view bytes);
// For a small table read and written only under a lock: the bytes go into `spare`, a file
// beside `file` that only the lock's holder touches, which then trades places with `file` in
// one step, so the old version becomes the next spare. A new file renamed over an old one makes
// the file system write the new one out at once and give the old one's blocks back (0.15 ms
// and more each time on a VM with online discard); a table rewritten on every library load
// felt that. Readers see the old table or the new one whole. Where the host cannot exchange
// two names, the spare is renamed over `file`. On failure `file` is as it was and the spare
// is gone.
DWORD SwapFileWithBytes(const std::filesystem::path& file, const std::filesystem::path& spare,
                        std::string_view bytes);
// Appends to an existing file; on failure the file is cut back to its old length.
DWORD AppendToFile(const std::filesystem::path& file, const void* data, size_t size);

// An existing file kept open for many appends (a document being spooled). Each append is
// checked and a failed one is cut back, so the file holds exactly the appends that succeeded;
// Close reports what the last writes' close found.
class AppendFile {
 public:
  AppendFile() = default;
  AppendFile(const AppendFile&) = delete;
  AppendFile& operator=(const AppendFile&) = delete;
  ~AppendFile();
  DWORD Open(const std::filesystem::path& file);
  DWORD Append(const void* data, size_t size);
  DWORD Close();
  bool IsOpen() const { return fd_ >= 0; }
  long long Size() const { return size_; }

 private:
  int fd_ = -1;
  long long size_ = 0;  // what the appends that succeeded left the file at
};
// Moves a file to `to`, which must not exist yet (ERROR_ALREADY_EXISTS), across file systems
// too; on failure both files are as they were.
DWORD MoveFileNoReplace(const std::filesystem::path& from, const std::filesystem::path& to);

// Test hook: a process started with RV_DISK_BUDGET=N in its environment finds the disk full
// once its writes (the checked writes above, WriteFile, CopyFile) have taken N bytes more
// than the files it deleted or copied over gave back. Without it nothing is counted.
void SetDiskBudget(long long bytes);  // the same for this process from now on; negative: no limit
long long DiskBudgetLeft();           // negative: no limit
// For the file calls: whether the disk has room for n more bytes, which are then taken.
bool TakeDiskRoom(uint64_t n);
// Room a deleted or overwritten file gave back.
void GiveBackDiskRoom(uint64_t n);
// Whether writes are counted at all (a budget is set).
bool DiskRoomCounted();

}  // namespace winplat
