// Attributes, share modes and doomed files on the side tables.
#include "file_common.h"

#include <winplat/machine/machine.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace winplat::files {

DWORD AttributesOf(Tables& tables, const std::filesystem::path& host, const struct stat& st) {
  // Folders start with no stored bits; files start with archive.
  bool dir = S_ISDIR(st.st_mode);
  DWORD stored = dir ? 0 : FILE_ATTRIBUTE_ARCHIVE;
  std::string key = tables.Key(host);
  FileId id{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
  // A row counts only if both its path and its device and inode match, so a different file later
  // placed at that path does not take the old row.
  for (const auto& row : tables.Attributes())
    if (row.path == key && row.id == id) stored = row.attributes;
  if (dir) return FILE_ATTRIBUTE_DIRECTORY | stored;
  // A file with no bits left reports FILE_ATTRIBUTE_NORMAL. A folder always carries
  // FILE_ATTRIBUTE_DIRECTORY.
  return stored ? stored : FILE_ATTRIBUTE_NORMAL;
}

DWORD AttributesOf(Tables& tables, const std::filesystem::path& host) {
  struct stat st;
  // A failed stat gives INVALID_FILE_ATTRIBUTES.
  if (stat(host.c_str(), &st) != 0) return INVALID_FILE_ATTRIBUTES;
  return AttributesOf(tables, host, st);
}

void StoreAttributes(Tables& tables, const std::filesystem::path& host, DWORD attributes) {
  struct stat st;
  if (stat(host.c_str(), &st) != 0) return;
  attributes &= kStoredAttributes;
  bool dir = S_ISDIR(st.st_mode);
  std::string key = tables.Key(host);
  auto& rows = tables.Attributes();
  // Any earlier row for the path goes first, which keeps at most one row per path.
  std::erase_if(rows, [&](const AttrRow& r) { return r.path == key; });
  // What a file without a row reports needs no row.
  if (attributes != (dir ? 0u : FILE_ATTRIBUTE_ARCHIVE))
    rows.push_back({key, {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)}, attributes});
  tables.Touch(&rows);
}

void ForgetRecords(Tables& tables, const std::string& key) {
  auto& attributes = tables.Attributes();
  if (std::erase_if(attributes, [&](const AttrRow& r) { return KeyWithin(r.path, key); })) tables.Touch(&attributes);
  auto& shorts = tables.ShortNames();
  auto slash = key.rfind('/');
  // Splits the key at its last '/': "a/b/c" gives dir "a/b" and leaf "c".
  std::string dir = slash == std::string::npos ? std::string() : key.substr(0, slash);
  std::string leaf = key.substr(slash == std::string::npos ? 0 : slash + 1);
  if (std::erase_if(shorts, [&](const ShortRow& r) { return (r.dir == dir && r.leaf == leaf) || KeyWithin(r.dir, key); }))
    tables.Touch(&shorts);
}

void MoveRecords(Tables& tables, const std::string& from, const std::string& to) {
  auto& attributes = tables.Attributes();
  // Rows at or below the target are dropped first, so the old target's attributes do not merge
  // with the moved ones.
  std::erase_if(attributes, [&](const AttrRow& r) { return KeyWithin(r.path, to); });
  for (auto& row : attributes) row.path = KeyMoved(row.path, from, to);
  tables.Touch(&attributes);
  // A renamed entry gets a short name of its new name; entries below a moved folder keep theirs.
  auto& shorts = tables.ShortNames();
  auto slash = from.rfind('/');
  std::string dir = slash == std::string::npos ? std::string() : from.substr(0, slash);
  std::string leaf = from.substr(slash == std::string::npos ? 0 : slash + 1);
  // The moved entry's own short-name row goes, keyed by its old folder and leaf.
  std::erase_if(shorts, [&](const ShortRow& r) { return r.dir == dir && r.leaf == leaf; });
  for (auto& row : shorts) row.dir = KeyMoved(row.dir, from, to);
  tables.Touch(&shorts);
  auto& open = tables.Open();
  // Open and doomed rows follow too, so later share and doom checks find them under the new path.
  for (auto& row : open) row.path = KeyMoved(row.path, from, to);
  tables.Touch(&open);
  auto& doomed = tables.Doomed();
  for (auto& row : doomed) row.path = KeyMoved(row.path, from, to);
  tables.Touch(&doomed);
}

