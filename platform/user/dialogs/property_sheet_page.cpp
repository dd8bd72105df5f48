// Property-sheet pages: CreatePropertySheetPage copies the caller's record, DestroyPropertySheetPage
// gives the page its release call. A record without a dialog procedure or template is refused.
#include <winplat/text/codepage.h>
#include <winplat/modules/resources.h>
#include <winplat/text/text.h>
#include <winplat/user/user_window.h>

#include <algorithm>
#include <cstring>

#include "property_sheet_internal.h"

using namespace winplat;
using namespace winplat::user;
using namespace winplat::user::sheets;

namespace winplat::user::sheets {

std::shared_ptr<PageObject> FindPage(HPROPSHEETPAGE page) {
  if (!page) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return LookupHandle<PageObject>(page, HandleKind::Other);
}

UINT PageCallback(PageObject& page, HWND hwnd, UINT message) {
  PROPSHEETPAGEW* rec = page.Record();
  if (!(rec->dwFlags & PSP_USECALLBACK) || !rec->pfnCallback) return 1;
  // The A and W records share one layout; the callback gets the record it was given.
  return rec->pfnCallback(hwnd, message, rec);
}

std::optional<DialogLayout> PageLayout(PageObject& page) {
  PROPSHEETPAGEW* rec = page.Record();
  if (rec->dwFlags & PSP_DLGINDIRECT) {
    // An in-memory template carries no size; read it up to a generous bound, as the dialog
    // manager does.
    return ParseDialogTemplate(reinterpret_cast<const BYTE*>(rec->pResource), 1 << 20);
  }
  LPCWSTR name = IS_INTRESOURCE(rec->pszTemplate) ? rec->pszTemplate : reinterpret_cast<LPCWSTR>(page.templateName.c_str());
  auto t = FindDialogTemplate(rec->hInstance, name);
  if (!t) return std::nullopt;
  return ParseDialogTemplate(t->bytes.data, t->bytes.size);
}

SIZE PagePixels(const DialogLayout& d) {
  HFONT font = nullptr;
  if (d.hasFont) {
    LOGFONTW lf{};
    lf.lfHeight = -ScaleUnits(d.pointSize ? d.pointSize : 8, 96, 72);
    lf.lfWeight = d.weight ? d.weight : FW_NORMAL;
    lf.lfCharSet = d.charSet;
    std::copy_n(d.typeface.data(), std::min<size_t>(d.typeface.size(), LF_FACESIZE - 1), lf.lfFaceName);
    font = CreateFontIndirectW(&lf);
  }
  SIZE units = BaseUnitsOf(font ? font : DefaultGuiFont());
  if (font) DeleteObject(font);
  return SIZE{ScaleUnits(d.cx, units.cx, 4), ScaleUnits(d.cy, units.cy, 8)};
}

std::vector<BYTE> WriteDialogTemplate(const DialogLayout& d) {
  std::vector<BYTE> out;
  auto put = [&](const void* p, size_t n) {
    auto* b = static_cast<const BYTE*>(p);
    out.insert(out.end(), b, b + n);
  };
  auto word = [&](WORD v) { put(&v, 2); };
  auto dword = [&](DWORD v) { put(&v, 4); };
  auto text = [&](const std::u16string& s) {
    put(s.data(), s.size() * 2);
    word(0);
  };
  auto nameOrId = [&](const NameOrOrdinal& n) {
    if (n.isOrdinal) {
      word(0xFFFF);
      word(n.ordinal);
    } else {
      text(n.name);
    }
  };
  word(1);
  word(0xFFFF);
  dword(d.helpId);
  dword(d.exStyle);
  dword(d.hasFont ? d.style | DS_SETFONT : d.style & ~static_cast<DWORD>(DS_SETFONT));
  word(static_cast<WORD>(d.items.size()));
  for (short v : {d.x, d.y, d.cx, d.cy}) word(static_cast<WORD>(v));
  nameOrId(d.menu);
  nameOrId(d.windowClass);
  text(d.title);
  if (d.hasFont) {
    word(d.pointSize);
    word(d.weight);
    out.push_back(d.italic ? 1 : 0);
    out.push_back(d.charSet);
    text(d.typeface);
  }
  for (const auto& it : d.items) {
    out.resize((out.size() + 3) & ~size_t(3), 0);
    dword(it.helpId);
    dword(it.exStyle);
    dword(it.style);
    for (short v : {it.x, it.y, it.cx, it.cy}) word(static_cast<WORD>(v));
    dword(it.id);
    nameOrId(it.windowClass);
    nameOrId(it.title);
    word(static_cast<WORD>(it.creationData.size()));
    put(it.creationData.data(), it.creationData.size());
  }
  return out;
}

}  // namespace winplat::user::sheets

namespace {

HPROPSHEETPAGE CreatePage(const void* record, DWORD size, bool unicode) {
  const DWORD minimum = static_cast<DWORD>(unicode ? PROPSHEETPAGEW_V1_SIZE : PROPSHEETPAGEA_V1_SIZE);
  if (!record || size < minimum) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto page = std::make_shared<PageObject>();
  page->record.assign(static_cast<const BYTE*>(record), static_cast<const BYTE*>(record) + size);
  if (page->record.size() < sizeof(PROPSHEETPAGEW)) page->record.resize(sizeof(PROPSHEETPAGEW), 0);
  page->unicode = unicode;
  PROPSHEETPAGEW* rec = page->Record();
  // A page that could never be shown is refused here rather than failing in the sheet.
  if (!rec->pfnDlgProc || !rec->pszTemplate) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto wide = [&](const void* s) {
    return unicode ? std::u16string(WideView(static_cast<LPCWSTR>(s))) : AnsiToWide(static_cast<LPCSTR>(s));
  };
  if (!(rec->dwFlags & PSP_DLGINDIRECT) && !IS_INTRESOURCE(rec->pszTemplate)) page->templateName = wide(rec->pszTemplate);
  if ((rec->dwFlags & PSP_USETITLE) && rec->pszTitle) {
    if (IS_INTRESOURCE(rec->pszTitle)) {
      WCHAR buffer[256] = {};
      LoadStringW(rec->hInstance, static_cast<UINT>(reinterpret_cast<uintptr_t>(rec->pszTitle)), buffer, 256);
      page->title = WideView(buffer);
    } else {
      page->title = wide(rec->pszTitle);
    }
  }
  auto handle = AddHandle<HPROPSHEETPAGE>(page);
  PageCallback(*page, nullptr, PSPCB_ADDREF);
  return handle;
}

}  // namespace

HPROPSHEETPAGE WINAPI CreatePropertySheetPageW(LPCPROPSHEETPAGEW page) {
  return CreatePage(page, page ? page->dwSize : 0, true);
}

HPROPSHEETPAGE WINAPI CreatePropertySheetPageA(LPCPROPSHEETPAGEA page) {
  return CreatePage(page, page ? page->dwSize : 0, false);
}

BOOL WINAPI DestroyPropertySheetPage(HPROPSHEETPAGE handle) {
  auto page = FindPage(handle);
  if (!page) return FALSE;
  HandleTable::Instance().Remove(HandleId(handle), HandleKind::Other);
  if (page->window && IsWindow(page->window)) DestroyWindow(page->window);
  page->window = nullptr;
  PageCallback(*page, nullptr, PSPCB_RELEASE);
  return TRUE;
}
