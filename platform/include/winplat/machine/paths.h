// Windows paths on the machine folder: drive letters, backslashes, case-insensitive and
// case-preserving look-up of every component against the real directory.
#pragma once

#include <win/error.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace winplat {

// Absolute, normalised form "C:\dir\file" of a path (relative ones against the process's
// current directory, "\x" against its drive; "." and ".." folded, "/" taken as "\", trailing
// dots and blanks of components dropped). nullopt with ERROR_INVALID_NAME or
// ERROR_PATH_NOT_FOUND for what is not a local path of this machine. Wildcards are refused
// unless allowed (GetFullPathName and find patterns keep them).
std::optional<std::u16string> FullWinPath(std::u16string_view path, bool allowWildcards = false);

struct HostPath {
  std::u16string winPath;      // the full Windows path, as FullWinPath returns it
  std::filesystem::path host;  // existing components in their on-disk spelling, the rest as given
  bool exists = false;         // the whole path exists
  bool parentExists = false;   // every component but the last exists as a folder
};

// Resolves a Windows path to the host; nullopt (last error set) when the path is invalid.
// Components match their long names without regard to case, or their short (8.3) names.
std::optional<HostPath> ResolveWinPath(std::u16string_view path);
std::optional<HostPath> ResolveWinPathA(const char* path);

// The Windows path of a host file inside the machine folder; empty when it lies outside.
std::u16string WinPathForHost(const std::filesystem::path& host);

// The process's current directory (initially RV_CWD, else the Windows folder).
std::u16string CurrentWinDirectory();
void SetCurrentWinDirectory(std::u16string path);

// Splits "C:\a\b\c" into "C:\a\b" and "c".
std::u16string WinParent(std::u16string_view full);
std::u16string WinLeaf(std::u16string_view full);

}  // namespace winplat