DWORD ShareConflict(Tables& tables, const FileId& id, uint32_t access, uint32_t share) {
  // Handles without data access (attributes, times) neither check nor count.
  if (!access) return 0;
  for (const auto& row : tables.Open()) {
    // Rows for another file, and rows without data access, are skipped.
    if (!(row.id == id) || !row.access) continue;
    // Each side's access must be shared by the other.
    if ((access & kRead) && !(row.share & FILE_SHARE_READ)) return ERROR_SHARING_VIOLATION;
    if ((access & kWrite) && !(row.share & FILE_SHARE_WRITE)) return ERROR_SHARING_VIOLATION;
    if ((access & kDelete) && !(row.share & FILE_SHARE_DELETE)) return ERROR_SHARING_VIOLATION;
    // For example, an existing reader that shares only read blocks a new writer at the
    // FILE_SHARE_WRITE check.
    if ((row.access & kRead) && !(share & FILE_SHARE_READ)) return ERROR_SHARING_VIOLATION;
    if ((row.access & kWrite) && !(share & FILE_SHARE_WRITE)) return ERROR_SHARING_VIOLATION;
    if ((row.access & kDelete) && !(share & FILE_SHARE_DELETE)) return ERROR_SHARING_VIOLATION;
  }
  return 0;
}

bool IsOpen(Tables& tables, const FileId& id) {
  auto& rows = tables.Open();
  return std::any_of(rows.begin(), rows.end(), [&](const OpenRow& r) { return r.id == id; });
}

bool IsDoomed(Tables& tables, const FileId& id) {
  auto& rows = tables.Doomed();
  return std::any_of(rows.begin(), rows.end(), [&](const DoomedRow& r) { return r.id == id; });
}

bool IsSomeonesCurrentFolder(Tables& tables, const std::string& key) {
  auto& rows = tables.Cwd();
  return std::any_of(rows.begin(), rows.end(), [&](const CwdRow& r) { return r.path == key; });
}

bool FolderBusy(Tables& tables, const std::string& key) {
  // A key within the folder, from an open handle, an in-use mark or a current folder, makes it
  // busy.
  for (const auto& row : tables.Open())
    if (KeyWithin(row.path, key)) return true;
  for (const auto& row : tables.InUse())
    if (KeyWithin(row.path, key)) return true;
  for (const auto& row : tables.Cwd())
    if (KeyWithin(row.path, key)) return true;
  return false;
}

void ReapDoomed(Tables& tables) {
  auto& doomed = tables.Doomed();
  if (doomed.empty()) return;
  size_t before = doomed.size();
  std::erase_if(doomed, [&](const DoomedRow& row) {
    // A file that is still open stays doomed for a later pass.
    if (IsOpen(tables, row.id)) return false;
    auto host = tables.Host(row.path);
    // Unlinked only if the path still names the same file. Otherwise the row goes and whatever is
    // there now is left alone.
    if (IdOf(host) == std::optional<FileId>(row.id)) {
      unlink(host.c_str());
      ForgetRecords(tables, row.path);
    }
    // Every closed entry leaves the list, deleted or not.
    return true;
  });
  if (doomed.size() != before) tables.Touch(&doomed);
}

bool SystemFolderDenied(std::u16string_view winPath) {
  const auto& m = Machine();
  // Only non-administrators on NT are kept out.
  if (!m.IsNT() || m.isAdmin) return false;
  auto below = [&](std::u16string_view folder) {
    // The match must end at a separator, so C:\WindowsX is not below C:\Windows.
    return winPath.size() >= folder.size() && EqualsNoCase(winPath.substr(0, folder.size()), folder) &&
           (winPath.size() == folder.size() || winPath[folder.size()] == u'\\');
  };
  // The Temp folder and the user's own profile under the Windows folder stay writable.
  if (below(m.windowsDir + u"\\Temp") || below(m.windowsDir + u"\\Profiles\\" + m.userName)) return false;
  return below(m.windowsDir) || below(u"C:\\Program Files");
}

// FILETIME counts 100 ns from 1601; the host counts from 1970.
constexpr int64_t kEpochDelta = 11644473600LL;

FILETIME ToFileTime(int64_t seconds, int64_t nanoseconds) {
  // Unix time 0 gives 116444736000000000 ticks. Times before 1601 are clamped to 0.
  int64_t ticks = (seconds + kEpochDelta) * 10000000LL + nanoseconds / 100;
  if (ticks < 0) ticks = 0;
  FILETIME ft;
  ft.dwLowDateTime = static_cast<DWORD>(static_cast<uint64_t>(ticks));
  ft.dwHighDateTime = static_cast<DWORD>(static_cast<uint64_t>(ticks) >> 32);
  return ft;
}

void FromFileTime(const FILETIME& ft, int64_t* seconds, int64_t* nanoseconds) {
  int64_t ticks = static_cast<int64_t>((static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
  *seconds = ticks / 10000000LL - kEpochDelta;
  *nanoseconds = (ticks % 10000000LL) * 100;
}

}  // namespace winplat::files
