// The skinned dialogs' backgrounds: a picture kept in a memory device context for the
// dialog's life and stretched over its client area.
#include "statmon.h"

// The client area takes the background's size: the template's dialog units, measured in its
// font, come out smaller, and the skin's lower part would be cut off.
void FitClientToBackground(HWND dialog, int width, int height) {
  RECT rc = {0, 0, width, height};
  AdjustWindowRectEx(&rc, static_cast<DWORD>(GetWindowLongA(dialog, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongA(dialog, GWL_EXSTYLE)));
  SetWindowPos(dialog, nullptr, 0, 0, rc.right - rc.left, rc.bottom - rc.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

DIALOG_BACKGROUND* LoadDialogBackground(HWND dialog, WORD bitmap, int width, int height) {
  FitClientToBackground(dialog, width, height);
  auto* back = static_cast<DIALOG_BACKGROUND*>(LocalAlloc(LPTR, sizeof(DIALOG_BACKGROUND)));
  if (!back) return nullptr;
  back->Width = width;
  back->Height = height;
  // A missing picture leaves the dialog without it; the dialog still works.
  back->Bitmap = LoadBitmapA(g_Monitor.Instance, MAKEINTRESOURCEA(bitmap));
  BITMAP info = {};
  if (back->Bitmap && GetObjectA(back->Bitmap, sizeof info, &info)) {
    back->Memory = CreateCompatibleDC(nullptr);
    back->Old = SelectObject(back->Memory, back->Bitmap);
    back->BitmapWidth = info.bmWidth;
    back->BitmapHeight = info.bmHeight;
  }
  SetWindowLongPtrA(dialog, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(back));
  return back;
}

BOOL EraseDialogBackground(HWND dialog, HDC hdc) {
  auto* back = reinterpret_cast<DIALOG_BACKGROUND*>(GetWindowLongPtrA(dialog, GWLP_USERDATA));
  if (!back || !back->Memory) return FALSE;
  StretchBlt(hdc, 0, 0, back->Width, back->Height, back->Memory, 0, 0, back->BitmapWidth, back->BitmapHeight, SRCCOPY);
  return TRUE;
}

void ReleaseDialogBackground(HWND dialog) {
  auto* back = reinterpret_cast<DIALOG_BACKGROUND*>(GetWindowLongPtrA(dialog, GWLP_USERDATA));
  if (!back) return;
  SetWindowLongPtrA(dialog, GWLP_USERDATA, 0);
  if (back->Memory) {
    SelectObject(back->Memory, back->Old);
    DeleteDC(back->Memory);
  }
  if (back->Bitmap) DeleteObject(back->Bitmap);
  LocalFree(back);
}

// What every skinned dialog does alike: its colours, its background, its buttons and the
// drag by the client area. TRUE (with *result) when the message was one of them.
BOOL HandleSkinnedDialogMessage(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam, INT_PTR* result) {
  HBRUSH hollow = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
  switch (msg) {
    case WM_ERASEBKGND:
      EraseDialogBackground(dialog, reinterpret_cast<HDC>(wParam));
      *result = TRUE;
      return TRUE;
    case WM_CTLCOLORDLG:
      *result = reinterpret_cast<INT_PTR>(hollow);
      return TRUE;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
      SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
      SetTextColor(reinterpret_cast<HDC>(wParam), RGB(0, 0, 0));
      *result = reinterpret_cast<INT_PTR>(hollow);
      return TRUE;
    case WM_DRAWITEM:
      *result = DrawSkinnedButton(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam), dialog == g_Monitor.Dialog);
      return TRUE;
    case WM_LBUTTONDOWN: {
      // A press on the background drags the dialog as its caption would.
      POINT at = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      ClientToScreen(dialog, &at);
      SendMessageA(dialog, WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(at.x, at.y));
      *result = TRUE;
      return TRUE;
    }
    case WM_DESTROY:
      ReleaseDialogBackground(dialog);
      *result = FALSE;
      return FALSE;
  }
  return FALSE;
}
