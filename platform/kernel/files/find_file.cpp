// FindFirstFile/FindNextFile/FindClose. The matching entries are taken at FindFirstFile, in
// the order NTFS lists them: "." and "..", then by name without regard to case.
#include "file_common.h"

#include <winplat/machine/handles.h>
#include <winplat/text/text.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>

using namespace winplat;
using namespace winplat::files;

namespace {

// One listing line captured at FindFirstFile time, so later changes to the folder do not show in
// FindNextFile.
struct FoundEntry {
  std::u16string name;
  std::u16string shortName;
  DWORD attributes = 0;
  FILETIME created{}, accessed{}, written{};
  uint64_t size = 0;
};

// The object behind a find handle holds the entries collected up front and the index of the next
// one to return; lock serialises FindNextFile calls on one handle.
struct FindObject final : HandleObject {
  HandleKind Kind() const override { return HandleKind::FindFile; }
  std::mutex lock;
  std::vector<FoundEntry> entries;
  size_t next = 0;
};

// Sets the thread's last error and returns INVALID_HANDLE_VALUE, which is FindFirstFile's failure
// result.
HANDLE Fail(DWORD error) {
  SetLastError(error);
  return INVALID_HANDLE_VALUE;
}

// Fills entry from statx and stat of host. If either call fails, entry is left untouched and the
// function returns false, so the caller skips that name. The creation time is the birth time where
// the file system reports one, else the last write time.
bool Describe(Tables& tables, const std::filesystem::path& host, std::u16string name, std::u16string shortName,
              FoundEntry* entry) {
  struct statx sx;
  if (statx(AT_FDCWD, host.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) return false;
  struct stat st;
  if (stat(host.c_str(), &st) != 0) return false;
  entry->name = std::move(name);
  entry->shortName = std::move(shortName);
  entry->attributes = AttributesOf(tables, host, st);
  auto born = (sx.stx_mask & STATX_BTIME) ? sx.stx_btime : sx.stx_mtime;
  entry->created = ToFileTime(born.tv_sec, born.tv_nsec);
  entry->accessed = ToFileTime(sx.stx_atime.tv_sec, sx.stx_atime.tv_nsec);
  entry->written = ToFileTime(sx.stx_mtime.tv_sec, sx.stx_mtime.tv_nsec);
  // Folders report size 0.
  entry->size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
  return true;
}

bool HasWildcards(std::u16string_view s) { return s.find_first_of(u"*?") != std::u16string_view::npos; }

// Every entry the pattern names, or the Windows error.
DWORD Collect(std::u16string_view pattern, std::vector<FoundEntry>* found) {
  size_t sep = pattern.find_last_of(u"\\/");
  std::u16string leaf(sep == std::u16string_view::npos ? pattern : pattern.substr(sep + 1));
  std::u16string dirText;
  if (sep != std::u16string_view::npos) dirText = std::u16string(pattern.substr(0, sep == 0 || (sep == 2 && pattern[1] == u':') ? sep + 1 : sep));
  else if (pattern.size() >= 2 && pattern[1] == u':') {
    dirText = std::u16string(pattern.substr(0, 2));
    leaf = leaf.substr(2);
  }
  // A pattern that ends in a separator names no entry.
  if (leaf.empty()) return ERROR_FILE_NOT_FOUND;
  // One hold of the tables covers the whole listing and is passed to every attribute and
  // short-name lookup below.
  Tables tables;
  auto dir = ResolveWinPath(dirText.empty() ? CurrentWinDirectory() : dirText);
  if (!dir) return GetLastError();
  std::error_code ec;
  if (!dir->exists || !std::filesystem::is_directory(dir->host, ec)) return ERROR_PATH_NOT_FOUND;

  // Without wildcards the name is resolved directly rather than matched, and the entry reports the
  // name as it is spelled on disk.
  if (!HasWildcards(leaf)) {
    auto hit = ResolveWinPath(dir->winPath + (dir->winPath.size() > 3 ? u"\\" : u"") + leaf);
    if (!hit || !hit->exists) return ERROR_FILE_NOT_FOUND;
    std::string onDisk = hit->host.filename().string();
    FoundEntry entry;
    if (!Describe(tables, hit->host, FromUtf8(onDisk), ShortNameOf(tables, dir->host, onDisk), &entry))
      return ERROR_FILE_NOT_FOUND;
    found->push_back(std::move(entry));
    return 0;
  }

  // Each entry is paired with its upper-cased name, which is the sort key.
  std::vector<std::pair<std::u16string, FoundEntry>> listed;
  for (auto& item : std::filesystem::directory_iterator(dir->host, ec)) {
    std::string onDisk = item.path().filename().string();
    std::u16string name = FromUtf8(onDisk);
    std::u16string shortName = ShortNameOf(tables, dir->host, onDisk);
    // Windows matches the short name too: "*.htm" finds "page.html" through PAGE~1.HTM.
    if (!MatchesPattern(leaf, name) && (shortName.empty() || !MatchesPattern(leaf, shortName))) continue;
    FoundEntry entry;
    if (Describe(tables, item.path(), name, shortName, &entry)) listed.emplace_back(Upcase(name), std::move(entry));
  }
  // Sorting by upper-cased name keeps case out of the order, so Beta comes after alpha.
  std::sort(listed.begin(), listed.end(), [](auto& a, auto& b) { return a.first < b.first; });
  if (dir->winPath.size() > 3) {
    const char16_t* dots[] = {u".", u".."};
    std::filesystem::path hosts[] = {dir->host, dir->host.parent_path()};
    for (int i = 0; i < 2; ++i) {
      FoundEntry entry;
      if (MatchesPattern(leaf, dots[i]) && Describe(tables, hosts[i], dots[i], u"", &entry))
        found->push_back(std::move(entry));
    }
  }
  for (auto& [key, entry] : listed) found->push_back(std::move(entry));
  // No match at all gives ERROR_FILE_NOT_FOUND.
  return found->empty() ? ERROR_FILE_NOT_FOUND : 0;
}

// Copies one entry into a WIN32_FIND_DATA of either width, with convert giving the names in its
// character type. Example: size 0x100000005 splits into high 1 and low 5.
template <class Data, class Convert>
void Fill(const FoundEntry& e, Data* data, Convert convert) {
  data->dwFileAttributes = e.attributes;
  data->ftCreationTime = e.created;
  data->ftLastAccessTime = e.accessed;
  data->ftLastWriteTime = e.written;
  data->nFileSizeHigh = static_cast<DWORD>(e.size >> 32);
  data->nFileSizeLow = static_cast<DWORD>(e.size);
  data->dwReserved0 = 0;
  data->dwReserved1 = 0;
  auto name = convert(e.name);
  auto shortName = convert(e.shortName);
  using View = std::basic_string_view<typename decltype(name)::value_type>;
  CopyField(data->cFileName, View(name));
  CopyField(data->cAlternateFileName, View(shortName));
}

template <class Data, class Convert>
HANDLE First(LPCWSTR pattern, Data* data, Convert convert) {
  if (!pattern || !data) return Fail(ERROR_INVALID_PARAMETER);
  auto find = std::make_shared<FindObject>();
  // On failure no handle is added. On success the first entry is returned now, and FindNextFile
  // continues from index 1.
  if (DWORD error = Collect(WideView(pattern), &find->entries)) return Fail(error);
  Fill(find->entries[0], data, convert);
  find->next = 1;
  return AddHandle<HANDLE>(find);
}

template <class Data, class Convert>
BOOL Next(HANDLE handle, Data* data, Convert convert) {
  // A handle that is unknown or of another kind returns FALSE here.
  auto find = LookupHandle<FindObject>(handle, HandleKind::FindFile);
  if (!find) return FALSE;
  if (!data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard guard(find->lock);
  // After the last entry, every further call fails with ERROR_NO_MORE_FILES and leaves next as it
  // is.
  if (find->next >= find->entries.size()) {
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  Fill(find->entries[find->next++], data, convert);
  return TRUE;
}

std::u16string Same(const std::u16string& s) { return s; }
std::string Ansi(const std::u16string& s) { return WideToAnsi(s); }

}  // namespace

HANDLE WINAPI FindFirstFileW(LPCWSTR lpFileName, LPWIN32_FIND_DATAW lpFindFileData) {
  return First(lpFileName, lpFindFileData, Same);
}

// The ANSI pattern is widened first, and names are narrowed again through WideToAnsi as each entry
// is filled.
HANDLE WINAPI FindFirstFileA(LPCSTR lpFileName, LPWIN32_FIND_DATAA lpFindFileData) {
  if (!lpFileName) return Fail(ERROR_INVALID_PARAMETER);
  return First(AnsiToWide(lpFileName).c_str(), lpFindFileData, Ansi);
}

BOOL WINAPI FindNextFileW(HANDLE hFindFile, LPWIN32_FIND_DATAW lpFindFileData) {
  return Next(hFindFile, lpFindFileData, Same);
}

BOOL WINAPI FindNextFileA(HANDLE hFindFile, LPWIN32_FIND_DATAA lpFindFileData) {
  return Next(hFindFile, lpFindFileData, Ansi);
}

// Remove checks the kind, so a handle of another kind is not closed here.
BOOL WINAPI FindClose(HANDLE hFindFile) {
  return HandleTable::Instance().Remove(HandleId(hFindFile), HandleKind::FindFile) ? TRUE : FALSE;
}
