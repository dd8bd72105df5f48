// The network path of a printer shared through another computer.
#pragma once

#include "wizard_page.h"

#include <string>

namespace install {

// 1: the printer at the path uses the model's driver, 2: another driver, 1801: no such
// printer, the connection's error when connecting failed (1223: the user cancelled the
// credentials prompt), 0: the printer cannot be opened or read.
int ProbeNetworkPrinter(const std::string& path);

class CNetworkPathDlg : public CInstallPage {
 public:
  CNetworkPathDlg();

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override {}
  void OnCancel() override { OnCancelSetup(); }
  afx_msg void OnNext();
  afx_msg void OnBack();
  afx_msg void OnBrowse();
  afx_msg void OnCancelSetup();
  afx_msg void OnClose() { OnCancelSetup(); }
  BOOL IsValidNetworkPath(std::string* path);
  BOOL BrowseForPrinter();
  CString m_path;
  DECLARE_MESSAGE_MAP()
};

}  // namespace install
