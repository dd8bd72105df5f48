// The installer's application: no main window and no message loop of its own; start-up runs
// the wizard's first page and the pages run each other.
#pragma once

#include <afxwin.h>

class CInstallApp : public CWinApp {
 public:
  CInstallApp() = default;
  // Always FALSE: when the pages have returned, the framework ends the program.
  BOOL InitInstance() override;
  DECLARE_MESSAGE_MAP()
};

namespace install {
// The wizard from its first page: the printer-name page after the upgrade reboot, else the
// welcome page. Returns when the last page has ended.
void RunWizard(bool resumed);
}  // namespace install
