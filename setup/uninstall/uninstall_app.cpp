#include "uninstall_app.h"

#include "uninstall_dlg.h"
#include "uninstall_names.h"
#include "uninstall_steps.h"

BEGIN_MESSAGE_MAP(CUnInstallApp, CWinApp)
  ON_COMMAND(ID_HELP, CWinApp::OnHelp)
END_MESSAGE_MAP()

namespace uninstall {

BOOL FinishAfterRestart() {
  if (!RunKeyEntry(kRunQuery)) return FALSE;
  RunKeyEntry(kRunDelete);
  // Only while no printer of the model is back: a reinstallation keeps everything it wrote.
  if (ListModelPrinters(kModelDriver, nullptr, 0) == 0) {
    DeleteModelDriver();
    // The monitor's registration goes with its library, never one without the other.
    DeleteLanguageMonitor();
    // What a program held during the removal is free now.
    DeleteDriverFiles(nullptr);
    DeleteLockedDriverFiles();
  }
  return TRUE;
}

BOOL InstallationIsBack() {
  OwnNames names;
  if (!OwnNamesOfProgram(&names)) return FALSE;
  return ModelPrinterExists(kModelDriver, names.printer.c_str()) || UninstallKeyExists();
}

}  // namespace uninstall

BOOL CUnInstallApp::InitInstance() {
  AfxEnableControlContainer();
  HANDLE mutex = CreateMutexA(nullptr, TRUE, kUninstallMutex);
  if (!mutex || GetLastError() == ERROR_ALREADY_EXISTS) {
    AfxMessageBox(IDS_SECOND_INSTANCE, MB_OK);
    if (mutex) CloseHandle(mutex);
    return FALSE;
  }
  // The handle stays open while the program runs: the name stays taken.
  ReleaseMutex(mutex);
  Enable3dControls();
  if (uninstall::FinishAfterRestart()) {
    // A reinstallation before the restart put its files into the same folder: it keeps them.
    if (!uninstall::InstallationIsBack()) uninstall::LaunchSelfErase();
    CloseHandle(mutex);
    return FALSE;
  }
  CUnInstallDlg dlg;
  m_pMainWnd = &dlg;
  dlg.DoModal();
  m_exitCode = dlg.ExitCode();
  m_pMainWnd = nullptr;
  CloseHandle(mutex);
  return FALSE;
}

int CUnInstallApp::ExitInstance() {
  CWinApp::ExitInstance();
  return m_exitCode;
}
