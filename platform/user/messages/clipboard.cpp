// The clipboard: one per process here (programs of this package only paste what they copied
// themselves). Data are global memory handles the clipboard owns once set; text put in one
// of CF_TEXT and CF_UNICODETEXT can be read in the other.
#include <winplat/text/codepage.h>
#include <winplat/user/user_window.h>

#include <win/memory.h>

#include <cstring>
#include <map>

using namespace winplat;
using namespace winplat::user;

#ifndef ERROR_CLIPBOARD_NOT_OPEN
// Defined only when the platform headers lack it; OpenedByMe sets it when the clipboard is not
// open on the calling thread.
#define ERROR_CLIPBOARD_NOT_OPEN 1418L
#endif

namespace {

// All clipboard state, behind one mutex. open and openTid say which thread holds the clipboard,
// openWindow is the window passed to OpenClipboard and becomes owner at EmptyClipboard, and data
// maps each format to its stored handle, null handles included.
struct Clipboard {
  std::mutex lock;
  bool open = false;
  DWORD openTid = 0;
  HWND openWindow = nullptr;
  HWND owner = nullptr;
  std::map<UINT, HANDLE> data;
};

// A function-local static, so the board is built on first use from whichever thread gets there
// first.
Clipboard& Board() {
  static Clipboard c;
  return c;
}

// Called with c.lock held. An open by another thread counts as not open, so the caller returns
// FALSE or null with the last error set.
bool OpenedByMe(Clipboard& c) {
  if (c.open && c.openTid == CurrentTid()) return true;
  SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
  return false;
}

// Returns a movable global block holding a copy of size bytes, or null when allocation fails.
HANDLE CopyToGlobal(const void* bytes, size_t size) {
  HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, size);
  if (!g) return nullptr;
  if (void* p = GlobalLock(g)) {
    std::memcpy(p, bytes, size);
    GlobalUnlock(g);
  }
  return g;
}

// The other text format made from the one present, kept for later reads.
HANDLE SynthesizeText(Clipboard& c, UINT format) {
  // Unicode text is made from CF_TEXT, falling back to CF_OEMTEXT. A request for CF_TEXT or
  // CF_OEMTEXT is made from CF_UNICODETEXT by the else branch below.
  UINT from = format == CF_UNICODETEXT ? CF_TEXT : CF_UNICODETEXT;
  auto it = c.data.find(from);
  if (it == c.data.end() && format == CF_UNICODETEXT) it = c.data.find(CF_OEMTEXT);
  // A stored null handle counts as absent.
  if (it == c.data.end() || !it->second) return nullptr;
  const void* p = GlobalLock(it->second);
  if (!p) return nullptr;
  // GlobalSize bounds the scans below, so text without a terminator stops at the block's end.
  size_t size = GlobalSize(it->second);
  HANDLE out = nullptr;
  if (format == CF_UNICODETEXT) {
    auto* a = static_cast<const char*>(p);
    // strnlen stops at the first zero or at size. A 6-byte block holding "hello" and its zero
    // gives 5 characters, stored back as 12 bytes with the terminator.
    std::u16string w = AnsiToWide(std::string_view(a, strnlen(a, size)));
    out = CopyToGlobal(w.c_str(), (w.size() + 1) * sizeof(char16_t));
  } else {
    auto* w = static_cast<const char16_t*>(p);
    size_t n = 0;
    while (n < size / sizeof(char16_t) && w[n]) ++n;
    std::string a = WideToAnsi(std::u16string_view(w, n));
    out = CopyToGlobal(a.c_str(), a.size() + 1);
  }
  GlobalUnlock(it->second);
  // The made form is stored, so later reads return the same handle, and EmptyClipboard or new text
  // frees it with the rest.
  if (out) c.data[format] = out;
  return out;
}

bool IsText(UINT f) { return f == CF_TEXT || f == CF_UNICODETEXT || f == CF_OEMTEXT; }

}  // namespace

