// Whether the printer is shared, and under which name.
#pragma once

#include "wizard_page.h"

namespace install {

class CShareDlg : public CInstallPage {
 public:
  CShareDlg();

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  // Enter does nothing, so the page ends only through its buttons; Esc and the close box both go
  // to OnCancelSetup, the same as the Cancel button.
  void OnOK() override {}
  void OnCancel() override { OnCancelSetup(); }
  afx_msg void OnNext();
  afx_msg void OnBack();
  afx_msg void OnNotShared();
  afx_msg void OnSharedAs();
  afx_msg void OnCancelSetup();
  afx_msg void OnClose() { OnCancelSetup(); }
  int m_choice = 0;
  CString m_shareName;
  DECLARE_MESSAGE_MAP()
};

}  // namespace install
