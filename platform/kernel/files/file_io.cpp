// Reading, writing, the file pointer, size and times of an open file.
#include "file_common.h"
#include "file_handle.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

using namespace winplat;
using namespace winplat::files;

namespace {

// Sets the last error and returns FALSE, so each failure is a single return.
BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

// Whole transfers: the host may hand back less than asked in one call.
template <class Op>
bool Transfer(Op op, size_t count, size_t* done) {
  *done = 0;
  // The op gets the bytes done so far, so each call carries on where the last one stopped.
  while (*done < count) {
    ssize_t n = op(*done);
    // An interrupted call is simply retried.
    if (n < 0 && errno == EINTR) continue;
    // Any other error returns false, and done keeps the bytes moved before it.
    if (n < 0) return false;
    // Zero means end of file: the loop stops with success and fewer bytes. For example, asking for
    // 100 bytes with 40 left gives done = 40 and TRUE.
    if (n == 0) break;
    *done += static_cast<size_t>(n);
  }
  return true;
}

int64_t OverlappedOffset(const OVERLAPPED* ov) {
  // The two halves form one offset: OffsetHigh 1 and Offset 16 give 4294967312.
  return static_cast<int64_t>((static_cast<uint64_t>(ov->OffsetHigh) << 32) | ov->Offset);
}

}  // namespace

BOOL WINAPI ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead, LPDWORD lpNumberOfBytesRead,
                     LPOVERLAPPED lpOverlapped) {
  // Zeroed first, so every failure path reports no bytes read.
  if (lpNumberOfBytesRead) *lpNumberOfBytesRead = 0;
  auto file = LookupFile(hFile);
  if (!file) return FALSE;
  if (file->isFolder) return Fail(ERROR_INVALID_FUNCTION);
  if (!file->canRead) return Fail(ERROR_ACCESS_DENIED);
  // A null buffer is allowed only for a read of zero bytes.
  if (!lpBuffer && nNumberOfBytesToRead) return Fail(ERROR_NOACCESS);
  // Held across the transfer and the seek, so another thread using this handle cannot move the
  // pointer in between.
  std::lock_guard guard(file->lock);
  char* out = static_cast<char*>(lpBuffer);
  size_t done = 0;
  bool ok;
  if (lpOverlapped) {
    // A synchronous handle reads at the offset given and leaves the pointer behind the data.
    int64_t at = OverlappedOffset(lpOverlapped);
    ok = Transfer([&](size_t d) { return pread(file->fd, out + d, nNumberOfBytesToRead - d, at + d); },
                  nNumberOfBytesToRead, &done);
    // pread leaves the pointer alone, so it is set by hand to the end of what was read.
    if (ok) lseek(file->fd, at + static_cast<int64_t>(done), SEEK_SET);
  } else {
    ok = Transfer([&](size_t d) { return read(file->fd, out + d, nNumberOfBytesToRead - d); }, nNumberOfBytesToRead,
                  &done);
  }
  if (!ok) return Fail(ErrnoToWin(errno));
  // done never exceeds the requested DWORD count, so the cast keeps its value.
  if (lpNumberOfBytesRead) *lpNumberOfBytesRead = static_cast<DWORD>(done);
  return TRUE;
}

BOOL WINAPI WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite, LPDWORD lpNumberOfBytesWritten,
                      LPOVERLAPPED lpOverlapped) {
  if (lpNumberOfBytesWritten) *lpNumberOfBytesWritten = 0;
  auto file = LookupFile(hFile);
  if (!file) return FALSE;
  if (file->isFolder) return Fail(ERROR_INVALID_FUNCTION);
  if (!file->canWrite) return Fail(ERROR_ACCESS_DENIED);
  // A null buffer is allowed only for a write of zero bytes.
  if (!lpBuffer && nNumberOfBytesToWrite) return Fail(ERROR_NOACCESS);
  std::lock_guard guard(file->lock);
  const char* in = static_cast<const char*>(lpBuffer);
  // Only what goes behind the end takes room on the disk; a write that does not fit writes
  // nothing.
  if (DiskRoomCounted()) {
    struct stat st;
    // The write starts at the overlapped offset, or else at the current pointer.
    int64_t at = lpOverlapped ? OverlappedOffset(lpOverlapped) : lseek(file->fd, 0, SEEK_CUR);
    int64_t end = at + static_cast<int64_t>(nNumberOfBytesToWrite);
    // Only the growth is charged. Writing 100 bytes at 950 into a 1000-byte file takes 50. Pipes,
    // devices and a failed fstat take nothing.
    if (fstat(file->fd, &st) == 0 && S_ISREG(st.st_mode) && end > st.st_size &&
        !TakeDiskRoom(static_cast<uint64_t>(end - st.st_size)))
      return Fail(ERROR_DISK_FULL);
  }
  size_t done = 0;
  bool ok;
  // Writing behind the end leaves a gap that reads as zeros, as Windows fills it.
  if (lpOverlapped) {
    int64_t at = OverlappedOffset(lpOverlapped);
    ok = Transfer([&](size_t d) { return pwrite(file->fd, in + d, nNumberOfBytesToWrite - d, at + d); },
                  nNumberOfBytesToWrite, &done);
    // pwrite leaves the pointer alone, so it is moved behind the written data here.
    if (ok) lseek(file->fd, at + static_cast<int64_t>(done), SEEK_SET);
  } else {
    ok = Transfer([&](size_t d) { return write(file->fd, in + d, nNumberOfBytesToWrite - d); }, nNumberOfBytesToWrite,
                  &done);
  }
  // Set before the failure check, so a write that fails partway still reports the bytes that got
  // through.
  if (lpNumberOfBytesWritten) *lpNumberOfBytesWritten = static_cast<DWORD>(done);
  if (!ok) return Fail(errno == ENOSPC ? ERROR_DISK_FULL : ErrnoToWin(errno));
  return TRUE;
}

