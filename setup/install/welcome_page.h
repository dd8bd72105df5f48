// The wizard's first page: a welcome, or, when the model is installed already, its printers
// with the choice to restart for an upgrade or to add another printer.
#pragma once

#include <afxcmn.h>

#include "wizard_page.h"

namespace install {

class CWelcomeDlg : public CInstallPage {
 public:
  CWelcomeDlg();

 protected:
  BOOL OnInitDialog() override;
  void OnCancel() override;
  void OnOK() override;
  afx_msg void OnNext();
  afx_msg void OnContinue();
  afx_msg void OnClose();
  void Restart();
  CListCtrl m_list;
  bool m_modelInstalled = false;
  DECLARE_MESSAGE_MAP()
};

}  // namespace install
