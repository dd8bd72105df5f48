/*
 * InitInstance runs the whole removal; a true result ends the process at once with the end exit
 * code.
 */
#include "old_uninstall_app.h"

#include "remove_old_model.h"

BEGIN_MESSAGE_MAP(COldUnInstallApp, CWinApp)
  ON_COMMAND(ID_HELP, CWinApp::OnHelp)
END_MESSAGE_MAP()

COldUnInstallApp theApp;

BOOL COldUnInstallApp::InitInstance() {
  AfxEnableControlContainer();
  Enable3dControls();
  if (olduninstall::RemoveOldModel()) ExitProcess(olduninstall::kEndExitCode);
  return FALSE;
}