namespace {

bool Seek(FileObject& file, int64_t distance, DWORD method, int64_t* result) {
  // Only FILE_BEGIN, FILE_CURRENT and FILE_END are accepted.
  if (method > FILE_END) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  std::lock_guard guard(file.lock);
  // FILE_BEGIN measures from 0.
  int64_t base = 0;
  if (method == FILE_CURRENT) base = lseek(file.fd, 0, SEEK_CUR);
  if (method == FILE_END) {
    struct stat st;
    fstat(file.fd, &st);
    base = st.st_size;
  }
  // For FILE_END on a 1000-byte file, a distance of -200 gives 800. A distance of -1200 gives
  // -200, which fails with ERROR_NEGATIVE_SEEK and leaves the pointer where it was.
  int64_t target = base + distance;
  if (target < 0) {
    SetLastError(ERROR_NEGATIVE_SEEK);
    return false;
  }
  // A target past the end is allowed and does not grow the file by itself.
  if (lseek(file.fd, target, SEEK_SET) < 0) {
    SetLastError(ErrnoToWin(errno));
    return false;
  }
  *result = target;
  return true;
}

}  // namespace

DWORD WINAPI SetFilePointer(HANDLE hFile, LONG lDistanceToMove, PLONG lpDistanceToMoveHigh, DWORD dwMoveMethod) {
  auto file = LookupFile(hFile);
  if (!file) return INVALID_SET_FILE_POINTER;
  // The low half is taken unsigned so its sign bit does not spread into the high half. High -1
  // with low 0xFFFFFF38 gives -200. Without a high part, the low value alone is sign-extended.
  int64_t distance = lpDistanceToMoveHigh ? static_cast<int64_t>((static_cast<uint64_t>(*lpDistanceToMoveHigh) << 32) |
                                                                 static_cast<uint32_t>(lDistanceToMove))
                                          : static_cast<int64_t>(lDistanceToMove);
  int64_t position = 0;
  if (!Seek(*file, distance, dwMoveMethod, &position)) return INVALID_SET_FILE_POINTER;
  if (lpDistanceToMoveHigh) *lpDistanceToMoveHigh = static_cast<LONG>(position >> 32);
  DWORD low = static_cast<DWORD>(position);
  // The caller tells this low part from a failure by the last error.
  if (low == INVALID_SET_FILE_POINTER) SetLastError(NO_ERROR);
  return low;
}

BOOL WINAPI SetFilePointerEx(HANDLE hFile, LARGE_INTEGER liDistanceToMove, PLARGE_INTEGER lpNewFilePointer,
                             DWORD dwMoveMethod) {
  auto file = LookupFile(hFile);
  if (!file) return FALSE;
  int64_t position = 0;
  // The 64-bit distance is used whole, with no splitting into halves.
  if (!Seek(*file, liDistanceToMove.QuadPart, dwMoveMethod, &position)) return FALSE;
  if (lpNewFilePointer) lpNewFilePointer->QuadPart = position;
  return TRUE;
}

