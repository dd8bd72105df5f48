#include "afx_state.h"

#include <cstdio>

using afx::detail::CurrentMessage;
using afx::detail::State;

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()

// ---- The window map ----------------------------------------------------------------------------

CWnd* CWnd::FromHandlePermanent(HWND hwnd) {
  if (!hwnd) return nullptr;
  auto& s = State();
  std::lock_guard guard(s.lock);
  auto it = s.permanent.find(hwnd);
  return it == s.permanent.end() ? nullptr : it->second;
}

CWnd* CWnd::FromHandle(HWND hwnd) {
  if (!hwnd) return nullptr;
  if (CWnd* p = FromHandlePermanent(hwnd)) return p;
  auto& s = State();
  std::lock_guard guard(s.lock);
  auto& slot = s.temporary[{GetCurrentThreadId(), hwnd}];
  if (!slot) {
    slot = std::make_unique<CWnd>();
    slot->m_hWnd = hwnd;
  }
  return slot.get();
}

BOOL CWnd::Attach(HWND hwnd) {
  if (!hwnd || m_hWnd || !::IsWindow(hwnd)) return FALSE;
  auto& s = State();
  std::lock_guard guard(s.lock);
  if (s.permanent.count(hwnd)) return FALSE;
  s.permanent[hwnd] = this;
  m_hWnd = hwnd;
  return TRUE;
}

HWND CWnd::Detach() {
  HWND hwnd = m_hWnd;
  if (!hwnd) return nullptr;
  auto& s = State();
  {
    std::lock_guard guard(s.lock);
    auto it = s.permanent.find(hwnd);
    if (it != s.permanent.end() && it->second == this) s.permanent.erase(it);
  }
  m_hWnd = nullptr;
  return hwnd;
}

void CWnd::TakeOver(HWND hwnd) {
  if (!Attach(hwnd)) return;
  auto current = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(hwnd, GWLP_WNDPROC));
  if (current != AfxWndProc) {
    m_pfnSuper = current;
    SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc));
  }
}

BOOL CWnd::SubclassWindow(HWND hwnd) {
  if (!hwnd || m_hWnd || FromHandlePermanent(hwnd)) return FALSE;
  TakeOver(hwnd);
  return m_hWnd == hwnd;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent) {
  if (!pParent) return FALSE;
  HWND item = ::GetDlgItem(pParent->m_hWnd, static_cast<int>(nID));
  return item && SubclassWindow(item);
}

HWND CWnd::UnsubclassWindow() {
  if (!m_hWnd) return nullptr;
  if (m_pfnSuper) SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
  m_pfnSuper = nullptr;
  return Detach();
}

CWnd::~CWnd() {
  if (m_hWnd && FromHandlePermanent(m_hWnd) == this && ::IsWindow(m_hWnd)) {
    ::DestroyWindow(m_hWnd);
  }
  Detach();
}

// ---- Message dispatch --------------------------------------------------------------------------

LRESULT AfxCallWndProc(CWnd* pWnd, HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  CurrentMessage current{hWnd, message, wParam, lParam, afx::detail::CurrentMessageTop()};
  afx::detail::CurrentMessageTop() = &current;
  LRESULT result = pWnd->WindowProc(message, wParam, lParam);
  afx::detail::CurrentMessageTop() = current.outer;
  if (message == WM_NCDESTROY) {
    pWnd->Detach();
    pWnd->m_pfnSuper = nullptr;
    // The main window's end ends its thread's message loop.
    CWinThread* thread = AfxGetThread();
    bool wasMain = false;
    if (thread && thread->m_pMainWnd == pWnd) {
      thread->m_pMainWnd = nullptr;
      wasMain = true;
    }
    CWinApp* app = AfxGetApp();
    if (app && app != thread && app->m_pMainWnd == pWnd) {
      app->m_pMainWnd = nullptr;
      wasMain = true;
    }
    if (wasMain) PostQuitMessage(0);
    pWnd->PostNcDestroy();
  }
  return result;
}

LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  CWnd* p = CWnd::FromHandlePermanent(hWnd);
  if (!p) {
    CWnd*& pending = afx::detail::PendingWindow();
    if (!pending) return ::DefWindowProcA(hWnd, message, wParam, lParam);
    p = pending;
    pending = nullptr;
    p->TakeOver(hWnd);
    if (p->m_hWnd != hWnd) return ::DefWindowProcA(hWnd, message, wParam, lParam);
  }
  return AfxCallWndProc(p, hWnd, message, wParam, lParam);
}

