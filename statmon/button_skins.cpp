// The skinned buttons of the three dialogs: a picture per state, following the mouse with
// the capture. States and tracking belong to the program, so a dialog opened again starts
// where the button was.
#include "statmon.h"

namespace {

// Hover and press pictures, repainted without erasing the background.
#define SKIN_PLAIN 0
#define SKIN_ERASE 1        // invalidates with erasing
#define SKIN_CORNER 2       // minimise and close: hover only from state 0, no pressed picture
#define SKIN_NO_PRESS 3     // the small dialogs' buttons: both presses give state 1

// One row per skinned control: its id, the size in pixels of the copied picture, three bitmap
// resources (Pressed 0 means none, and ButtonPicture then uses Normal) and the kind.
struct BUTTON_SKIN {
  int Control;
  int Width, Height;
  WORD Normal, Hover, Pressed;
  WORD Kind;
};

const BUTTON_SKIN kSkins[] = {
    {IDC_NEXT, 32, 33, IDB_NEXT_N, IDB_NEXT_H, IDB_NEXT_P, SKIN_PLAIN},
    {IDC_PREV, 33, 33, IDB_PREV_N, IDB_PREV_H, IDB_PREV_P, SKIN_PLAIN},
    {IDC_PLAY_STOP, 32, 33, IDB_STOP_N, IDB_STOP_H, IDB_STOP_P, SKIN_ERASE},
    {IDC_CONTINUE, 82, 34, IDB_GO_N, IDB_GO_H, IDB_GO_P, SKIN_PLAIN},
    {IDC_DELETE, 82, 34, IDB_DELETE_N, IDB_DELETE_H, IDB_DELETE_P, SKIN_PLAIN},
    {IDC_TEST_PAGE, 32, 33, IDB_TEST_N, IDB_TEST_H, IDB_TEST_P, SKIN_PLAIN},
    {IDC_ABOUT, 32, 33, IDB_ABOUT_N, IDB_ABOUT_H, IDB_ABOUT_P, SKIN_PLAIN},
    {IDC_MINIMIZE, 25, 22, IDB_MINI_N, IDB_MINI_H, 0, SKIN_CORNER},
    {IDC_CLOSE, 25, 22, IDB_CLOSE_N, IDB_CLOSE_H, 0, SKIN_CORNER},
    {IDC_ABOUT_OK, 82, 34, IDB_OK_N, IDB_OK_H, IDB_OK_P, SKIN_NO_PRESS},
    {IDC_ANSWER_YES, 83, 34, IDB_YES_N, IDB_YES_H, IDB_YES_P, SKIN_NO_PRESS},
    {IDC_ANSWER_NO, 83, 34, IDB_NO_N, IDB_NO_H, IDB_NO_P, SKIN_NO_PRESS},
};
// Also the size of g_buttons, so index i names the same button in kSkins and g_buttons.
constexpr int kSkinCount = sizeof kSkins / sizeof kSkins[0];

// Static storage, so every state starts value-initialised; ResetButtonStates puts them back to
// that.
BUTTON_STATE g_buttons[kSkinCount];

// Linear search by control id; -1 for a control not in kSkins, which every caller checks before
// indexing.
int SkinIndex(int control) {
  for (int i = 0; i < kSkinCount; ++i)
    if (kSkins[i].Control == control) return i;
  return -1;
}

// InstallButtonSkins keeps the previous window procedure in GWLP_USERDATA; a window without one
// gets 0 for every message.
LRESULT CALLBACK ButtonSubclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto previous = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  int i = SkinIndex(GetDlgCtrlID(hwnd));
  if (i < 0 || !previous) return previous ? CallWindowProcA(previous, hwnd, msg, wParam, lParam) : 0;
  const BUTTON_SKIN& skin = kSkins[i];
  BUTTON_STATE& button = g_buttons[i];
  BOOL erase = skin.Kind == SKIN_ERASE;
  switch (msg) {
    case WM_MOUSEMOVE: {
      // Enters hover when tracking has stopped or the capture was lost, unless the button is
      // already hovering; a corner button that is not in its normal state ignores the move.
      if ((!button.Tracking || GetCapture() != hwnd) && button.State != BUTTON_HOVER) {
        if (skin.Kind == SKIN_CORNER && button.State != BUTTON_NORMAL) return 0;
        button.Tracking = 1;
        button.State = BUTTON_HOVER;
        // With the capture, moves outside the button still arrive here, so the branch below can
        // see the mouse leave.
        SetCapture(hwnd);
        InvalidateRect(hwnd, nullptr, erase);
        return 0;
      }
      if (button.State == BUTTON_HOVER) {
        // Under capture, positions left of or above the button are negative; the short cast keeps
        // x = -3 as -3 instead of 65533, so the inside test fails as it should.
        int x = static_cast<short>(LOWORD(lParam)), y = static_cast<short>(HIWORD(lParam));
        RECT rc;
        GetClientRect(hwnd, &rc);
        if (x >= rc.left && x < rc.right && y >= rc.top && y < rc.bottom) return 0;
        button.Tracking = 0;
        button.State = BUTTON_NORMAL;
        InvalidateRect(hwnd, nullptr, erase);
        ReleaseCapture();
      }
      return 0;
    }
    case WM_LBUTTONDOWN:
      // No-press buttons go straight to released, which ButtonPicture draws as the normal picture;
      // corner buttons keep whatever state they had.
      if (skin.Kind == SKIN_NO_PRESS) button.State = BUTTON_RELEASED;
      else if (skin.Kind != SKIN_CORNER) button.State = BUTTON_PRESSED;
      break;
    case WM_LBUTTONUP:
      button.State = BUTTON_RELEASED;
      break;
  }
  // Button messages go on to the previous procedure, so clicks still work; WM_MOUSEMOVE returns
  // above and never reaches it.
  return CallWindowProcA(previous, hwnd, msg, wParam, lParam);
}

}  // namespace

