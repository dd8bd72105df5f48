// DeleteFile, CopyFile and MoveFile(Ex): the refusals Windows makes for read-only, open and
// loaded files, and MoveFileEx's delay until the next reboot.
#include "file_common.h"

#include <winplat/files/file_in_use.h>
#include <winplat/machine/machine.h>
#include <winplat/files/pending_file_ops.h>
#include <winplat/text/text.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

using namespace winplat;
using namespace winplat::files;

namespace {

// Used as the requester's share mode in NameBusy. A conflict can then only come from an existing
// handle that does not share delete.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

// Resolves an existing file or folder; the Windows error when there is none.
std::optional<HostPath> Existing(LPCWSTR name, DWORD* error) {
  // A name that does not resolve passes on whatever last error the resolver left.
  auto resolved = ResolveWinPath(WideView(name));
  if (!resolved) {
    *error = GetLastError();
    return std::nullopt;
  }
  if (!resolved->exists) {
    *error = resolved->parentExists ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
    return std::nullopt;
  }
  return resolved;
}

bool IsFolder(const std::filesystem::path& host) {
  struct stat st;
  // stat follows links, and a failed stat counts as not a folder.
  return stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Why the entry may not lose its name (delete, or move away), or 0. The whole check of
// Windows' open-for-delete: loaded, doomed, or open without FILE_SHARE_DELETE.
DWORD NameBusy(Tables& tables, const std::filesystem::path& host, const FileId& id) {
  // Loaded or doomed entries are refused outright, before any share modes are compared.
  if (IsFileInUse(host) || IsDoomed(tables, id)) return ERROR_ACCESS_DENIED;
  return ShareConflict(tables, id, kDelete, kShareAll);
}

// The bytes a file holds, where the disk's room is counted (0 otherwise).
uint64_t CountedSize(const std::filesystem::path& host) {
  struct stat st;
  // Also 0 when stat fails.
  return DiskRoomCounted() && stat(host.c_str(), &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
}

}  // namespace

BOOL WINAPI DeleteFileW(LPCWSTR lpFileName) {
  // A null name fails as ERROR_PATH_NOT_FOUND, not as an invalid parameter.
  if (!lpFileName) return Fail(ERROR_PATH_NOT_FOUND);
  Tables tables;
  // Reaped first, so files whose last handle has closed are gone before this name is looked at.
  ReapDoomed(tables);
  DWORD error = 0;
  auto resolved = Existing(lpFileName, &error);
  if (!resolved) return Fail(error);
  const auto& host = resolved->host;
  // Folders, read-only files and protected system folders are all refused with
  // ERROR_ACCESS_DENIED.
  if (IsFolder(host) || ReadOnly(tables, host) || SystemFolderDenied(resolved->winPath)) return Fail(ERROR_ACCESS_DENIED);
  auto id = IdOf(host);
  // An entry that vanished after being resolved is reported as not found.
  if (!id) return Fail(ERROR_FILE_NOT_FOUND);
  if (DWORD busy = NameBusy(tables, host, *id)) return Fail(busy);
  std::string key = tables.Key(host);
  if (IsOpen(tables, *id)) {
    // Every handle shares delete: the file goes with the last of them.
    tables.Doomed().push_back({*id, key});
    tables.Touch(&tables.Doomed());
    return TRUE;
  }
  // Measured before unlink, since the file cannot be stat'ed afterwards.
  uint64_t size = CountedSize(host);
  if (unlink(host.c_str()) != 0) return Fail(ErrnoToWin(errno));
  GiveBackDiskRoom(size);
  // Drops attribute and short-name rows for the path, so a new file there does not inherit them.
  ForgetRecords(tables, key);
  return TRUE;
}

BOOL WINAPI DeleteFileA(LPCSTR lpFileName) {
  if (!lpFileName) return Fail(ERROR_PATH_NOT_FOUND);
  return DeleteFileW(AnsiToWide(lpFileName).c_str());
}

BOOL WINAPI CopyFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, BOOL bFailIfExists) {
  if (!lpExistingFileName || !lpNewFileName) return Fail(ERROR_INVALID_PARAMETER);
  Tables tables;
  ReapDoomed(tables);
  DWORD error = 0;
  auto source = Existing(lpExistingFileName, &error);
  if (!source) return Fail(error);
  if (IsFolder(source->host)) return Fail(ERROR_ACCESS_DENIED);
  auto sourceId = IdOf(source->host);
  // A source that is doomed, or whose id cannot be read, is refused.
  if (!sourceId || IsDoomed(tables, *sourceId)) return Fail(ERROR_ACCESS_DENIED);
  // The copy reads the source. Existing handles must share read, and this read shares only read,
  // so an open writer conflicts.
  if (DWORD conflict = ShareConflict(tables, *sourceId, kRead, FILE_SHARE_READ)) return Fail(conflict);

  auto target = ResolveWinPath(WideView(lpNewFileName));
  // The resolver's last error stands.
  if (!target) return FALSE;
  if (!target->parentExists) return Fail(ERROR_PATH_NOT_FOUND);
  if (SystemFolderDenied(target->winPath)) return Fail(ERROR_ACCESS_DENIED);
  if (target->exists) {
    if (bFailIfExists) return Fail(ERROR_FILE_EXISTS);
    if (IsFolder(target->host) || ReadOnly(tables, target->host)) return Fail(ERROR_ACCESS_DENIED);
    auto targetId = IdOf(target->host);
    if (!targetId) return Fail(ERROR_ACCESS_DENIED);
    // Copying a file onto itself, for example through another spelling of the same entry, is a
    // sharing violation.
    if (*targetId == *sourceId) return Fail(ERROR_SHARING_VIOLATION);
    if (IsDoomed(tables, *targetId)) return Fail(ERROR_ACCESS_DENIED);
    if (IsFileInUse(target->host)) return Fail(ERROR_SHARING_VIOLATION);
    // A write with share mode 0, so any existing data handle on the target conflicts.
    if (DWORD conflict = ShareConflict(tables, *targetId, kWrite, 0)) return Fail(conflict);
  }

  // The copy needs room for all of it while the old target is still there.
  uint64_t size = CountedSize(source->host), replaced = target->exists ? CountedSize(target->host) : 0;
  // Copying 300 bytes over a 200-byte target needs 300 free at once. The 200 come back only after
  // the rename succeeds.
  if (!TakeDiskRoom(size)) return Fail(ERROR_DISK_FULL);
  // Copied beside the target and renamed over it, so a failed copy leaves the old target.
  auto temp = target->host.parent_path() / (".rvcopy-" + std::to_string(getpid()) + "-" + target->host.filename().string());
  std::error_code ec;
  // overwrite_existing clears a leftover temp file of the same name.
  std::filesystem::copy_file(source->host, temp, std::filesystem::copy_options::overwrite_existing, ec);
  if (!ec) {
    struct stat st;
    if (stat(source->host.c_str(), &st) == 0) {
      // Access and modification times follow the source; a failure to set them is ignored.
      struct timespec times[2] = {st.st_atim, st.st_mtim};
      utimensat(AT_FDCWD, temp.c_str(), times, 0);
    }
    // Host permissions are set to 0644 and any error is dropped. Read-only lives in the attribute
    // table, not in the host mode.
    std::filesystem::permissions(temp, std::filesystem::perms(0644), ec);
    ec.clear();
    // rename puts the copy in place of the old target in one step.
    std::filesystem::rename(temp, target->host, ec);
  }
  if (ec) {
    std::error_code ignored;
    std::filesystem::remove(temp, ignored);
    GiveBackDiskRoom(size);
    // The error code from std::filesystem is mapped as an errno value. The whole reservation is
    // returned, since the copy did not land.
    return Fail(ErrnoToWin(ec.value()));
  }
  GiveBackDiskRoom(replaced);
  // The copy carries the source's attributes, read-only included.
  DWORD attributes = AttributesOf(tables, source->host);
  // Only kStoredAttributes bits are carried over, and archive is always set.
  StoreAttributes(tables, target->host, (attributes & kStoredAttributes) | FILE_ATTRIBUTE_ARCHIVE);
  SetLastError(NO_ERROR);
  return TRUE;
}

BOOL WINAPI CopyFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, BOOL bFailIfExists) {
  if (!lpExistingFileName || !lpNewFileName) return Fail(ERROR_INVALID_PARAMETER);
  return CopyFileW(AnsiToWide(lpExistingFileName).c_str(), AnsiToWide(lpNewFileName).c_str(), bFailIfExists);
}

