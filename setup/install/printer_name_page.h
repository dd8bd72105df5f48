// The printer's name and whether it becomes the default printer.
#pragma once

#include "wizard_page.h"

namespace install {

class CPrinterNameDlg : public CInstallPage {
 public:
  CPrinterNameDlg();

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override {}  // Enter presses Next, the default button
  void OnCancel() override { OnCancelSetup(); }
  afx_msg void OnNext();
  afx_msg void OnBack();
  afx_msg void OnCancelSetup();
  afx_msg void OnClose() { OnCancelSetup(); }
  CString m_name;
  int m_default = 1;
  DECLARE_MESSAGE_MAP()
};

}  // namespace install