// Opening again from the thread that holds it succeeds and replaces openWindow. Opens are not
// counted, so one CloseClipboard closes the clipboard.
BOOL WINAPI OpenClipboard(HWND owner) {
  auto& c = Board();
  std::lock_guard g(c.lock);
  if (c.open && c.openTid != CurrentTid()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  c.open = true;
  c.openTid = CurrentTid();
  c.openWindow = owner;
  return TRUE;
}

BOOL WINAPI CloseClipboard(void) {
  auto& c = Board();
  std::lock_guard g(c.lock);
  if (!OpenedByMe(c)) return FALSE;
  c.open = false;
  c.openTid = 0;
  c.openWindow = nullptr;
  return TRUE;
}

// Frees every stored handle and makes the opener's window the owner. GetClipboardOwner keeps
// returning it after the close.
BOOL WINAPI EmptyClipboard(void) {
  auto& c = Board();
  std::lock_guard g(c.lock);
  if (!OpenedByMe(c)) return FALSE;
  for (auto& [f, h] : c.data)
    if (h) GlobalFree(h);
  c.data.clear();
  c.owner = c.openWindow;
  return TRUE;
}

// Once stored, data is freed by EmptyClipboard or when text, or the same format, is set again.
HANDLE WINAPI SetClipboardData(UINT format, HANDLE data) {
  auto& c = Board();
  std::lock_guard g(c.lock);
  if (!OpenedByMe(c)) return nullptr;
  if (format == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // New text replaces every text form; the others are made again when asked for.
  for (UINT f : {CF_TEXT, CF_UNICODETEXT, CF_OEMTEXT}) {
    // Setting a text format drops all three text entries; any other format drops only its own
    // entry. A handle that is set again is not freed.
    if (!IsText(format) && f != format) continue;
    auto it = c.data.find(f);
    if (it == c.data.end()) continue;
    if (it->second && it->second != data) GlobalFree(it->second);
    c.data.erase(it);
  }
  // Setting CF_UNICODETEXT after CF_TEXT leaves only the Unicode entry, and a later
  // GetClipboardData(CF_TEXT) makes ANSI text from it.
  c.data[format] = data;
  return data;
}

HANDLE WINAPI GetClipboardData(UINT format) {
  auto& c = Board();
  std::lock_guard g(c.lock);
  if (!OpenedByMe(c)) return nullptr;
  auto it = c.data.find(format);
  // A stored entry wins, even when its handle is null.
  if (it != c.data.end()) return it->second;
  if (IsText(format)) return SynthesizeText(c, format);
  return nullptr;
}

// Needs no open clipboard. Any stored text format answers yes for all three, because
// GetClipboardData can make the others.
BOOL WINAPI IsClipboardFormatAvailable(UINT format) {
  auto& c = Board();
  std::lock_guard g(c.lock);
  if (c.data.count(format)) return TRUE;
  if (IsText(format))
    for (UINT f : {CF_TEXT, CF_UNICODETEXT, CF_OEMTEXT})
      if (c.data.count(f)) return TRUE;
  return FALSE;
}

// Counts only stored entries, so text forms not yet made are not counted.
int WINAPI CountClipboardFormats(void) {
  auto& c = Board();
  std::lock_guard g(c.lock);
  return static_cast<int>(c.data.size());
}

// std::map keeps formats in ascending order, so upper_bound gives the next format after the one
// passed. Zero starts the walk, and a zero return with ERROR_SUCCESS ends it.
UINT WINAPI EnumClipboardFormats(UINT format) {
  auto& c = Board();
  std::lock_guard g(c.lock);
  if (!OpenedByMe(c)) return 0;
  SetLastError(ERROR_SUCCESS);
  auto it = format == 0 ? c.data.begin() : c.data.upper_bound(format);
  return it == c.data.end() ? 0 : it->first;
}

HWND WINAPI GetClipboardOwner(void) {
  auto& c = Board();
  std::lock_guard g(c.lock);
  return c.owner;
}

HWND WINAPI GetOpenClipboardWindow(void) {
  auto& c = Board();
  std::lock_guard g(c.lock);
  return c.open ? c.openWindow : nullptr;
}

namespace winplat::user {

// Opens with no window, so the owner stays as it is. Returns empty when another thread holds the
// clipboard or no text is present.
std::u16string ClipboardText() {
  std::u16string out;
  if (!OpenClipboard(nullptr)) return out;
  if (HANDLE h = GetClipboardData(CF_UNICODETEXT)) {
    if (auto* p = static_cast<const char16_t*>(GlobalLock(h))) {
      // Counts char16_t units up to the block's size while looking for the terminator.
      size_t max = GlobalSize(h) / sizeof(char16_t);
      size_t n = 0;
      while (n < max && p[n]) ++n;
      out.assign(p, n);
      GlobalUnlock(h);
    }
  }
  CloseClipboard();
  return out;
}

// EmptyClipboard makes owner the clipboard's owner. The copy in t supplies the terminator that a
// string_view may lack.
bool SetClipboardText(HWND owner, std::u16string_view text) {
  if (!OpenClipboard(owner)) return false;
  EmptyClipboard();
  std::u16string t(text);
  HANDLE h = CopyToGlobal(t.c_str(), (t.size() + 1) * sizeof(char16_t));
  // ok is false when allocation fails or SetClipboardData refuses the handle.
  bool ok = h && SetClipboardData(CF_UNICODETEXT, h);
  CloseClipboard();
  return ok;
}

}  // namespace winplat::user
