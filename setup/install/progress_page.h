// The wizard's last page: runs the install thread and shows its progress, lets the user
// pause it to cancel, and ends with the outcome and a Close button.
#pragma once

#include <afxcmn.h>

#include "install_state.h"
#include "wizard_page.h"

#include <memory>

namespace install {

class CInstallProgressDlg : public CInstallPage {
 public:
  CInstallProgressDlg();
  ~CInstallProgressDlg() override;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  // Enter and Esc must not end the page while the installation runs: Esc asks as Cancel
  // does, Enter does nothing.
  void OnOK() override {}
  void OnCancel() override { OnCancelOrClose(); }
  afx_msg void OnCancelOrClose();
  afx_msg void OnClose() { OnCancelOrClose(); }
  afx_msg LRESULT OnInstallProgress(WPARAM code, LPARAM argument);
  void Finish(bool succeeded);

  CProgressCtrl m_bar;
  bool m_finished = false;
  LPARAM m_steps = 0;
  InstallJob* m_job = nullptr;
  CWinThread* m_thread = nullptr;
  HANDLE m_usbEvent = nullptr;
  DECLARE_MESSAGE_MAP()
};

}  // namespace install
