/*
 * Runs the wizard page that chooses the printer connection, whose radio index becomes
 * WizardState::connection. Next ends this page and opens the following one: progress for USB and
 * parallel, the network-path page for a printer shared through another computer, and nothing for
 * the network choice. Back reopens the share page. Each page runs the next inside its own handler,
 * before its own modal loop has returned, so the pages nest on the call stack.
 */
#include "connection_page.h"

#include "install_state.h"
#include "network_path_page.h"
#include "progress_page.h"
#include "resource_ids.h"
#include "share_page.h"

namespace install {

BEGIN_MESSAGE_MAP(CConnectionDlg, CInstallPage)
  ON_BN_CLICKED(IDC_CONNECTION_NEXT, OnNext)
  ON_BN_CLICKED(IDC_CONNECTION_BACK, OnBack)
  ON_BN_CLICKED(IDC_CONNECTION_USB, OnUsb)
  ON_BN_CLICKED(IDC_CONNECTION_PARALLEL, OnParallel)
  ON_BN_CLICKED(IDC_CONNECTION_NETWORK, OnNetwork)
  ON_BN_CLICKED(IDC_CONNECTION_REMOTE, OnSharedRemote)
  ON_BN_CLICKED(IDC_CONNECTION_CANCEL, OnCancelSetup)
  ON_WM_CLOSE()
END_MESSAGE_MAP()

CConnectionDlg::CConnectionDlg() : CInstallPage(IDD_CONNECTION) {}

void CConnectionDlg::DoDataExchange(CDataExchange* pDX) {
  // The radio buttons are, in order, USB, parallel, network and shared remotely: the index
  // is the connection.
  DDX_Radio(pDX, IDC_CONNECTION_USB, m_choice);
}

BOOL CConnectionDlg::OnInitDialog() {
  m_choice = Wizard().connection;
  // OS class 2 is NT 4, which gets no USB choice.
  bool nt4 = GetOsClass() == 2;
  if (nt4) m_choice = 1;  // no USB on Windows NT 4
  CInstallPage::OnInitDialog();
  if (nt4) {
    GetDlgItem(IDC_CONNECTION_USB)->EnableWindow(FALSE);
    GetDlgItem(IDC_CONNECTION_USB_TEXT)->EnableWindow(FALSE);
  }
  return TRUE;
}

void CConnectionDlg::OnNext() {
  auto& w = Wizard();
  // The click handlers keep m_choice current, so it is stored without a data exchange.
  w.connection = m_choice;
  switch (m_choice) {
    case 0: {
      EndDialog(IDOK);
      CInstallProgressDlg next;
      next.DoModal();
      break;
    }
    case 1: {
      // The parallel choice always uses the first printer port.
      w.portName = "LPT1:";
      EndDialog(IDOK);
      CInstallProgressDlg next;
      next.DoModal();
      break;
    }
    case 3: {
      EndDialog(IDOK);
      CNetworkPathDlg next;
      next.DoModal();
      break;
    }
    default: EndDialog(IDOK); break;  // the network choice installs nothing
  }
}

void CConnectionDlg::OnBack() {
  EndDialog(IDOK);
  CShareDlg previous;
  previous.DoModal();
}

// Escape, the close box and the Cancel button all come here; the page ends only if the user
// confirms.
void CConnectionDlg::OnCancelSetup() {
  if (ConfirmCancelSetup()) EndDialog(IDCANCEL);
}

}  // namespace install
