// CreateFile and the life of a file handle: dispositions, attributes on create, share modes
// between every handle of the machine, delete on close.
#include "file_common.h"
#include "file_handle.h"

#include <winplat/files/file_in_use.h>
#include <winplat/files/host_open.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace winplat::files {

FileObject::~FileObject() {
  if (fd >= 0) close(fd);
}

void FileObject::Closed(uint32_t id) {
  {
    Tables tables(root);
    auto& open = tables.Open();
    auto self = Self();
    auto it = std::find_if(open.begin(), open.end(), [&](const OpenRow& r) { return r.owner == self && r.handle == id; });
    if (it != open.end()) {
      OpenRow row = *it;
      open.erase(it);
      tables.Touch(&open);
      if (row.deleteOnClose && !IsDoomed(tables, row.id)) {
        tables.Doomed().push_back({row.id, row.path});
        tables.Touch(&tables.Doomed());
      }
    }
    ReapDoomed(tables);
  }
  std::lock_guard guard(lock);
  if (fd >= 0) close(fd);
  fd = -1;
}

std::shared_ptr<FileObject> LookupFile(const void* handle) { return LookupHandle<FileObject>(handle, HandleKind::File); }

namespace {

uint32_t AccessBitsOf(DWORD access, DWORD flags) {
  uint32_t bits = 0;
  if (access & (GENERIC_READ | GENERIC_ALL | GENERIC_EXECUTE | FILE_READ_DATA | FILE_EXECUTE)) bits |= kRead;
  if (access & (GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA | FILE_APPEND_DATA)) bits |= kWrite;
  if ((access & (DELETE | GENERIC_ALL)) || (flags & FILE_FLAG_DELETE_ON_CLOSE)) bits |= kDelete;
  return bits;
}

HANDLE Fail(DWORD error) {
  SetLastError(error);
  return INVALID_HANDLE_VALUE;
}

}  // namespace
}  // namespace winplat::files

using namespace winplat;
using namespace winplat::files;