BOOL WINAPI MoveFileExW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, DWORD dwFlags) {
  if (!lpExistingFileName) return Fail(ERROR_INVALID_PARAMETER);
  // The delayed form only records the operation. Nothing on disk is checked or changed now.
  if (dwFlags & MOVEFILE_DELAY_UNTIL_REBOOT) {
    // 95/98/Me have no such list (their installers write WININIT.INI themselves).
    if (!Machine().IsNT()) return Fail(ERROR_CALL_NOT_IMPLEMENTED);
    // A copy cannot be delayed.
    if (dwFlags & MOVEFILE_COPY_ALLOWED) return Fail(ERROR_INVALID_PARAMETER);
    // The list lives where only an administrator may write.
    if (!Machine().isAdmin) return Fail(ERROR_ACCESS_DENIED);
    // Names are made absolute now, because the recorded operation runs later.
    auto source = FullWinPath(WideView(lpExistingFileName));
    if (!source) return FALSE;
    std::u16string target;
    // A null new name is recorded as an empty target.
    if (lpNewFileName) {
      auto full = FullWinPath(WideView(lpNewFileName));
      if (!full) return FALSE;
      target = *full;
    }
    LONG status = RecordPendingFileOperation(*source, target, dwFlags & MOVEFILE_REPLACE_EXISTING);
    if (status != ERROR_SUCCESS) return Fail(static_cast<DWORD>(status));
    SetLastError(NO_ERROR);
    return TRUE;
  }
  // Only the delayed form accepts a null new name.
  if (!lpNewFileName) return Fail(ERROR_INVALID_PARAMETER);

  Tables tables;
  ReapDoomed(tables);
  DWORD error = 0;
  auto source = Existing(lpExistingFileName, &error);
  if (!source) return Fail(error);
  auto target = ResolveWinPath(WideView(lpNewFileName));
  if (!target) return FALSE;
  if (!target->parentExists) return Fail(ERROR_PATH_NOT_FOUND);
  if (SystemFolderDenied(source->winPath) || SystemFolderDenied(target->winPath)) return Fail(ERROR_ACCESS_DENIED);
  bool folder = IsFolder(source->host);
  // Drive letters are compared without case. C:\a to D:\b fails for a folder, and for a file
  // unless MOVEFILE_COPY_ALLOWED is set.
  if (UpcaseChar(source->winPath[0]) != UpcaseChar(target->winPath[0]) &&
      (folder || !(dwFlags & MOVEFILE_COPY_ALLOWED)))
    return Fail(ERROR_NOT_SAME_DEVICE);

  auto sourceId = IdOf(source->host);
  if (!sourceId) return Fail(ERROR_FILE_NOT_FOUND);
  auto targetId = target->exists ? IdOf(target->host) : std::nullopt;
  bool sameEntry = targetId && *targetId == *sourceId;  // a change of case only
  if (target->exists && !sameEntry) {
    // Without MOVEFILE_REPLACE_EXISTING, an existing target other than the source itself fails.
    if (!(dwFlags & MOVEFILE_REPLACE_EXISTING)) return Fail(ERROR_ALREADY_EXISTS);
    if (folder || IsFolder(target->host) || ReadOnly(tables, target->host)) return Fail(ERROR_ACCESS_DENIED);
    // The replaced target must be free to lose its name, as DeleteFile would require.
    if (DWORD busy = NameBusy(tables, target->host, *targetId)) return Fail(busy);
  }
  if (DWORD busy = NameBusy(tables, source->host, *sourceId)) return Fail(busy);
  std::string sourceKey = tables.Key(source->host);
  // A folder with an open handle, an in-use mark or someone's current folder anywhere inside it
  // cannot move.
  if (folder && FolderBusy(tables, sourceKey)) return Fail(ERROR_ACCESS_DENIED);

  // The new name takes the caller's spelling.
  auto destination = target->host.parent_path() / ToUtf8(WinLeaf(target->winPath));
  std::string targetKey = tables.Key(target->host);
  if (target->exists && !sameEntry) {
    // When the caller's spelling differs from the resolved host name, rename would not replace the
    // old entry, so it is unlinked first. Either way its records are forgotten.
    if (destination != target->host && unlink(target->host.c_str()) != 0) return Fail(ErrnoToWin(errno));
    ForgetRecords(tables, targetKey);
  }
  if (rename(source->host.c_str(), destination.c_str()) != 0)
    return Fail(errno == EINVAL ? ERROR_ACCESS_DENIED : ErrnoToWin(errno));
  // Attributes, short names, open rows and doomed rows follow the entry to its new key.
  MoveRecords(tables, sourceKey, tables.Key(destination));
  SetLastError(NO_ERROR);
  return TRUE;
}

BOOL WINAPI MoveFileExA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, DWORD dwFlags) {
  if (!lpExistingFileName) return Fail(ERROR_INVALID_PARAMETER);
  // The converted target is kept alive for the call, and a null name stays null so a delayed
  // delete still works.
  std::u16string target = lpNewFileName ? AnsiToWide(lpNewFileName) : std::u16string();
  return MoveFileExW(AnsiToWide(lpExistingFileName).c_str(), lpNewFileName ? target.c_str() : nullptr, dwFlags);
}

BOOL WINAPI MoveFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName) {
  if (!lpNewFileName) return Fail(ERROR_INVALID_PARAMETER);
  // MoveFile is MoveFileEx with copying allowed and no replacing, so an existing target fails.
  return MoveFileExW(lpExistingFileName, lpNewFileName, MOVEFILE_COPY_ALLOWED);
}

BOOL WINAPI MoveFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName) {
  if (!lpNewFileName) return Fail(ERROR_INVALID_PARAMETER);
  return MoveFileExA(lpExistingFileName, lpNewFileName, MOVEFILE_COPY_ALLOWED);
}