// Dialogs are taken over on their first call here (the dialog manager calls it before
// WM_INITDIALOG); from then on their messages run through AfxWndProc, and this procedure
// only answers the dialog manager's calls of it from the default processing.
INT_PTR CALLBACK AfxDlgProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (CWnd::FromHandlePermanent(hWnd)) return FALSE;
  CWnd*& pending = afx::detail::PendingWindow();
  if (!pending) return FALSE;
  CWnd* p = pending;
  pending = nullptr;
  p->TakeOver(hWnd);
  if (p->m_hWnd != hWnd) return FALSE;
  if (message == WM_INITDIALOG) return AfxCallWndProc(p, hWnd, message, wParam, lParam);
  return FALSE;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (!OnWndMsg(message, wParam, lParam, &result)) result = DefWindowProc(message, wParam, lParam);
  return result;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message == WM_COMMAND) {
    if (!OnCommand(wParam, lParam)) return FALSE;
    *pResult = 0;
    return TRUE;
  }
  const AFX_MSGMAP_ENTRY* e = FindMessageEntry(message, 0, 0);
  if (!e) return FALSE;
  *pResult = e->pfn(this, wParam, lParam);
  return TRUE;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  UINT id = LOWORD(wParam);
  // Menus and accelerators carry no control; both are commands.
  int code = lParam ? HIWORD(wParam) : 0;
  return OnCmdMsg(id, code);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (m_pfnSuper) return ::CallWindowProcA(m_pfnSuper, m_hWnd, message, wParam, lParam);
  return ::DefWindowProcA(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::Default() {
  CurrentMessage* m = afx::detail::CurrentMessageTop();
  if (!m || m->hwnd != m_hWnd) return 0;
  return DefWindowProc(m->message, m->wParam, m->lParam);
}

void CWnd::PostNcDestroy() {}
void CWnd::DoDataExchange(CDataExchange*) {}
BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

void CWnd::OnClose() { Default(); }
void CWnd::OnDestroy() { Default(); }
void CWnd::OnPaint() { Default(); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
void CWnd::OnSysCommand(UINT, LPARAM) { Default(); }
HCURSOR CWnd::OnQueryDragIcon() { return reinterpret_cast<HCURSOR>(Default()); }

// ---- Creation ----------------------------------------------------------------------------------

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, int x, int y,
                    int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam) {
  if (m_hWnd) return FALSE;
  CWnd*& pending = afx::detail::PendingWindow();
  CWnd* outer = pending;
  pending = this;
  HWND hwnd = ::CreateWindowExA(dwExStyle, lpszClassName, lpszWindowName, dwStyle, x, y, nWidth, nHeight, hWndParent,
                                nIDorHMenu, AfxGetInstanceHandle(), lpParam);
  if (pending == this) pending = outer;
  if (!hwnd) {
    Detach();
    return FALSE;
  }
  // A class of another procedure (a standard control) is taken over once made.
  if (!m_hWnd) TakeOver(hwnd);
  return m_hWnd == hwnd;
}

BOOL CWnd::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                  UINT nID, LPVOID lpParam) {
  return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect.left, rect.top, rect.right - rect.left,
                  rect.bottom - rect.top, pParentWnd ? pParentWnd->m_hWnd : nullptr,
                  reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID)), lpParam);
}

BOOL CWnd::DestroyWindow() {
  if (!m_hWnd) return FALSE;
  HWND hwnd = m_hWnd;
  BOOL ok = ::DestroyWindow(hwnd);
  // A window that was attached but not subclassed never saw its WM_NCDESTROY here.
  if (m_hWnd == hwnd && !::IsWindow(hwnd)) Detach();
  return ok;
}

LPCSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor, HBRUSH hbrBackground, HICON hIcon) {
  char key[128];
  std::snprintf(key, sizeof key, "Afx:%p:%x:%p:%p:%p", static_cast<void*>(AfxGetInstanceHandle()), nClassStyle,
                static_cast<void*>(hCursor), static_cast<void*>(hbrBackground), static_cast<void*>(hIcon));
  auto& s = State();
  std::lock_guard guard(s.lock);
  auto it = s.classes.find(key);
  WNDCLASSA known{};
  // Kept only while the window layer still has the class.
  if (it != s.classes.end() && GetClassInfoA(AfxGetInstanceHandle(), key, &known)) return it->second.c_str();
  WNDCLASSA wc{};
  wc.style = nClassStyle;
  wc.lpfnWndProc = AfxWndProc;
  wc.hInstance = AfxGetInstanceHandle();
  wc.hIcon = hIcon;
  wc.hCursor = hCursor;
  wc.hbrBackground = hbrBackground;
  wc.lpszClassName = key;
  if (!RegisterClassA(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return nullptr;
  return s.classes.emplace(key, key).first->second.c_str();
}

// ---- Thin wrappers -----------------------------------------------------------------------------

void CWnd::SetWindowText(LPCSTR lpszString) { ::SetWindowTextA(m_hWnd, lpszString); }
int CWnd::GetWindowText(LPSTR lpszStringBuf, int nMaxCount) const {
  return ::GetWindowTextA(m_hWnd, lpszStringBuf, nMaxCount);
}
void CWnd::GetWindowText(CString& rString) const {
  int n = ::GetWindowTextLengthA(m_hWnd);
  if (n <= 0) {
    rString.Empty();
    return;
  }
  // The length may overstate (double-byte conversions); the copy gives the real one.
  int copied = ::GetWindowTextA(m_hWnd, rString.GetBuffer(n), n + 1);
  rString.ReleaseBuffer(copied > 0 ? copied : 0);
}
int CWnd::GetWindowTextLength() const { return ::GetWindowTextLengthA(m_hWnd); }

CWnd* CWnd::GetDlgItem(int nID) const { return FromHandle(::GetDlgItem(m_hWnd, nID)); }
int CWnd::GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
CWnd* CWnd::GetParent() const { return FromHandle(::GetParent(m_hWnd)); }
void CWnd::SetDlgItemText(int nID, LPCSTR lpszString) { ::SetDlgItemTextA(m_hWnd, nID, lpszString); }
int CWnd::GetDlgItemText(int nID, CString& rString) const {
  HWND item = ::GetDlgItem(m_hWnd, nID);
  if (!item) {
    rString.Empty();
    return 0;
  }
  FromHandle(item)->GetWindowText(rString);
  return rString.GetLength();
}
int CWnd::GetDlgItemText(int nID, LPSTR lpStr, int nMaxCount) const {
  return static_cast<int>(::GetDlgItemTextA(m_hWnd, nID, lpStr, nMaxCount));
}
void CWnd::SetDlgItemInt(int nID, UINT nValue, BOOL bSigned) { ::SetDlgItemInt(m_hWnd, nID, nValue, bSigned); }
UINT CWnd::GetDlgItemInt(int nID, BOOL* lpTrans, BOOL bSigned) const {
  return ::GetDlgItemInt(m_hWnd, nID, lpTrans, bSigned);
}
void CWnd::CheckDlgButton(int nIDButton, UINT nCheck) { ::CheckDlgButton(m_hWnd, nIDButton, nCheck); }
UINT CWnd::IsDlgButtonChecked(int nIDButton) const { return ::IsDlgButtonChecked(m_hWnd, nIDButton); }
void CWnd::CheckRadioButton(int nIDFirstButton, int nIDLastButton, int nIDCheckButton) {
  ::CheckRadioButton(m_hWnd, nIDFirstButton, nIDLastButton, nIDCheckButton);
}
LRESULT CWnd::SendDlgItemMessage(int nID, UINT message, WPARAM wParam, LPARAM lParam) const {
  return ::SendDlgItemMessageA(m_hWnd, nID, message, wParam, lParam);
}

BOOL CWnd::EnableWindow(BOOL bEnable) { return ::EnableWindow(m_hWnd, bEnable); }
BOOL CWnd::IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
BOOL CWnd::ShowWindow(int nCmdShow) { return ::ShowWindow(m_hWnd, nCmdShow); }
BOOL CWnd::IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
BOOL CWnd::IsIconic() const { return (GetStyle() & WS_MINIMIZE) != 0; }
DWORD CWnd::GetStyle() const { return static_cast<DWORD>(::GetWindowLongA(m_hWnd, GWL_STYLE)); }
DWORD CWnd::GetExStyle() const { return static_cast<DWORD>(::GetWindowLongA(m_hWnd, GWL_EXSTYLE)); }

namespace {
BOOL Modify(HWND hwnd, int index, DWORD remove, DWORD add, UINT flags) {
  DWORD style = static_cast<DWORD>(::GetWindowLongA(hwnd, index));
  DWORD wanted = (style & ~remove) | add;
  if (style == wanted) return FALSE;
  ::SetWindowLongA(hwnd, index, static_cast<LONG>(wanted));
  if (flags) ::SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | flags);
  return TRUE;
}
}  // namespace

BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
  return Modify(m_hWnd, GWL_STYLE, dwRemove, dwAdd, nFlags);
}
BOOL CWnd::ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
  return Modify(m_hWnd, GWL_EXSTYLE, dwRemove, dwAdd, nFlags);
}
HICON CWnd::SetIcon(HICON hIcon, BOOL bBigIcon) {
  return reinterpret_cast<HICON>(
      ::SendMessageA(m_hWnd, WM_SETICON, bBigIcon ? 1 : 0, reinterpret_cast<LPARAM>(hIcon)));
}
void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint) {
  ::MoveWindow(m_hWnd, x, y, nWidth, nHeight, bRepaint);
}
BOOL CWnd::SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags) {
  return ::SetWindowPos(m_hWnd, pWndInsertAfter ? pWndInsertAfter->m_hWnd : nullptr, x, y, cx, cy, nFlags);
}
void CWnd::GetWindowRect(LPRECT lpRect) const { ::GetWindowRect(m_hWnd, lpRect); }
void CWnd::GetClientRect(LPRECT lpRect) const { ::GetClientRect(m_hWnd, lpRect); }

