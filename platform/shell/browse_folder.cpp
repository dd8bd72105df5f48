// SHBrowseForFolder in printer mode: a modal dialog listing the printers other computers
// share, with the caller's title above the list; the callback hears BFFM_INITIALIZED.
#include <win/windows.h>
#include <winplat/text/codepage.h>
#include <winplat/shell/shell_folders.h>
#include <winplat/text/text.h>

#include "network_table.h"

#include <cstring>
#include <string>
#include <vector>

using namespace winplat;

namespace {

// Control IDs shared by the template and BrowseProc, which finds the title text and the list by
// them.
constexpr WORD kTitleId = 0x3742, kListId = 0x3741;

// State for one dialog run: BrowseImpl fills the inputs, BrowseProc reads them on WM_INITDIALOG
// and writes picked, the chosen list index, which stays -1 on cancel.
struct Browse {
  std::u16string title;
  BFFCALLBACK callback = nullptr;
  LPARAM data = 0;
  std::vector<std::u16string> printers;
  int picked = -1;
};

// Appends by resize and copy: GCC 12 at -O3 sees an overflow in vector::insert from a record.
void Append(std::vector<BYTE>& t, const void* record, size_t size) {
  size_t at = t.size();
  t.resize(at + size);
  std::memcpy(t.data() + at, record, size);
}
// Each DLGITEMTEMPLATE must start on a four-byte boundary, so zero bytes pad the buffer up to one.
void Align(std::vector<BYTE>& t) {
  while (t.size() % 4) t.push_back(0);
}
// Little-endian, the byte order of every template field.
void Word(std::vector<BYTE>& t, WORD w) {
  t.push_back(static_cast<BYTE>(w & 0xFF));
  t.push_back(static_cast<BYTE>(w >> 8));
}
// Zero-terminated UTF-16, the form the template uses for its title, font name and item texts.
void Text(std::vector<BYTE>& t, std::u16string_view s) {
  for (char16_t c : s) Word(t, static_cast<WORD>(c));
  Word(t, 0);
}
void Item(std::vector<BYTE>& t, DWORD style, short x, short y, short cx, short cy, WORD id, WORD cls,
          std::u16string_view text) {
  Align(t);
  // WS_CHILD and WS_VISIBLE are added to every item, so callers pass only control-specific styles.
  DLGITEMTEMPLATE item{static_cast<DWORD>(style | WS_CHILD | WS_VISIBLE), 0, x, y, cx, cy, id};
  Append(t, &item, sizeof item);
  // 0xFFFF marks the class as a predefined-class atom, which follows, rather than a name.
  Word(t, 0xFFFF);
  Word(t, cls);
  Text(t, text);
  // Zero bytes of creation data close the item.
  Word(t, 0);
}

std::vector<BYTE> Template() {
  std::vector<BYTE> t;
  // The 4 is the item count and must match the four Item calls below; the last two numbers are
  // width and height in dialog units.
  DLGTEMPLATE head{static_cast<DWORD>(DS_MODALFRAME | DS_SETFONT | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU), 0, 4, 0, 0, 212, 188};
  Append(t, &head, sizeof head);
  Word(t, 0);  // no menu
  Word(t, 0);  // the dialog class
  Text(t, u"Browse for Printer");
  // Point size, present because DS_SETFONT is set; the face name follows.
  Word(t, 8);
  Text(t, u"MS Shell Dlg");
  Item(t, SS_LEFT, 7, 7, 198, 20, kTitleId, 0x0082, u"");
  // Without LBS_SORT the list keeps insertion order, so a list index is also an index into
  // Browse::printers.
  Item(t, LBS_NOTIFY | WS_BORDER | WS_VSCROLL | WS_TABSTOP, 7, 30, 198, 130, kListId, 0x0083, u"");
  Item(t, BS_DEFPUSHBUTTON | WS_TABSTOP, 98, 167, 50, 14, IDOK, 0x0080, u"OK");
  Item(t, BS_PUSHBUTTON | WS_TABSTOP, 155, 167, 50, 14, IDCANCEL, 0x0080, u"Cancel");
  return t;
}

INT_PTR CALLBACK BrowseProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Null until WM_INITDIALOG stores the Browse pointer in DWLP_USER; the WM_COMMAND branches rely
  // on it being set by then.
  auto* b = reinterpret_cast<Browse*>(GetWindowLongPtrW(dialog, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG: {
      // lParam is the &b that BrowseImpl passes to DialogBoxIndirectParamW.
      b = reinterpret_cast<Browse*>(lParam);
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      SetDlgItemTextW(dialog, kTitleId, reinterpret_cast<LPCWSTR>(b->title.c_str()));
      for (auto& name : b->printers)
        SendDlgItemMessageW(dialog, kListId, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
      // The callback sees the dialog only after the title and list are filled.
      if (b->callback) b->callback(dialog, BFFM_INITIALIZED, 0, b->data);
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        LRESULT sel = SendDlgItemMessageW(dialog, kListId, LB_GETCURSEL, 0, 0);
        if (sel == LB_ERR) return TRUE;  // nothing picked yet: OK does nothing
        b->picked = static_cast<int>(sel);
        EndDialog(dialog, IDOK);
        return TRUE;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      return FALSE;
    default: return FALSE;
  }
}

// The picked printer's item list, with its share name as the display name; null when the
// user cancelled or the request is not one this browser serves.
template <class Info>
LPITEMIDLIST BrowseImpl(Info* info, std::u16string title, std::u16string* display) {
  // Only printer requests are served; a null info or any request without BIF_BROWSEFORPRINTER
  // fails with ERROR_INVALID_PARAMETER.
  if (!info || !(info->ulFlags & BIF_BROWSEFORPRINTER)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  Browse b;
  b.title = std::move(title);
  b.callback = info->lpfn;
  b.data = info->lParam;
  // Only print resources from the network table are listed, each by its remote name.
  for (auto& r : network::Read().resources)
    if (r.type == RESOURCETYPE_PRINT) b.printers.push_back(r.remoteName);
  std::vector<BYTE> t = Template();
  INT_PTR result = DialogBoxIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(t.data()), info->hwndOwner,
                                           BrowseProc, reinterpret_cast<LPARAM>(&b));
  // The range check keeps the index within the collected printers before it is used.
  if (result != IDOK || b.picked < 0 || static_cast<size_t>(b.picked) >= b.printers.size()) return nullptr;
  const std::u16string& remote = b.printers[static_cast<size_t>(b.picked)];
  // The display name is the text after the last backslash: "\\srv\p1" gives "p1", and a name with
  // no backslash is used whole.
  size_t slash = remote.find_last_of(u'\\');
  *display = slash == std::u16string::npos ? remote : remote.substr(slash + 1);
  return shell::MakeNetworkPrinterIdList(remote);
}

}  // namespace

LPITEMIDLIST WINAPI SHBrowseForFolderW(LPBROWSEINFOW lpbi) {
  std::u16string display;
  // The title is copied before BrowseImpl runs; a null lpbi or title becomes an empty string.
  LPITEMIDLIST result =
      BrowseImpl(lpbi, lpbi && lpbi->lpszTitle ? std::u16string(WideView(lpbi->lpszTitle)) : u"", &display);
  if (result && lpbi->pszDisplayName) {
    // The display buffer is taken as MAX_PATH units, so the name is cut to MAX_PATH - 1 and always
    // terminated.
    size_t n = std::min<size_t>(display.size(), MAX_PATH - 1);
    std::memcpy(lpbi->pszDisplayName, display.data(), n * sizeof(char16_t));
    lpbi->pszDisplayName[n] = 0;
  }
  return result;
}

LPITEMIDLIST WINAPI SHBrowseForFolderA(LPBROWSEINFOA lpbi) {
  std::u16string display;
  std::u16string title;
  if (lpbi && lpbi->lpszTitle) {
    // With length -1 the count includes the terminator, so n of 1 means an empty title and 0 a
    // failure; both leave title empty.
    int n = MultiByteToWideChar(CP_ACP, 0, lpbi->lpszTitle, -1, nullptr, 0);
    if (n > 1) {
      title.resize(static_cast<size_t>(n));
      MultiByteToWideChar(CP_ACP, 0, lpbi->lpszTitle, -1, reinterpret_cast<LPWSTR>(title.data()), n);
      // Drops the terminator: "Pick" gives n of 5 and a title of 4 units.
      title.resize(static_cast<size_t>(n - 1));
    }
  }
  LPITEMIDLIST result = BrowseImpl(lpbi, title, &display);
  // Length -1 converts the terminator too; output is limited to MAX_PATH bytes.
  if (result && lpbi->pszDisplayName)
    WideCharToMultiByte(CP_ACP, 0, reinterpret_cast<LPCWSTR>(display.c_str()), -1, lpbi->pszDisplayName, MAX_PATH, nullptr,
                        nullptr);
  return result;
}
