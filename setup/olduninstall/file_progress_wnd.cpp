/*
 * Builds a small topmost popup with a text line area, a progress bar and a cancel button, then
 * lets the caller drive it. The constructor fills the defaults and calls Create, which makes the
 * three child controls, sizes them with LayoutControls and places the window at the position saved
 * in the application profile or at the screen centre. SetRange, SetPos and StepIt move the bar and
 * put the whole percentage in the caption. PumpMessages dispatches waiting messages so that the
 * button or Esc can reach OnCancel, which sets m_bCancelled. DestroyWindow, also run by the
 * destructor, writes the position back when it is persistent.
 */
#include "file_progress_wnd.h"

#include <cstdarg>
#include <cstdio>

namespace {

// The window's first size, replaced once LayoutControls runs; the width also becomes the width of
// the text area.
constexpr int kInitialWidth = 390;
constexpr int kInitialHeight = 130;
constexpr int kMargin = 10;
// SetText's buffer holds this many characters plus the terminator; longer text is cut.
constexpr int kMaxText = 511;
constexpr char kDefaultTitle[] = "Progress";
constexpr char kCancelLabel[] = " \xc8\xa1\xcf\xfb ";  // " 取消 " (code page 936)
// Profile section whose X and Y values keep the window's top-left corner between runs.
constexpr char kSettings[] = "Settings";

}  // namespace

BEGIN_MESSAGE_MAP(CFileProgressWnd, CWnd)
  ON_WM_ERASEBKGND()
  ON_COMMAND(IDC_CANCEL, OnCancel)
END_MESSAGE_MAP()

CFileProgressWnd::CFileProgressWnd(CWnd* pParent, LPCSTR pszTitle, BOOL bSmooth) {
  // Defaults come first, so Create sees the cancel label, the line count and the persistence flag;
  // a null title keeps the default one.
  InitDefaults();
  if (pszTitle) m_strTitle = pszTitle;
  Create(pParent, m_strTitle, bSmooth);
}

CFileProgressWnd::~CFileProgressWnd() { DestroyWindow(); }

void CFileProgressWnd::InitDefaults() {
  m_bCancelled = FALSE;
  m_bPersistentPosition = TRUE;
  m_nPos = 0;
  m_nPrevPercent = 0;
  m_nStep = 1;
  m_nUpper = 100;
  m_nLower = 0;
  m_nTextLines = 4;
  m_strTitle = kDefaultTitle;
  m_strCancelLabel = kCancelLabel;
}