void CWnd::CenterWindow(CWnd* pAlternateOwner) {
  RECT me{};
  if (!::GetWindowRect(m_hWnd, &me)) return;
  RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  HWND around = pAlternateOwner ? pAlternateOwner->m_hWnd : nullptr;
  if (!around && !(GetStyle() & WS_CHILD)) around = ::GetWindow(m_hWnd, GW_OWNER);
  if (around && ::IsWindowVisible(around) && !(static_cast<DWORD>(::GetWindowLongA(around, GWL_STYLE)) & WS_MINIMIZE))
    ::GetWindowRect(around, &area);
  int w = me.right - me.left, h = me.bottom - me.top;
  int x = area.left + (area.right - area.left - w) / 2;
  int y = area.top + (area.bottom - area.top - h) / 2;
  HWND parent = (GetStyle() & WS_CHILD) ? ::GetParent(m_hWnd) : nullptr;
  if (parent) {
    POINT p{x, y};
    ::ScreenToClient(parent, &p);
    x = p.x;
    y = p.y;
  }
  ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL CWnd::SetForegroundWindow() { return ::SetForegroundWindow(m_hWnd); }
CWnd* CWnd::SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
CWnd* CWnd::GetFocus() { return FromHandle(::GetFocus()); }

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
  return ::SendMessageA(m_hWnd, message, wParam, lParam);
}
BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
  return ::PostMessageA(m_hWnd, message, wParam, lParam);
}
UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer) {
  return ::SetTimer(m_hWnd, nIDEvent, nElapse, lpfnTimer);
}
BOOL CWnd::KillTimer(UINT_PTR nIDEvent) { return ::KillTimer(m_hWnd, nIDEvent); }
int CWnd::MessageBox(LPCSTR lpszText, LPCSTR lpszCaption, UINT nType) {
  return ::MessageBoxA(m_hWnd, lpszText, lpszCaption ? lpszCaption : AfxGetAppName(), nType);
}
void CWnd::SetFont(CFont* pFont, BOOL bRedraw) {
  SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(pFont ? pFont->GetSafeHandle() : nullptr), bRedraw);
}
void CWnd::Invalidate(BOOL bErase) { ::InvalidateRect(m_hWnd, nullptr, bErase); }
void CWnd::InvalidateRect(const RECT* lpRect, BOOL bErase) { ::InvalidateRect(m_hWnd, lpRect, bErase); }
void CWnd::UpdateWindow() { ::UpdateWindow(m_hWnd); }