// A non-zero GWLP_USERDATA marks a control already subclassed, so a second call on the same dialog
// does not chain the procedure to itself; controls the dialog lacks are skipped.
void InstallButtonSkins(HWND dialog) {
  for (const BUTTON_SKIN& skin : kSkins) {
    HWND item = GetDlgItem(dialog, skin.Control);
    if (!item || GetWindowLongPtrA(item, GWLP_USERDATA)) continue;
    LONG_PTR previous = SetWindowLongPtrA(item, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ButtonSubclassProc));
    SetWindowLongPtrA(item, GWLP_USERDATA, previous);
  }
}

// nullptr for a control without a skin.
BUTTON_STATE* ButtonState(int control) {
  int i = SkinIndex(control);
  return i < 0 ? nullptr : &g_buttons[i];
}

// The disabled Continue picture is used only when itemState is exactly ODS_DISABLED; combined with
// other flags it falls through to the state's picture. 0 for a control without a skin.
WORD ButtonPicture(int control, UINT itemState) {
  int i = SkinIndex(control);
  if (i < 0) return 0;
  const BUTTON_SKIN& skin = kSkins[i];
  if (control == IDC_CONTINUE && itemState == ODS_DISABLED) return IDB_GO_DISABLED;
  switch (g_buttons[i].State) {
    case BUTTON_PRESSED: return skin.Pressed ? skin.Pressed : skin.Normal;
    case BUTTON_HOVER: return skin.Hover;
    default: return skin.Normal;
  }
}

// FALSE only for a control without a skin, leaving the drawing of that item to the caller; TRUE
// otherwise, even when nothing was drawn.
BOOL DrawSkinnedButton(const DRAWITEMSTRUCT* item, BOOL update) {
  int i = SkinIndex(static_cast<int>(item->CtlID));
  if (i < 0) return FALSE;
  const BUTTON_SKIN& skin = kSkins[i];
  // The corner buttons have no picture for pressed or focused.
  if (skin.Kind == SKIN_CORNER && item->itemState != 0) return TRUE;
  // Lets any pending paint of the button finish before the picture is copied over it.
  if (update) UpdateWindow(item->hwndItem);
  // Loaded on every draw and freed below; a missing bitmap still counts as handled.
  HBITMAP picture = LoadBitmapA(g_Monitor.Instance, MAKEINTRESOURCEA(ButtonPicture(skin.Control, item->itemState)));
  if (!picture) return TRUE;
  HDC memory = CreateCompatibleDC(item->hDC);
  HGDIOBJ old = SelectObject(memory, picture);
  // Source and target sizes are equal, so the picture is copied 1:1 from the top left corner,
  // whatever item->rcItem holds.
  StretchBlt(item->hDC, 0, 0, skin.Width, skin.Height, memory, 0, 0, skin.Width, skin.Height, SRCCOPY);
  SelectObject(memory, old);
  DeleteDC(memory);
  DeleteObject(picture);
  return TRUE;
}

// Every button back to its default state, tracking flag included; a capture still held is not
// released here.
void ResetButtonStates() {
  for (BUTTON_STATE& button : g_buttons) button = BUTTON_STATE{};
}
