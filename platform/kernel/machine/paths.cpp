/*
 * Turns Windows paths into host paths under the machine root, where each drive is a one-letter
 * folder, and back again. A process-wide current directory, read lazily from RV_CWD or else the
 * machine's Windows folder, sits behind g_cwdLock and is dropped on every machine reload.
 * FullWinPath makes a path absolute and normalized without touching the disk. ResolveWinPath then
 * walks the host folders, matching each name exactly, case-insensitively or by short name, and
 * reports what exists.
 */
#include <winplat/text/codepage.h>
#include <winplat/machine/machine.h>
#include <winplat/machine/paths.h>
#include <winplat/text/text.h>

#include "../files/file_common.h"

#include <cstdlib>
#include <mutex>
#include <vector>

namespace winplat {
namespace {

std::mutex g_cwdLock;
std::u16string* g_cwd = nullptr;

// A new machine starts its processes in its own Windows folder.
const bool g_resetOnReload = [] {
  OnMachineReload([] {
    std::lock_guard guard(g_cwdLock);
    delete g_cwd;
    g_cwd = nullptr;
  });
  return true;
}();

bool IsSep(char16_t c) { return c == u'\\' || c == u'/'; }

bool IsDriveLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

// Must be called with g_cwdLock held; it may call Machine(), which takes g_lock, so the two locks
// are taken in that order.
const std::u16string& CwdLocked() {
  if (!g_cwd) {
    const char* env = std::getenv("RV_CWD");
    std::u16string start = env && *env ? FromUtf8(env) : Machine().windowsDir;
    g_cwd = new std::u16string(start);
  }
  return *g_cwd;
}

// Separators never reach here; '?' and '*' pass only when allowWildcards is set, and a colon
// inside a name is rejected.
bool BadChar(char16_t c, bool allowWildcards) {
  if (allowWildcards && (c == u'?' || c == u'*')) return false;
  return c < 0x20 || c == u'<' || c == u'>' || c == u'"' || c == u'|' || c == u'?' || c == u'*' || c == u':';
}

}  // namespace

std::u16string CurrentWinDirectory() {
  std::lock_guard guard(g_cwdLock);
  return CwdLocked();
}

void SetCurrentWinDirectory(std::u16string path) {
  std::lock_guard guard(g_cwdLock);
  delete g_cwd;
  g_cwd = new std::u16string(std::move(path));
}

std::optional<std::u16string> FullWinPath(std::u16string_view path, bool allowWildcards) {
  if (path.empty()) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return std::nullopt;
  }
  // Every branch builds joined as "X:\..." so the split can start at index 3. With current
  // directory C:\WINDOWS, "..\Temp\.\a. " joins to C:\WINDOWS\..\Temp\.\a. and ends as C:\Temp\a:
  // '.' drops out, '..' removes WINDOWS, and trailing dots and spaces are cut.
  std::u16string joined;
  if (path.size() >= 2 && IsDriveLetter(path[0]) && path[1] == u':') {
    if (path.size() >= 3 && IsSep(path[2])) {
      joined = std::u16string(path);
    } else {
      // "C:name" is relative to the drive's current folder; only the current drive keeps one.
      std::u16string cwd = CurrentWinDirectory();
      // With current directory C:\WINDOWS, "c:sys" gives C:\WINDOWS\sys while "D:sys" gives
      // D:\sys.
      if (UpcaseChar(cwd[0]) == UpcaseChar(path[0])) joined = cwd + u"\\" + std::u16string(path.substr(2));
      else joined = std::u16string(path.substr(0, 2)) + u"\\" + std::u16string(path.substr(2));
    }
  } else if (IsSep(path[0])) {
    if (path.size() >= 2 && IsSep(path[1])) {
      SetLastError(ERROR_BAD_NETPATH);  // UNC paths name no local file
      return std::nullopt;
    }
    // A rooted path takes the current directory's drive: "\Temp" gives C:\Temp.
    joined = CurrentWinDirectory().substr(0, 2) + std::u16string(path);
  } else {
    joined = CurrentWinDirectory() + u"\\" + std::u16string(path);
  }

  std::vector<std::u16string> parts;
  size_t i = 3;
  while (i <= joined.size()) {
    size_t end = i;
    while (end < joined.size() && !IsSep(joined[end])) ++end;
    std::u16string part = joined.substr(i, end - i);
    i = end + 1;
    if (part.empty() || part == u".") continue;
    if (part == u"..") {
      // '..' at the drive root is ignored rather than failing.
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    while (!part.empty() && (part.back() == u'.' || part.back() == u' ')) part.pop_back();
    if (part.empty()) continue;
    for (char16_t c : part)
      if (BadChar(c, allowWildcards)) {
        SetLastError(ERROR_INVALID_NAME);
        return std::nullopt;
      }
    parts.push_back(std::move(part));
  }
  std::u16string full;
  full += UpcaseChar(joined[0]);
  full += u":\\";
  for (size_t k = 0; k < parts.size(); ++k) {
    if (k) full += u'\\';
    full += parts[k];
  }
  // The limit leaves room for the terminating null, so a result of exactly MAX_PATH characters
  // fails.
  if (full.size() >= MAX_PATH) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return std::nullopt;
  }
  return full;
}

