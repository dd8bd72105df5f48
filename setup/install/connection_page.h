// How the printer is connected: USB, parallel cable, or shared through another computer.
#pragma once

#include "wizard_page.h"

namespace install {

class CConnectionDlg : public CInstallPage {
 public:
  CConnectionDlg();

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override {}
  void OnCancel() override { OnCancelSetup(); }
  afx_msg void OnNext();
  afx_msg void OnBack();
  afx_msg void OnUsb() { m_choice = 0; }
  afx_msg void OnParallel() { m_choice = 1; }
  afx_msg void OnNetwork() { m_choice = 2; }
  afx_msg void OnSharedRemote() { m_choice = 3; }
  afx_msg void OnCancelSetup();
  afx_msg void OnClose() { OnCancelSetup(); }
  int m_choice = 1;
  DECLARE_MESSAGE_MAP()
};

}  // namespace install
