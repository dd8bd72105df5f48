// What the file calls share: attributes and share modes on the side tables, host errors as
// Windows codes, file times, and the size protocols of the path calls.
#pragma once

#include <win/files.h>
#include <winplat/text/codepage.h>
#include <winplat/files/host_files.h>
#include <winplat/machine/paths.h>
#include <winplat/text/text.h>

#include "file_tables.h"

#include <cstring>
#include <optional>
#include <string>

struct stat;

namespace winplat::files {

constexpr DWORD kStoredAttributes =
    FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;

// The attributes GetFileAttributes reports for an existing host file or folder; a file the
// side table does not know counts as archived, as a freshly written file is.
DWORD AttributesOf(Tables& tables, const std::filesystem::path& host, const struct stat& st);
DWORD AttributesOf(Tables& tables, const std::filesystem::path& host);  // INVALID_FILE_ATTRIBUTES if gone
void StoreAttributes(Tables& tables, const std::filesystem::path& host, DWORD attributes);
inline bool ReadOnly(Tables& tables, const std::filesystem::path& host) {
  DWORD a = AttributesOf(tables, host);
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_READONLY);
}

// A file or folder left its name: its attributes and short name go with it.
void ForgetRecords(Tables& tables, const std::string& key);
// A file or folder (and so everything below it) was renamed.
void MoveRecords(Tables& tables, const std::string& from, const std::string& to);

// 0 when a new handle with `access` (AccessBits) and `share` may join the open handles of
// the file, else ERROR_SHARING_VIOLATION.
DWORD ShareConflict(Tables& tables, const FileId& id, uint32_t access, uint32_t share);
bool IsOpen(Tables& tables, const FileId& id);
bool IsDoomed(Tables& tables, const FileId& id);
// True when an open handle, a file in use or some process's current folder lies in or below
// the folder `key`.
bool FolderBusy(Tables& tables, const std::string& key);
bool IsSomeonesCurrentFolder(Tables& tables, const std::string& key);
// Deletes a doomed file once no handle to it is left (DeleteFile while shared, delete on close).
void ReapDoomed(Tables& tables);

// Short names (8.3) of the entries of a host folder, stable across calls and processes.
// Empty when the long name already is a valid short name.
std::u16string ShortNameOf(Tables& tables, const std::filesystem::path& dir, const std::string& leaf);
// The entry of `dir` whose short name is `name`, if any.
std::optional<std::string> LeafForShortName(Tables& tables, const std::filesystem::path& dir, std::u16string_view name);
bool IsValidShortName(std::u16string_view name);

// Windows' wildcard match of a find pattern against a name (without regard to case): "*",
// "?" (also matching nothing before a dot or the end), "*.*" matching names without a dot,
// "*." only names without one, "name.*" also "name".
bool MatchesPattern(std::u16string_view pattern, std::u16string_view name);

// Whether the user may not change what lies at the Windows path: on NT versions only
// administrators write the Windows folder (its Temp folder and NT 4's profiles aside) and
// Program Files, as their folders' rights say.
bool SystemFolderDenied(std::u16string_view winPath);

FILETIME ToFileTime(int64_t seconds, int64_t nanoseconds);
void FromFileTime(const FILETIME& ft, int64_t* seconds, int64_t* nanoseconds);

// The size protocol of the path calls: the length without the terminator when it fits,
// else the size needed with it and the buffer untouched.
inline DWORD Deliver(std::u16string_view text, WCHAR* buffer, DWORD size) {
  if (!buffer || size <= text.size()) return static_cast<DWORD>(text.size() + 1);
  std::memcpy(buffer, text.data(), text.size() * sizeof(WCHAR));
  buffer[text.size()] = 0;
  return static_cast<DWORD>(text.size());
}
inline DWORD Deliver(std::string_view text, char* buffer, DWORD size) {
  if (!buffer || size <= text.size()) return static_cast<DWORD>(text.size() + 1);
  std::memcpy(buffer, text.data(), text.size());
  buffer[text.size()] = 0;
  return static_cast<DWORD>(text.size());
}
// Copies into a fixed field, cut to fit with its terminator.
template <class C, size_t N>
void CopyField(C (&field)[N], std::basic_string_view<C> text) {
  size_t n = text.size() < N - 1 ? text.size() : N - 1;
  std::memcpy(field, text.data(), n * sizeof(C));
  field[n] = 0;
}

// The process's current folder is registered in the machine-wide table; every process
// registers the folder it started in at its first use of the tables.
void RegisterCurrentFolder(Tables& tables, const std::filesystem::path& host);

}  // namespace winplat::files
