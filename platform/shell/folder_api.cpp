// SHGetSpecialFolderLocation/Path, SHGetFolderPath, SHGetPathFromIDList and item lists.
#include <winplat/text/codepage.h>
#include <winplat/machine/paths.h>
#include <winplat/shell/shell_folders.h>
#include <winplat/text/text.h>

#include <cstring>

namespace winplat::shell {
namespace {

// One item: cb, the tag 'R' 'V', a kind ('P' path, 'V' virtual folder), then for a path
// the UTF-16 text with its terminator, for a virtual folder its CSIDL as one WCHAR.
constexpr size_t kHeader = sizeof(USHORT) + 3;

// Builds a one-item list, cb bytes of item then a zero USHORT ending the list: path "C:\a" plus
// terminator is 5 units, so cb is 5 + 10 = 15 and 17 bytes are allocated.
LPITEMIDLIST MakeItem(char kind, std::u16string_view payload) {
  size_t cb = kHeader + payload.size() * sizeof(char16_t);
  // cb is stored in a USHORT, so a longer payload cannot be encoded and yields null.
  if (cb > 0xFFFF) return nullptr;
  auto* p = static_cast<BYTE*>(CoTaskMemAlloc(cb + sizeof(USHORT)));
  if (!p) return nullptr;
  USHORT size = static_cast<USHORT>(cb);
  std::memcpy(p, &size, sizeof size);
  p[2] = 'R';
  p[3] = 'V';
  p[4] = static_cast<BYTE>(kind);
  // The payload starts at offset 5, an odd address, so it is copied bytewise rather than written
  // as char16_t.
  std::memcpy(p + kHeader, payload.data(), payload.size() * sizeof(char16_t));
  USHORT end = 0;
  std::memcpy(p + cb, &end, sizeof end);
  return reinterpret_cast<LPITEMIDLIST>(p);
}

struct Item {
  char kind = 0;  // 0 for the empty list
  std::u16string payload;
};

// Reads only the first item of the list.
std::optional<Item> ReadItem(LPCITEMIDLIST pidl) {
  if (!pidl) return std::nullopt;
  auto* p = reinterpret_cast<const BYTE*>(pidl);
  USHORT cb;
  std::memcpy(&cb, p, sizeof cb);
  // A zero cb is the empty list, returned as kind 0.
  if (cb == 0) return Item{};
  // A cb below the header is rejected before the tag bytes are read, and the payload must be whole
  // UTF-16 units.
  if (cb < kHeader || p[2] != 'R' || p[3] != 'V' || (cb - kHeader) % 2 != 0) return std::nullopt;
  Item item;
  item.kind = static_cast<char>(p[4]);
  item.payload.resize((cb - kHeader) / 2);
  std::memcpy(item.payload.data(), p + kHeader, cb - kHeader);
  if (item.kind == 'P') {
    // A path must carry its terminator, which is then removed; a virtual item must hold exactly
    // one unit.
    if (item.payload.empty() || item.payload.back() != u'\0') return std::nullopt;
    item.payload.pop_back();
  } else if (item.kind != 'V' || item.payload.size() != 1) {
    return std::nullopt;
  }
  return item;
}

// Strips the CSIDL flag bits, leaving the folder number.
int FolderOf(int nFolder) { return nFolder & ~CSIDL_FLAG_MASK; }

bool FolderExists(const std::u16string& path) {
  auto resolved = ResolveWinPath(path);
  std::error_code ec;
  return resolved && resolved->exists && std::filesystem::is_directory(resolved->host, ec);
}

bool MakeFolder(const std::u16string& path) {
  auto resolved = ResolveWinPath(path);
  std::error_code ec;
  // create_directories returns false without an error when the folder already exists, so !ec
  // counts that as success.
  return resolved && (std::filesystem::create_directories(resolved->host, ec) || !ec);
}

template <class Char>
bool CopyOut(const std::u16string& path, Char* out) {
  if constexpr (sizeof(Char) == 1) {
    // The limit is checked on the converted text, whose byte count can differ from the UTF-16
    // length; MAX_PATH includes the terminator.
    std::string text = WideToAnsi(path);
    if (text.size() >= MAX_PATH) return false;
    std::memcpy(out, text.c_str(), text.size() + 1);
  } else {
    if (path.size() >= MAX_PATH) return false;
    std::memcpy(out, path.c_str(), (path.size() + 1) * sizeof(char16_t));
  }
  return true;
}

template <class Char>
BOOL SpecialFolderPathImpl(Char* out, int nFolder, BOOL create) {
  if (!out) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto path = SpecialFolderPath(FolderOf(nFolder));
  if (!path) return FALSE;
  // Creation is tried only when asked for and the folder is missing.
  if (create && !FolderExists(*path) && !MakeFolder(*path)) return FALSE;
  return CopyOut(*path, out) ? TRUE : FALSE;
}

template <class Char>
HRESULT FolderPathImpl(int csidl, Char* out, HRESULT missing) {
  if (!out) return E_INVALIDARG;
  auto path = SpecialFolderPath(FolderOf(csidl));
  if (!path) return E_INVALIDARG;
  // The path is written out before the folder is checked, so the caller gets it even when the
  // result reports a missing folder.
  if (!CopyOut(*path, out)) return E_FAIL;
  // With CSIDL_FLAG_DONT_VERIFY the result is S_OK whether or not the folder exists.
  if (FolderExists(*path) || (csidl & CSIDL_FLAG_DONT_VERIFY)) return S_OK;
  // A missing folder without CSIDL_FLAG_CREATE returns the caller's code: S_FALSE from the ANSI
  // entry point, E_FAIL from the wide one.
  if (!(csidl & CSIDL_FLAG_CREATE)) return missing;
  return MakeFolder(*path) ? S_OK : E_FAIL;
}

template <class Char>
BOOL PathFromIdListImpl(LPCITEMIDLIST pidl, Char* out) {
  if (!out) return FALSE;
  // The output is emptied first, so a failed lookup leaves an empty string.
  out[0] = 0;
  auto path = IdListPath(pidl);
  return path && CopyOut(*path, out) ? TRUE : FALSE;
}

}  // namespace

LPITEMIDLIST MakePathIdList(std::u16string_view path) {
  std::u16string payload(path);
  // The terminator is stored inside the payload; ReadItem requires it and strips it.
  payload.push_back(u'\0');
  return MakeItem('P', payload);
}

// The CSIDL value is stored as a single UTF-16 unit.
LPITEMIDLIST MakeVirtualIdList(int csidl) { return MakeItem('V', std::u16string(1, static_cast<char16_t>(csidl))); }

std::optional<std::u16string> IdListPath(LPCITEMIDLIST pidl) {
  auto item = ReadItem(pidl);
  if (!item) return std::nullopt;
  // The empty list stands for the desktop and maps to the desktop directory.
  if (item->kind == 0) return SpecialFolderPath(CSIDL_DESKTOPDIRECTORY);
  if (item->kind == 'P') return item->payload;
  // Virtual folders have no file-system path.
  return std::nullopt;
}

}  // namespace winplat::shell