BOOL WINAPI SetEndOfFile(HANDLE hFile) {
  auto file = LookupFile(hFile);
  if (!file) return FALSE;
  if (!file->canWrite || file->isFolder) return Fail(ERROR_ACCESS_DENIED);
  std::lock_guard guard(file->lock);
  off_t at = lseek(file->fd, 0, SEEK_CUR);
  // The file ends at the current pointer. With the pointer at 500 in a 1000-byte file, 500 bytes
  // remain; a pointer past the end grows the file with zeros.
  if (ftruncate(file->fd, at) != 0) return Fail(ErrnoToWin(errno));
  return TRUE;
}

BOOL WINAPI GetFileSizeEx(HANDLE hFile, PLARGE_INTEGER lpFileSize) {
  auto file = LookupFile(hFile);
  if (!file) return FALSE;
  if (!lpFileSize) return Fail(ERROR_INVALID_PARAMETER);
  struct stat st;
  if (fstat(file->fd, &st) != 0) return Fail(ErrnoToWin(errno));
  // Folders report size 0 whatever the host says.
  lpFileSize->QuadPart = file->isFolder ? 0 : st.st_size;
  return TRUE;
}

DWORD WINAPI GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh) {
  LARGE_INTEGER size;
  // A failure leaves the last error that GetFileSizeEx set.
  if (!GetFileSizeEx(hFile, &size)) return INVALID_FILE_SIZE;
  if (lpFileSizeHigh) *lpFileSizeHigh = static_cast<DWORD>(static_cast<uint64_t>(size.QuadPart) >> 32);
  DWORD low = static_cast<DWORD>(size.QuadPart);
  // A low part that equals INVALID_FILE_SIZE is told apart from failure by NO_ERROR, as in
  // SetFilePointer.
  if (low == INVALID_FILE_SIZE) SetLastError(NO_ERROR);
  return low;
}

BOOL WINAPI GetFileTime(HANDLE hFile, LPFILETIME lpCreationTime, LPFILETIME lpLastAccessTime,
                        LPFILETIME lpLastWriteTime) {
  auto file = LookupFile(hFile);
  if (!file) return FALSE;
  struct statx sx;
  // An empty path with AT_EMPTY_PATH stats the descriptor itself. The birth time is asked for but
  // may be left unfilled, which stx_mask shows.
  if (statx(file->fd, "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) return Fail(ErrnoToWin(errno));
  // A host without birth times reports the last write as the creation.
  auto born = (sx.stx_mask & STATX_BTIME) ? sx.stx_btime : sx.stx_mtime;
  if (lpCreationTime) *lpCreationTime = ToFileTime(born.tv_sec, born.tv_nsec);
  if (lpLastAccessTime) *lpLastAccessTime = ToFileTime(sx.stx_atime.tv_sec, sx.stx_atime.tv_nsec);
  if (lpLastWriteTime) *lpLastWriteTime = ToFileTime(sx.stx_mtime.tv_sec, sx.stx_mtime.tv_nsec);
  return TRUE;
}

BOOL WINAPI SetFileTime(HANDLE hFile, const FILETIME* lpCreationTime, const FILETIME* lpLastAccessTime,
                        const FILETIME* lpLastWriteTime) {
  auto file = LookupFile(hFile);
  if (!file) return FALSE;
  if (!file->canWrite) return Fail(ERROR_ACCESS_DENIED);
  (void)lpCreationTime;  // the host keeps no settable creation time
  // futimens takes the access time first and the modification time second.
  struct timespec times[2];
  auto fill = [](const FILETIME* ft, struct timespec* ts) {
    // Null, zero and all-ones leave the time as it is.
    if (!ft || (ft->dwLowDateTime == 0 && ft->dwHighDateTime == 0) ||
        (ft->dwLowDateTime == 0xFFFFFFFFu && ft->dwHighDateTime == 0xFFFFFFFFu)) {
      ts->tv_sec = 0;
      // UTIME_OMIT tells futimens to leave that time unchanged.
      ts->tv_nsec = UTIME_OMIT;
      return;
    }
    int64_t s, ns;
    // Splits the FILETIME into Unix seconds and nanoseconds.
    FromFileTime(*ft, &s, &ns);
    ts->tv_sec = s;
    ts->tv_nsec = ns;
  };
  fill(lpLastAccessTime, &times[0]);
  fill(lpLastWriteTime, &times[1]);
  if (futimens(file->fd, times) != 0) return Fail(ErrnoToWin(errno));
  return TRUE;
}

BOOL WINAPI FlushFileBuffers(HANDLE hFile) {
  auto file = LookupFile(hFile);
  if (!file) return FALSE;
  if (!file->canWrite) return Fail(ERROR_ACCESS_DENIED);
  // fdatasync writes the data out, together with the metadata needed to read it back.
  if (fdatasync(file->fd) != 0) return Fail(ErrnoToWin(errno));
  return TRUE;
}