std::optional<HostPath> ResolveWinPath(std::u16string_view path) {
  auto full = FullWinPath(path);
  if (!full) return std::nullopt;
  HostPath result;
  result.winPath = *full;
  // FullWinPath upper-cases the drive letter, so drive C maps to the folder root/C.
  std::filesystem::path host = Machine().root / ToUtf8(std::u16string(1, (*full)[0]));
  std::error_code ec;
  // present tracks whether the host folder reached so far exists; once a name is missing, the
  // remaining names are appended as spelled and present stays false.
  bool present = std::filesystem::is_directory(host, ec);
  std::vector<std::u16string> parts;
  for (size_t i = 3; i < full->size();) {
    size_t end = full->find(u'\\', i);
    if (end == std::u16string::npos) end = full->size();
    parts.push_back(full->substr(i, end - i));
    i = end + 1;
  }
  for (size_t k = 0; k < parts.size(); ++k) {
    bool last = k + 1 == parts.size();
    // parentExists records whether the folder holding the last name exists; for a bare drive root
    // it is whether the drive folder exists.
    if (last) result.parentExists = present;
    std::string spelled = ToUtf8(parts[k]);
    if (present) {
      // Exact spelling first: the common case and the cheap one.
      auto exact = host / spelled;
      // symlink_status makes a link count as present even when its target is missing.
      if (std::filesystem::exists(std::filesystem::symlink_status(exact, ec))) {
        host = exact;
        // The last name counts as present whether it is a file or a folder; inner names must be
        // folders for the walk to go on.
        present = last || std::filesystem::is_directory(host, ec);
        continue;
      }
      bool found = false;
      for (auto& entry : std::filesystem::directory_iterator(host, ec)) {
        if (EqualsNoCase(FromUtf8(entry.path().filename().string()), parts[k])) {
          host = entry.path();
          found = true;
          break;
        }
      }
      if (!found) {
        // A short name (PROGRA~1) names the entry it was given to.
        files::Tables tables;
        if (auto leaf = files::LeafForShortName(tables, host, parts[k])) {
          host /= *leaf;
          found = true;
        }
      }
      if (found) {
        present = last || std::filesystem::is_directory(host, ec);
        continue;
      }
    }
    host /= spelled;
    present = false;
  }
  if (parts.empty()) result.parentExists = present;
  result.exists = present;
  result.host = host;
  return result;
}

std::optional<HostPath> ResolveWinPathA(const char* path) {
  if (!path) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return std::nullopt;
  }
  // The narrow path is read in the ANSI code page before resolving.
  return ResolveWinPath(AnsiToWide(path));
}

// Gives an empty string for a host path outside the root or not under a one-letter drive folder;
// root/c/Program Files/x gives C:\Program Files\x, and root/C itself gives C:\.
std::u16string WinPathForHost(const std::filesystem::path& host) {
  std::error_code ec;
  auto root = Machine().root;
  auto rel = std::filesystem::absolute(host, ec).lexically_normal().lexically_relative(root);
  if (rel.empty() || *rel.begin() == "..") return {};
  auto it = rel.begin();
  std::string drive = it->string();
  if (drive.size() != 1 || !IsDriveLetter(static_cast<char16_t>(drive[0]))) return {};
  std::u16string out = FromUtf8(drive);
  out[0] = UpcaseChar(out[0]);
  out += u":\\";
  bool first = true;
  for (++it; it != rel.end(); ++it) {
    if (it->empty() || *it == ".") continue;
    if (!first) out += u'\\';
    out += FromUtf8(it->string());
    first = false;
  }
  return out;
}

// C:\a\b gives C:\a, C:\a gives C:\, and text with no backslash gives an empty string.
std::u16string WinParent(std::u16string_view full) {
  size_t slash = full.rfind(u'\\');
  if (slash == std::u16string_view::npos) return {};
  if (slash <= 2) return std::u16string(full.substr(0, 3));
  return std::u16string(full.substr(0, slash));
}

std::u16string WinLeaf(std::u16string_view full) {
  size_t slash = full.rfind(u'\\');
  return std::u16string(slash == std::u16string_view::npos ? full : full.substr(slash + 1));
}

}  // namespace winplat