using namespace winplat::shell;

extern "C" {

HRESULT WINAPI SHGetSpecialFolderLocation(HWND, int nFolder, LPITEMIDLIST* ppidl) {
  if (!ppidl) return E_INVALIDARG;
  *ppidl = nullptr;
  // Flag bits such as CSIDL_FLAG_CREATE are ignored here.
  int csidl = nFolder & ~CSIDL_FLAG_MASK;
  LPITEMIDLIST pidl = nullptr;
  if (csidl == CSIDL_DESKTOP) {
    // The desktop is the empty list, one zero cb, which IdListPath maps back to the desktop
    // directory.
    pidl = static_cast<LPITEMIDLIST>(CoTaskMemAlloc(sizeof(USHORT)));
    if (pidl) pidl->mkid.cb = 0;
  } else if (IsVirtualFolder(csidl)) {
    pidl = MakeVirtualIdList(csidl);
  } else if (auto path = SpecialFolderPath(csidl)) {
    pidl = MakePathIdList(*path);
  } else {
    // An unknown folder fails before anything is allocated.
    return E_INVALIDARG;
  }
  if (!pidl) return E_OUTOFMEMORY;
  *ppidl = pidl;
  return S_OK;
}

BOOL WINAPI SHGetPathFromIDListA(LPCITEMIDLIST pidl, LPSTR pszPath) { return PathFromIdListImpl(pidl, pszPath); }
BOOL WINAPI SHGetPathFromIDListW(LPCITEMIDLIST pidl, LPWSTR pszPath) { return PathFromIdListImpl(pidl, pszPath); }

BOOL WINAPI SHGetSpecialFolderPathA(HWND, LPSTR lpszPath, int nFolder, BOOL fCreate) {
  return SpecialFolderPathImpl(lpszPath, nFolder, fCreate);
}
BOOL WINAPI SHGetSpecialFolderPathW(HWND, LPWSTR lpszPath, int nFolder, BOOL fCreate) {
  return SpecialFolderPathImpl(lpszPath, nFolder, fCreate);
}

HRESULT WINAPI SHGetFolderPathA(HWND, int csidl, HANDLE, DWORD, LPSTR pszPath) {
  return FolderPathImpl(csidl, pszPath, S_FALSE);
}
HRESULT WINAPI SHGetFolderPathW(HWND, int csidl, HANDLE, DWORD, LPWSTR pszPath) {
  return FolderPathImpl(csidl, pszPath, E_FAIL);
}

// Item lists come from CoTaskMemAlloc, so CoTaskMemFree releases them; a pointer it never gave out
// is ignored.
void WINAPI ILFree(LPITEMIDLIST pidl) { CoTaskMemFree(pidl); }

}  // extern "C"