HANDLE WINAPI CreateFileW(LPCWSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                          LPSECURITY_ATTRIBUTES lpSecurityAttributes, DWORD dwCreationDisposition,
                          DWORD dwFlagsAndAttributes, HANDLE hTemplateFile) {
  (void)lpSecurityAttributes;
  (void)hTemplateFile;
  if (!lpFileName) return Fail(ERROR_PATH_NOT_FOUND);
  if (dwCreationDisposition < CREATE_NEW || dwCreationDisposition > TRUNCATE_EXISTING ||
      (dwShareMode & ~(FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE)))
    return Fail(ERROR_INVALID_PARAMETER);
  uint32_t bits = AccessBitsOf(dwDesiredAccess, dwFlagsAndAttributes);
  if (dwCreationDisposition == TRUNCATE_EXISTING && !(bits & kWrite)) return Fail(ERROR_INVALID_PARAMETER);

  Tables tables;
  ReapDoomed(tables);
  auto resolved = ResolveWinPath(WideView(lpFileName));
  if (!resolved) return INVALID_HANDLE_VALUE;
  if (!resolved->parentExists) return Fail(ERROR_PATH_NOT_FOUND);
  const auto& host = resolved->host;

  struct stat st;
  bool exists = resolved->exists && stat(host.c_str(), &st) == 0;
  bool creates = exists ? dwCreationDisposition == CREATE_ALWAYS || dwCreationDisposition == TRUNCATE_EXISTING
                        : dwCreationDisposition != OPEN_EXISTING && dwCreationDisposition != TRUNCATE_EXISTING;
  if (((exists && (bits & (kWrite | kDelete))) || creates) && SystemFolderDenied(resolved->winPath))
    return Fail(ERROR_ACCESS_DENIED);
  bool truncate = false;
  DWORD success = 0;
  int flags = O_CLOEXEC | ((bits & kWrite) ? O_RDWR : O_RDONLY);
  bool folder = false;
  if (exists) {
    if (dwCreationDisposition == CREATE_NEW) return Fail(ERROR_FILE_EXISTS);
    folder = S_ISDIR(st.st_mode);
    if (folder) {
      // Folders open only for their times and attributes, and only when asked that way.
      if (!(dwFlagsAndAttributes & FILE_FLAG_BACKUP_SEMANTICS) ||
          (dwCreationDisposition != OPEN_EXISTING && dwCreationDisposition != OPEN_ALWAYS))
        return Fail(ERROR_ACCESS_DENIED);
      flags = O_CLOEXEC | O_RDONLY | O_DIRECTORY;
    }
    truncate = dwCreationDisposition == CREATE_ALWAYS || dwCreationDisposition == TRUNCATE_EXISTING;
    DWORD attributes = AttributesOf(tables, host, st);
    if ((attributes & FILE_ATTRIBUTE_READONLY) && ((bits & (kWrite | kDelete)) || truncate))
      return Fail(ERROR_ACCESS_DENIED);
    // Overwriting a hidden or system file must say so, or Windows refuses.
    if (dwCreationDisposition == CREATE_ALWAYS &&
        (((attributes & FILE_ATTRIBUTE_HIDDEN) && !(dwFlagsAndAttributes & FILE_ATTRIBUTE_HIDDEN)) ||
         ((attributes & FILE_ATTRIBUTE_SYSTEM) && !(dwFlagsAndAttributes & FILE_ATTRIBUTE_SYSTEM))))
      return Fail(ERROR_ACCESS_DENIED);
    FileId id{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
    if (IsDoomed(tables, id)) return Fail(ERROR_ACCESS_DENIED);
    if ((bits & (kWrite | kDelete) || truncate) && IsFileInUse(host)) return Fail(ERROR_SHARING_VIOLATION);
    if (DWORD conflict = ShareConflict(tables, id, bits | (truncate ? uint32_t{kWrite} : 0u), dwShareMode))
      return Fail(conflict);
    if (truncate) flags |= O_TRUNC;
    if (dwCreationDisposition == CREATE_ALWAYS || dwCreationDisposition == OPEN_ALWAYS) success = ERROR_ALREADY_EXISTS;
  } else {
    if (dwCreationDisposition == OPEN_EXISTING || dwCreationDisposition == TRUNCATE_EXISTING)
      return Fail(ERROR_FILE_NOT_FOUND);
    flags |= O_CREAT | O_EXCL;
  }

  DWORD error = 0;
  int fd = OpenMachineFile(host, flags, 0644, &error);
  if (fd < 0 && errno == EACCES && (flags & O_RDWR))
    fd = OpenMachineFile(host, (flags & ~O_RDWR) | O_WRONLY, 0644, &error);
  if (fd < 0) return Fail(error);
  if (!exists || dwCreationDisposition == CREATE_ALWAYS)
    StoreAttributes(tables, host, (dwFlagsAndAttributes & kStoredAttributes) | FILE_ATTRIBUTE_ARCHIVE);

  auto file = std::make_shared<FileObject>();
  file->fd = fd;
  file->canRead = bits & kRead;
  file->canWrite = bits & kWrite;
  file->isFolder = folder;
  file->deleteOnClose = dwFlagsAndAttributes & FILE_FLAG_DELETE_ON_CLOSE;
  file->root = tables.Root();
  uint32_t handle = HandleTable::Instance().Add(file);
  struct stat now;
  fstat(fd, &now);
  auto& open = tables.Open();
  open.push_back({Self(), handle, {static_cast<uint64_t>(now.st_dev), static_cast<uint64_t>(now.st_ino)}, bits,
                  dwShareMode, file->deleteOnClose, tables.Key(host)});
  tables.Touch(&open);
  SetLastError(success);
  return MakeHandle<HANDLE>(handle);
}

HANDLE WINAPI CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                          LPSECURITY_ATTRIBUTES lpSecurityAttributes, DWORD dwCreationDisposition,
                          DWORD dwFlagsAndAttributes, HANDLE hTemplateFile) {
  if (!lpFileName) return Fail(ERROR_PATH_NOT_FOUND);
  return CreateFileW(AnsiToWide(lpFileName).c_str(), dwDesiredAccess, dwShareMode, lpSecurityAttributes,
                     dwCreationDisposition, dwFlagsAndAttributes, hTemplateFile);
}