BOOL CFileProgressWnd::Create(CWnd* pParent, LPCSTR pszTitle, BOOL bSmooth) {
  // The button-face brush matches the colour OnEraseBkgnd paints with.
  LPCSTR windowClass = AfxRegisterWndClass(CS_OWNDC | CS_HREDRAW | CS_VREDRAW, ::LoadCursorA(nullptr, IDC_APPSTARTING),
                                           ::GetSysColorBrush(COLOR_BTNFACE));
  if (!windowClass) return FALSE;
  NONCLIENTMETRICSA metrics = {};
  metrics.cbSize = sizeof metrics;
  // Without the metrics m_font stays empty, the controls keep the system font, and the font steps
  // below are skipped.
  if (::SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
    m_font.CreateFontIndirect(&metrics.lfMessageFont);
  CWnd* parent = pParent ? pParent : AfxGetMainWnd();
  if (!CreateEx(WS_EX_TOPMOST | WS_EX_DLGMODALFRAME, windowClass, pszTitle, WS_POPUP | WS_CAPTION, 0, 0, kInitialWidth,
                kInitialHeight, parent ? parent->GetSafeHwnd() : nullptr, nullptr))
    return FALSE;
  // Placeholder rectangle; LayoutControls gives each control its real place.
  const RECT provisional = {0, 0, 10, 10};
  if (!m_Text.Create("", WS_CHILD | WS_VISIBLE | SS_LEFTNOWORDWRAP | SS_NOPREFIX, provisional, this, IDC_TEXT) ||
      !m_Progress.Create(WS_CHILD | WS_VISIBLE | (bSmooth ? PBS_SMOOTH : 0), provisional, this, IDC_PROGRESS) ||
      !m_CancelButton.Create(m_strCancelLabel, WS_CHILD | WS_VISIBLE | WS_TABSTOP, provisional, this, IDC_CANCEL)) {
    // Half a window helps nobody; nothing was placed yet, so no position is kept either.
    CWnd::DestroyWindow();
    return FALSE;
  }
  if (m_font.GetSafeHandle()) {
    m_Text.SetFont(&m_font);
    m_CancelButton.SetFont(&m_font);
  }
  LayoutControls(m_nTextLines, kInitialWidth);
  if (m_bPersistentPosition)
    RestorePosition();
  else
    CenterOnScreen();
  ShowWindow(SW_SHOW);
  return TRUE;
}

void CFileProgressWnd::LayoutControls(int nLines, int nWidth) {
  SIZE line = {0, 0}, label = {0, 0};
  {
    CClientDC dc(this);
    CFont* old = m_font.GetSafeHandle() ? dc.SelectObject(&m_font) : nullptr;
    // One "M" per line, as the system measures lines of text: each as high as the font.
    line = dc.GetTextExtent("M", 1);
    CString padded = m_strCancelLabel + "  ";
    label = dc.GetTextExtent(padded, padded.GetLength());
    if (old) dc.SelectObject(old);
  }
  const int cxEdge = ::GetSystemMetrics(SM_CXEDGE), cyEdge = ::GetSystemMetrics(SM_CYEDGE);
  // Example: a font 16 pixels high and four lines give a 64-pixel text area; a zero or negative
  // count still gets one line.
  const int textHeight = line.cy * (nLines > 0 ? nLines : 1);
  const RECT text = {kMargin, kMargin, kMargin + nWidth, kMargin + textHeight};
  const int buttonWidth = label.cx + 4 * cxEdge, buttonHeight = label.cy + 3 * cyEdge;
  // The button is right-aligned under the text, one margin below it; the bar fills the row to its
  // left, one margin short of the button and one edge thinner at top and bottom.
  const RECT button = {text.right - buttonWidth, text.bottom + kMargin, text.right, text.bottom + kMargin + buttonHeight};
  const RECT bar = {text.left, button.top + cyEdge, button.left - kMargin, button.bottom - cyEdge};

  // Client size: the text width plus both side margins, and the text, the button and three margins
  // high; AdjustWindowRectEx turns it into the outer size with caption and frame.
  RECT frame = {0, 0, nWidth + 2 * kMargin, textHeight + buttonHeight + 3 * kMargin};
  ::AdjustWindowRectEx(&frame, GetStyle(), FALSE, GetExStyle());
  SetWindowPos(nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  auto place = [](CWnd& control, const RECT& r) {
    control.MoveWindow(r.left, r.top, r.right - r.left, r.bottom - r.top);
  };
  place(m_Text, text);
  place(m_Progress, bar);
  place(m_CancelButton, button);
}

void CFileProgressWnd::CenterOnScreen() {
  RECT r;
  GetWindowRect(&r);
  int width = r.right - r.left, height = r.bottom - r.top;
  SetWindowPos(nullptr, (::GetSystemMetrics(SM_CXSCREEN) - width) / 2, (::GetSystemMetrics(SM_CYSCREEN) - height) / 2, 0,
               0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CFileProgressWnd::RestorePosition() {
  CWinApp* app = AfxGetApp();
  // -1, the value when nothing was saved, sends the window to the centre, as does a saved corner
  // lying beyond the screen.
  int x = app ? static_cast<int>(app->GetProfileInt(kSettings, "X", -1)) : -1;
  int y = app ? static_cast<int>(app->GetProfileInt(kSettings, "Y", -1)) : -1;
  if (x < 0 || y < 0 || x >= ::GetSystemMetrics(SM_CXSCREEN) || y >= ::GetSystemMetrics(SM_CYSCREEN)) {
    CenterOnScreen();
    return;
  }
  SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CFileProgressWnd::SavePosition() {
  CWinApp* app = AfxGetApp();
  if (!app || !GetSafeHwnd()) return;
  RECT r;
  GetWindowRect(&r);
  app->WriteProfileInt(kSettings, "X", r.left);
  app->WriteProfileInt(kSettings, "Y", r.top);
}

// Returns FALSE without a window, so the destructor after a failed Create does nothing.
BOOL CFileProgressWnd::DestroyWindow() {
  if (!GetSafeHwnd()) return FALSE;
  if (m_bPersistentPosition) SavePosition();
  return CWnd::DestroyWindow();
}

void CFileProgressWnd::SetRange(int nLower, int nUpper, int nStep) {
  m_nLower = nLower;
  m_nUpper = nUpper;
  m_nStep = nStep;
  if (!GetSafeHwnd()) return;
  m_Progress.SetRange32(nLower, nUpper);
  m_Progress.SetStep(nStep);
}

int CFileProgressWnd::SetStep(int nStep) {
  int previous = m_nStep;
  m_nStep = nStep;
  if (!GetSafeHwnd()) return previous;
  return m_Progress.SetStep(nStep);
}

int CFileProgressWnd::SetPos(int nPos) {
  if (!GetSafeHwnd()) return m_nPos;
  // A hidden window reappears on any progress.
  Show();
  m_nPos = nPos;
  // Widened to 64 bits so that the position times 100 cannot overflow; an empty or inverted range
  // shows 0%. Example: range 0 to 200 at position 50 gives 25%.
  int percent = m_nUpper > m_nLower ? static_cast<int>(static_cast<long long>(nPos) * 100 / (m_nUpper - m_nLower)) : 0;
  // The caption is rewritten only when the whole percentage changes, not on every step.
  if (percent != m_nPrevPercent) {
    m_nPrevPercent = percent;
    CString title;
    title.Format("%s [%d%%]", static_cast<LPCSTR>(m_strTitle), percent);
    SetWindowText(title);
  }
  return m_Progress.SetPos(nPos);
}

int CFileProgressWnd::StepIt() { return SetPos(m_nPos + m_nStep); }

void CFileProgressWnd::SetText(LPCSTR fmt, ...) {
  if (!GetSafeHwnd() || !fmt) return;
  char text[kMaxText + 1];
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(text, sizeof text, fmt, args);
  va_end(args);
  m_Text.SetWindowText(text);
}

void CFileProgressWnd::PumpMessages(BOOL bCancelOnEscape) {
  CWinThread* thread = AfxGetApp();
  MSG msg;
  // PM_NOREMOVE only looks; the message is taken and dispatched below, and the loop ends as soon
  // as a cancel is recorded.
  while (!m_bCancelled && ::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
    if (bCancelOnEscape && msg.message == WM_CHAR && msg.wParam == VK_ESCAPE) OnCancel();
    BOOL more;
    if (thread) {
      more = thread->PumpMessage();
    } else {
      more = ::GetMessageA(&msg, nullptr, 0, 0);
      if (more) {
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
      }
    }
    // A false result means WM_QUIT was taken; its exit code is in wParam.
    if (!more) {
      // The quit request belongs to the application's own loop.
      ::PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
  }
}

void CFileProgressWnd::Hide() {
  if (!GetSafeHwnd() || !IsWindowVisible()) return;
  ShowWindow(SW_HIDE);
  ModifyStyle(WS_VISIBLE, 0);
}

void CFileProgressWnd::Show() {
  if (!GetSafeHwnd() || IsWindowVisible()) return;
  // SW_SHOWNA leaves the active window alone; the immediate redraw paints the window while the
  // caller is busy and not pumping.
  ModifyStyle(0, WS_VISIBLE);
  ShowWindow(SW_SHOWNA);
  ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

BOOL CFileProgressWnd::OnEraseBkgnd(CDC* pDC) {
  RECT clip;
  pDC->GetClipBox(&clip);
  // Only the clip box is painted; TRUE tells Windows the background is done.
  pDC->FillSolidRect(&clip, ::GetSysColor(COLOR_BTNFACE));
  return TRUE;
}

void CFileProgressWnd::OnCancel() {
  // The flag is set first, so PumpMessages stops after this message; the main window then regains
  // the foreground.
  m_bCancelled = TRUE;
  Hide();
  CWnd* main = AfxGetMainWnd();
  if (main && main->GetSafeHwnd()) main->SetForegroundWindow();
}
