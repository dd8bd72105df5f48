/*
 * Gives every installer page its icon and minimised drawing, and supplies the shared helpers for
 * texts, message boxes and ending the installer. Texts come from the resource string table first
 * and fall back to LoadText. EndInstaller calls the end set through SetInstallerEnd when there is
 * one, and otherwise exits the process at once.
 */
#include "wizard_page.h"

#include "install_strings.h"
#include "resource_ids.h"

#include <string>

namespace install {
namespace {

std::function<void(UINT)>& End() {
  static std::function<void(UINT)> end;
  return end;
}

std::string Text(UINT id) {
  char text[1024] = {};
  // LoadStringA returns 0 for an id the table lacks, and the id is then passed on to LoadText.
  if (LoadStringA(AfxGetResourceHandle(), id, text, sizeof text) > 0) return text;
  return LoadText(static_cast<int>(id));
}

}  // namespace

CString PageText(UINT id) { return CString(Text(id).c_str()); }

int ShowMessage(UINT textId, UINT captionId, UINT style) {
  return MessageBoxA(nullptr, Text(textId).c_str(), Text(captionId).c_str(), style | MB_DEFBUTTON2);
}

void EndInstaller(UINT status) {
  // A set end replaces ExitProcess entirely, so with one set the caller keeps running after
  // EndInstaller returns.
  if (End()) return End()(status);
  ExitProcess(status);
}

void SetInstallerEnd(std::function<void(UINT)> end) { End() = std::move(end); }

bool ConfirmCancelSetup() {
  if (ShowMessage(IDS_CANCEL_QUESTION, IDS_CANCEL_CAPTION, MB_YESNO | MB_ICONEXCLAMATION) != IDYES) return false;
  EndInstaller(1);
  return true;
}

BEGIN_MESSAGE_MAP(CInstallPage, CDialog)
  ON_WM_PAINT()
  ON_WM_QUERYDRAGICON()
END_MESSAGE_MAP()

// The icon as the system loads it, which it can draw (the framework's stands in for one).
CInstallPage::CInstallPage(UINT templateId) : CDialog(templateId) {
  m_hIcon = ::LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDR_MAINFRAME));
}

BOOL CInstallPage::OnInitDialog() {
  CDialog::OnInitDialog();
  SetIcon(m_hIcon, TRUE);
  SetIcon(m_hIcon, FALSE);
  ModifyStyleEx(0, WS_EX_APPWINDOW);
  return TRUE;
}

// Minimised, the page shows its icon centred on the erased background.
void CInstallPage::OnPaint() {
  if (!IsIconic()) {
    CDialog::OnPaint();
    return;
  }
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(m_hWnd, &paint);
  SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
  RECT client = {};
  ::GetClientRect(m_hWnd, &client);
  // Example: a 100 by 60 client with 32 by 32 icons gives x = (100 - 32 + 1) / 2 = 34 and y = (60
  // - 32 + 1) / 2 = 14.
  int x = (client.right - client.left - GetSystemMetrics(SM_CXICON) + 1) / 2;
  int y = (client.bottom - client.top - GetSystemMetrics(SM_CYICON) + 1) / 2;
  DrawIcon(dc, x, y, m_hIcon);
  EndPaint(m_hWnd, &paint);
}

HCURSOR CInstallPage::OnQueryDragIcon() { return reinterpret_cast<HCURSOR>(m_hIcon); }

}  // namespace install
