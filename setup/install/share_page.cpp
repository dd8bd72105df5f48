/*
 * Asks whether the printer is shared and under which name, then goes on to the connection page or
 * back to the name page. The radio choice and the name are saved into the wizard's state only on
 * Next, after a blank or duplicate share name has been refused.
 */
#include "share_page.h"

#include "connection_page.h"
#include "install_state.h"
#include "printer_name_page.h"
#include "register_printer.h"
#include "resource_ids.h"

namespace install {

BEGIN_MESSAGE_MAP(CShareDlg, CInstallPage)
  ON_BN_CLICKED(IDC_SHARE_NEXT, OnNext)
  ON_BN_CLICKED(IDC_SHARE_BACK, OnBack)
  ON_BN_CLICKED(IDC_SHARE_NOT_SHARED, OnNotShared)
  ON_BN_CLICKED(IDC_SHARE_SHARED_AS, OnSharedAs)
  ON_BN_CLICKED(IDC_SHARE_CANCEL, OnCancelSetup)
  ON_WM_CLOSE()
END_MESSAGE_MAP()

CShareDlg::CShareDlg() : CInstallPage(IDD_SHARE) {}

void CShareDlg::DoDataExchange(CDataExchange* pDX) {
  // DDX_Radio indexes the group from IDC_SHARE_NOT_SHARED: 0 means not shared, 1 means shared
  // under a name.
  DDX_Radio(pDX, IDC_SHARE_NOT_SHARED, m_choice);
  DDX_Text(pDX, IDC_SHARE_NAME, m_shareName);
  DDV_MaxChars(pDX, m_shareName, static_cast<int>(kShareNameMax));
}

BOOL CShareDlg::OnInitDialog() {
  auto& w = Wizard();
  m_choice = 0;
  if (w.shared) {
    m_choice = 1;
    m_shareName = w.shareName.c_str();
  }
  CInstallPage::OnInitDialog();
  // The name edit is enabled only while Shared as is chosen.
  GetDlgItem(IDC_SHARE_NAME)->EnableWindow(m_choice == 1);
  return TRUE;
}

void CShareDlg::OnNotShared() {
  m_choice = 0;
  GetDlgItem(IDC_SHARE_NAME)->EnableWindow(FALSE);
}

void CShareDlg::OnSharedAs() {
  m_choice = 1;
  GetDlgItem(IDC_SHARE_NAME)->EnableWindow(TRUE);
  // Each click on Shared as resets the name to the default, replacing any text the user typed.
  m_shareName = "HadrelRV";
  UpdateData(FALSE);
}

void CShareDlg::OnNext() {
  auto& w = Wizard();
  if (!UpdateData(TRUE)) return;
  w.shared = m_choice == 1;
  // The name is stored even when the printer is not shared; only a shared choice checks it.
  w.shareName = static_cast<const char*>(m_shareName);
  CWnd* edit = GetDlgItem(IDC_SHARE_NAME);
  if (w.shared && w.shareName.empty()) {
    ShowMessage(IDS_SHARE_BLANK, IDS_SHARE_CAPTION, MB_OK | MB_ICONEXCLAMATION);
    GotoDlgCtrl(edit);
    return;
  }
  // The name is compared, ignoring case, with every local printer's share name.
  if (w.shared && ShareNameExists(w.shareName)) {
    ShowMessage(IDS_SHARE_EXISTS, IDS_SHARE_CAPTION, MB_OK | MB_ICONEXCLAMATION);
    SetDlgItemText(IDC_SHARE_NAME, "");
    GotoDlgCtrl(edit);
    return;
  }
  // The connection page then runs modally inside this handler.
  EndDialog(IDOK);
  CConnectionDlg next;
  next.DoModal();
}

void CShareDlg::OnBack() {
  EndDialog(IDOK);
  CPrinterNameDlg previous;
  previous.DoModal();
}

void CShareDlg::OnCancelSetup() {
  if (ConfirmCancelSetup()) EndDialog(IDCANCEL);
}

}  // namespace install
