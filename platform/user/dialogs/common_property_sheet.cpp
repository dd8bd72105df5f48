// compstui.dll's CommonPropertySheetUIW: asks the caller's sheet function for its pages
// (INIT, with the sheet's callback for adding them), for the sheet's header (GET_INFO_HEADER),
// runs the property sheet, passes results set through the callback back to the function
// (SET_RESULT) and ends with DESTROY. DESTROY follows every INIT, a failed one too, and comes
// after every page has had its release, so what the pages point into may live until then.
#include <win/compstui.h>
#include <winplat/machine/handles.h>
#include <winplat/text/text.h>

#include <vector>

#include "property_sheet_internal.h"

using namespace winplat;
using namespace winplat::user::sheets;

namespace {

struct Session : HandleObject {
  HandleKind Kind() const override { return HandleKind::Other; }
  PFNPROPSHEETUI function = nullptr;
  PROPSHEETUI_INFO* info = nullptr;
  std::vector<HPROPSHEETPAGE> pages;
};

std::shared_ptr<Session> FindSession(HANDLE h) { return h ? LookupHandle<Session>(h, HandleKind::Other) : nullptr; }

LONG_PTR CALLBACK ComPropSheet(HANDLE hComPropSheet, UINT function, LPARAM lParam1, LPARAM lParam2) {
  auto session = FindSession(hComPropSheet);
  if (!session) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  switch (function) {
    case CPSFUNC_ADD_HPROPSHEETPAGE:
      if (!FindPage(reinterpret_cast<HPROPSHEETPAGE>(lParam1))) return 0;
      session->pages.push_back(reinterpret_cast<HPROPSHEETPAGE>(lParam1));
      return lParam1;
    case CPSFUNC_ADD_PROPSHEETPAGEW: {
      HPROPSHEETPAGE page = CreatePropertySheetPageW(reinterpret_cast<LPCPROPSHEETPAGEW>(lParam1));
      if (!page) return 0;
      session->pages.push_back(page);
      return reinterpret_cast<LONG_PTR>(page);
    }
    case CPSFUNC_GET_PAGECOUNT:
      return static_cast<LONG_PTR>(session->pages.size());
    case CPSFUNC_SET_RESULT: {
      // The result reaches the sheet function that opened this sheet.
      SETRESULT_INFO result{sizeof(SETRESULT_INFO), 0, reinterpret_cast<HANDLE>(lParam1), lParam2};
      WORD reason = session->info->Reason;
      session->info->Reason = PROPSHEETUI_REASON_SET_RESULT;
      session->function(session->info, reinterpret_cast<LPARAM>(&result));
      session->info->Reason = reason;
      return 1;
    }
    default:
      SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
      return 0;
  }
}

void ReleasePages(Session& session) {
  for (HPROPSHEETPAGE page : session.pages) DestroyPropertySheetPage(page);
  session.pages.clear();
}

}  // namespace

LONG WINAPI CommonPropertySheetUIW(HWND hWndOwner, PFNPROPSHEETUI pfnPropSheetUI, LPARAM lParam, LPDWORD pResult) {
  if (!pfnPropSheetUI) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return ERR_CPSUI_GETLASTERROR;
  }
  auto session = std::make_shared<Session>();
  HANDLE handle = AddHandle<HANDLE>(session);
  PROPSHEETUI_INFO info{};
  info.cbSize = sizeof info;
  info.Version = PROPSHEETUI_INFO_VERSION;
  info.Reason = PROPSHEETUI_REASON_INIT;
  info.hComPropSheet = handle;
  info.pfnComPropSheet = ComPropSheet;
  info.lParamInit = lParam;
  session->function = pfnPropSheetUI;
  session->info = &info;

  auto destroy = [&](LPARAM closedWithOk) {
    ReleasePages(*session);
    info.Reason = PROPSHEETUI_REASON_DESTROY;
    pfnPropSheetUI(&info, closedWithOk);
    HandleTable::Instance().Remove(HandleId(handle), HandleKind::Other);
    if (pResult) *pResult = static_cast<DWORD>(info.Result);
  };

  if (pfnPropSheetUI(&info, lParam) <= 0) {
    DWORD error = GetLastError();
    destroy(0);
    SetLastError(error ? error : ERROR_INVALID_DATA);
    return ERR_CPSUI_GETLASTERROR;
  }

  std::u16string title;
  PROPSHEETUI_INFO_HEADER header{};
  header.cbSize = sizeof header;
  header.hWndParent = hWndOwner;
  info.Reason = PROPSHEETUI_REASON_GET_INFO_HEADER;
  if (pfnPropSheetUI(&info, reinterpret_cast<LPARAM>(&header)) <= 0 || session->pages.empty()) {
    destroy(0);
    SetLastError(ERROR_INVALID_DATA);
    return ERR_CPSUI_GETLASTERROR;
  }
  if (header.pTitle) title = WideView(header.pTitle);

  PROPSHEETHEADERW sheet{};
  sheet.dwSize = sizeof sheet;
  sheet.dwFlags = (header.Flags & PSUIHDRF_NOAPPLYNOW ? PSH_NOAPPLYNOW : 0) |
                  (header.Flags & PSUIHDRF_PROPTITLE ? PSH_PROPTITLE : 0);
  sheet.hwndParent = header.hWndParent;
  sheet.hInstance = header.hInst;
  sheet.pszCaption = reinterpret_cast<LPCWSTR>(title.c_str());
  // The sheet takes the pages over and releases them when it closes.
  std::vector<HPROPSHEETPAGE> pages = std::move(session->pages);
  session->pages.clear();
  sheet.nPages = static_cast<UINT>(pages.size());
  sheet.phpage = pages.data();
  INT_PTR r = PropertySheetW(&sheet);
  destroy(r > 0 ? 1 : 0);
  if (r < 0) return ERR_CPSUI_GETLASTERROR;
  return r > 0 ? CPSUI_OK : CPSUI_CANCEL;
}
