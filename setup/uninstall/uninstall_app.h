// The application: one instance at a time; after the restart the pass that finishes the
// removal without a window; otherwise the progress dialog.
#pragma once

#include <afxwin.h>

constexpr char kUninstallMutex[] = "PreventSecondRV4400UnInstallInstance";

class CUnInstallApp : public CWinApp {
 public:
  CUnInstallApp() = default;
  // Always FALSE: the framework ends the program with ExitInstance's code.
  BOOL InitInstance() override;
  int ExitInstance() override;

 private:
  int m_exitCode = 1;
  DECLARE_MESSAGE_MAP()
};

extern CUnInstallApp theApp;

namespace uninstall {

// The pass after the restart, when the Run value names this program: the value goes first,
// so that a failure later does not bring the pass back; the driver and its locked libraries
// go when no printer of the model was added meanwhile. SelfErase comes after it, unless the
// installation is back. FALSE when the value is not there (a normal start).
BOOL FinishAfterRestart();
// Whether an installation of this program's folder name is there again (its printer or its
// uninstall entry, names without case): then the pass leaves the folder to it.
BOOL InstallationIsBack();

}  // namespace uninstall
