/*
 * InitInstance passes the application and RunWizard to StartUp; RunWizard makes the first page the
 * main window while that page runs modally.
 */
#include "install_app.h"

#include "printer_name_page.h"
#include "start_up.h"
#include "welcome_page.h"

BEGIN_MESSAGE_MAP(CInstallApp, CWinApp)
  ON_COMMAND(ID_HELP, CWinApp::OnHelp)
END_MESSAGE_MAP()

namespace install {

void RunWizard(bool resumed) {
  CWinApp* app = AfxGetApp();
  if (resumed) {
    CPrinterNameDlg first;
    if (app) app->m_pMainWnd = &first;
    first.DoModal();
  } else {
    CWelcomeDlg first;
    if (app) app->m_pMainWnd = &first;
    first.DoModal();
  }
  // Cleared because the page was a local object that no longer exists.
  if (app) app->m_pMainWnd = nullptr;
}

}  // namespace install

BOOL CInstallApp::InitInstance() { return install::StartUp(*this, install::RunWizard); }
