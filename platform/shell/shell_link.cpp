// The shell link object: IShellLinkA and IShellLinkW for its fields, IPersistFile to save
// and load it.
#include "shell_link.h"

#include "link_format.h"

#include <winplat/text/codepage.h>
#include <winplat/machine/paths.h>
#include <winplat/shell/shell_folders.h>
#include <winplat/text/text.h>

#include <atomic>
#include <iterator>
#include <type_traits>
#include <cstring>

namespace winplat::shell {
namespace {

HRESULT LastErrorResult() {
  DWORD error = GetLastError();
  return error ? HRESULT_FROM_WIN32(error) : E_FAIL;
}

// Copies a field into a caller's buffer of cch bytes, cut to fit as the shell does.
HRESULT CopyField(const std::u16string& value, LPSTR out, int cch) {
  if (!out || cch <= 0) return E_INVALIDARG;
  std::string text = WideToAnsi(value);
  size_t n = std::min(text.size(), static_cast<size_t>(cch - 1));
  // Never cut a double-byte character in two.
  size_t keep = 0;
  UINT cp = ResolveCodePage(RV_CP_ACP);
  for (size_t i = 0; i < n;) {
    size_t step = IsLeadByte(cp, static_cast<BYTE>(text[i])) && i + 1 < text.size() ? 2 : 1;
    if (i + step > n) break;
    i += step;
    keep = i;
  }
  std::memcpy(out, text.data(), keep);
  out[keep] = '\0';
  return S_OK;
}

// The same for a wide buffer of cch characters.
HRESULT CopyField(const std::u16string& value, LPWSTR out, int cch) {
  if (!out || cch <= 0) return E_INVALIDARG;
  size_t keep = std::min(value.size(), static_cast<size_t>(cch - 1));
  // Never cut a surrogate pair in two.
  if (keep > 0 && keep < value.size() && value[keep - 1] >= 0xD800 && value[keep - 1] < 0xDC00) --keep;
  std::memcpy(out, value.data(), keep * sizeof(WCHAR));
  out[keep] = 0;
  return S_OK;
}

class ShellLink final : public IShellLinkA, public IShellLinkW, public IPersistFile {
 public:
  // IUnknown
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IShellLinkA)) {
      *ppv = static_cast<IShellLinkA*>(this);
    } else if (IsEqualIID(riid, IID_IShellLinkW)) {
      *ppv = static_cast<IShellLinkW*>(this);
    } else if (IsEqualIID(riid, IID_IPersistFile) || IsEqualIID(riid, IID_IPersist)) {
      *ppv = static_cast<IPersistFile*>(this);
    } else {
      *ppv = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }

