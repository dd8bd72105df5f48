// The application: no main window; the whole run happens in InitInstance.
#pragma once

#include <afxwin.h>

class COldUnInstallApp : public CWinApp {
 public:
  COldUnInstallApp() = default;
  // Runs the removal; ends the program with exit code 1 unless the user cancelled, and
  // otherwise returns FALSE so that the framework ends it.
  BOOL InitInstance() override;
  DECLARE_MESSAGE_MAP()
};

extern COldUnInstallApp theApp;