  // IShellLinkA
  HRESULT GetPath(LPSTR pszFile, int cch, WIN32_FIND_DATAA* pfd, DWORD fFlags) override {
    return PathInto(pszFile, cch, pfd, fFlags);
  }
  HRESULT GetIDList(LPITEMIDLIST* ppidl) override {
    if (!ppidl) return E_INVALIDARG;
    *ppidl = nullptr;
    if (link_.path.empty()) return S_FALSE;
    *ppidl = MakePathIdList(link_.path);
    return *ppidl ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT SetIDList(LPCITEMIDLIST pidl) override {
    auto path = IdListPath(pidl);
    if (!path) return E_INVALIDARG;
    return SetPathW(*path);
  }
  HRESULT GetDescription(LPSTR pszName, int cch) override { return CopyField(link_.description, pszName, cch); }
  HRESULT SetDescription(LPCSTR pszName) override { return SetText(pszName, &link_.description); }
  HRESULT GetWorkingDirectory(LPSTR pszDir, int cch) override { return CopyField(link_.workingDirectory, pszDir, cch); }
  HRESULT SetWorkingDirectory(LPCSTR pszDir) override { return SetText(pszDir, &link_.workingDirectory); }
  HRESULT GetArguments(LPSTR pszArgs, int cch) override { return CopyField(link_.arguments, pszArgs, cch); }
  HRESULT SetArguments(LPCSTR pszArgs) override { return SetText(pszArgs, &link_.arguments); }
  HRESULT GetHotkey(WORD* pwHotkey) override {
    if (!pwHotkey) return E_INVALIDARG;
    *pwHotkey = link_.hotkey;
    return S_OK;
  }
  HRESULT SetHotkey(WORD wHotkey) override {
    link_.hotkey = wHotkey;
    dirty_ = true;
    return S_OK;
  }
  HRESULT GetShowCmd(int* piShowCmd) override {
    if (!piShowCmd) return E_INVALIDARG;
    *piShowCmd = link_.showCommand;
    return S_OK;
  }
  HRESULT SetShowCmd(int iShowCmd) override {
    link_.showCommand = iShowCmd;
    dirty_ = true;
    return S_OK;
  }
  HRESULT GetIconLocation(LPSTR pszIconPath, int cch, int* piIcon) override { return IconInto(pszIconPath, cch, piIcon); }
  HRESULT SetIconLocation(LPCSTR pszIconPath, int iIcon) override { return SetIcon(pszIconPath, iIcon); }
  HRESULT SetRelativePath(LPCSTR pszPathRel, DWORD) override { return pszPathRel ? S_OK : E_INVALIDARG; }
  HRESULT Resolve(HWND, DWORD) override {
    if (link_.path.empty()) return S_OK;
    return GetFileAttributesW(link_.path.c_str()) == INVALID_FILE_ATTRIBUTES ? S_FALSE : S_OK;
  }
  HRESULT SetPath(LPCSTR pszFile) override {
    if (!pszFile) return E_INVALIDARG;
    return SetPathW(AnsiToWide(pszFile));
  }

  // IShellLinkW: the same fields without a code page between.
  HRESULT GetPath(LPWSTR pszFile, int cch, WIN32_FIND_DATAW* pfd, DWORD fFlags) override {
    return PathInto(pszFile, cch, pfd, fFlags);
  }
  HRESULT GetDescription(LPWSTR pszName, int cch) override { return CopyField(link_.description, pszName, cch); }
  HRESULT SetDescription(LPCWSTR pszName) override { return SetText(pszName, &link_.description); }
  HRESULT GetWorkingDirectory(LPWSTR pszDir, int cch) override { return CopyField(link_.workingDirectory, pszDir, cch); }
  HRESULT SetWorkingDirectory(LPCWSTR pszDir) override { return SetText(pszDir, &link_.workingDirectory); }
  HRESULT GetArguments(LPWSTR pszArgs, int cch) override { return CopyField(link_.arguments, pszArgs, cch); }
  HRESULT SetArguments(LPCWSTR pszArgs) override { return SetText(pszArgs, &link_.arguments); }
  HRESULT GetIconLocation(LPWSTR pszIconPath, int cch, int* piIcon) override { return IconInto(pszIconPath, cch, piIcon); }
  HRESULT SetIconLocation(LPCWSTR pszIconPath, int iIcon) override { return SetIcon(pszIconPath, iIcon); }
  HRESULT SetRelativePath(LPCWSTR pszPathRel, DWORD) override { return pszPathRel ? S_OK : E_INVALIDARG; }
  HRESULT SetPath(LPCWSTR pszFile) override {
    if (!pszFile) return E_INVALIDARG;
    return SetPathW(std::u16string(WideView(pszFile)));
  }

  // IPersistFile
  HRESULT GetClassID(CLSID* pClassID) override {
    if (!pClassID) return E_POINTER;
    *pClassID = CLSID_ShellLink;
    return S_OK;
  }
  HRESULT IsDirty() override { return dirty_ ? S_OK : S_FALSE; }
  HRESULT Load(LPCOLESTR pszFileName, DWORD) override {
    if (!pszFileName) return E_INVALIDARG;
    std::u16string file(WideView(pszFileName));
    std::string bytes;
    if (!ReadWholeFile(file, &bytes)) return LastErrorResult();
    auto link = ParseLink(bytes);
    if (!link) return E_FAIL;
    link_ = *link;
    current_ = file;
    dirty_ = false;
    return S_OK;
  }
  HRESULT Save(LPCOLESTR pszFileName, BOOL fRemember) override {
    std::u16string file = pszFileName ? std::u16string(WideView(pszFileName)) : current_;
    if (file.empty()) return E_INVALIDARG;
    if (!WriteWholeFile(file, FormatLink(link_))) return LastErrorResult();
    if (fRemember || !pszFileName) {
      current_ = file;
      dirty_ = false;
    }
    return S_OK;
  }
  HRESULT SaveCompleted(LPCOLESTR) override { return S_OK; }
  HRESULT GetCurFile(LPOLESTR* ppszFileName) override {
    if (!ppszFileName) return E_POINTER;
    *ppszFileName = nullptr;
    if (current_.empty()) return S_FALSE;
    auto* copy = static_cast<LPOLESTR>(CoTaskMemAlloc((current_.size() + 1) * sizeof(OLECHAR)));
    if (!copy) return E_OUTOFMEMORY;
    std::memcpy(copy, current_.c_str(), (current_.size() + 1) * sizeof(OLECHAR));
    *ppszFileName = copy;
    return S_OK;
  }

 private:
  HRESULT SetText(LPCSTR text, std::u16string* field) {
    if (!text) return E_INVALIDARG;
    *field = AnsiToWide(text);
    dirty_ = true;
    return S_OK;
  }
  HRESULT SetText(LPCWSTR text, std::u16string* field) {
    if (!text) return E_INVALIDARG;
    *field = std::u16string(WideView(text));
    dirty_ = true;
    return S_OK;
  }
  // GetPath in either character set: the path, and the target's find data when it exists
  // (its name alone when it does not).
  template <class Char, class FindData>
  HRESULT PathInto(Char* file, int cch, FindData* pfd, DWORD flags) {
    if (pfd) std::memset(pfd, 0, sizeof *pfd);
    HRESULT hr = CopyField(PathAsAsked(flags), file, cch);
    if (FAILED(hr)) return hr;
    if (link_.path.empty()) return S_FALSE;
    if (pfd) {
      HANDLE find;
      if constexpr (std::is_same_v<Char, char>) find = FindFirstFileA(WideToAnsi(link_.path).c_str(), pfd);
      else find = FindFirstFileW(link_.path.c_str(), pfd);
      if (find != INVALID_HANDLE_VALUE) {
        FindClose(find);
      } else {
        std::memset(pfd, 0, sizeof *pfd);
        CopyField(WinLeaf(link_.path), pfd->cFileName, static_cast<int>(std::size(pfd->cFileName)));
      }
    }
    return S_OK;
  }
  template <class Char>
  HRESULT IconInto(Char* path, int cch, int* index) {
    if (!index) return E_INVALIDARG;
    *index = link_.iconIndex;
    return CopyField(link_.iconLocation, path, cch);
  }
  template <class Char>
  HRESULT SetIcon(const Char* path, int index) {
    HRESULT hr = SetText(path, &link_.iconLocation);
    if (SUCCEEDED(hr)) link_.iconIndex = index;
    return hr;
  }
  // The target's path, in its short form when asked.
  std::u16string PathAsAsked(DWORD flags) const {
    std::u16string path = link_.path;
    if ((flags & SLGP_SHORTPATH) && !path.empty()) {
      WCHAR shortPath[MAX_PATH];
      DWORD n = GetShortPathNameW(path.c_str(), shortPath, MAX_PATH);
      if (n > 0 && n < MAX_PATH) path.assign(shortPath, n);
    }
    return path;
  }
  HRESULT SetPathW(const std::u16string& path) {
    if (path.size() >= MAX_PATH) return E_INVALIDARG;
    link_.path = path;
    dirty_ = true;
    return S_OK;
  }

  std::atomic<ULONG> refs_{1};
  LinkData link_;
  std::u16string current_;
  bool dirty_ = false;
};

}  // namespace

HRESULT CreateShellLink(REFIID riid, void** ppv) {
  auto* link = new ShellLink();
  HRESULT hr = link->QueryInterface(riid, ppv);
  link->Release();
  return hr;
}

}  // namespace winplat::shell
