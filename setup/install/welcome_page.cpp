/*
 * Builds the first page from the model's current printers: when the model's driver is installed
 * and at least one printer of the model exists, the page lists them, relabels Next as Restart and
 * Cancel as Close, and shows Continue; m_modelInstalled then steers Next, Cancel and the close
 * box. Restart prepares an upgrade reboot per OS class and sets the Run value so that start-up
 * resumes after it; if the reboot does not start, it undoes those steps. Next and Continue end
 * this page before showing the printer-name page modally.
 */
#include "welcome_page.h"

#include "copy_files.h"
#include "install_state.h"
#include "printer_name_page.h"
#include "register_printer.h"
#include "resource_ids.h"
#include "system_settings.h"

namespace install {

BEGIN_MESSAGE_MAP(CWelcomeDlg, CInstallPage)
  ON_BN_CLICKED(IDC_WELCOME_NEXT, OnNext)
  ON_BN_CLICKED(IDC_WELCOME_CONTINUE, OnContinue)
  ON_BN_CLICKED(IDC_WELCOME_CANCEL, OnCancel)
  ON_WM_CLOSE()
END_MESSAGE_MAP()

CWelcomeDlg::CWelcomeDlg() : CInstallPage(IDD_WELCOME) {}

BOOL CWelcomeDlg::OnInitDialog() {
  CInstallPage::OnInitDialog();
  m_modelInstalled = false;
  m_list.SubclassDlgItem(IDC_WELCOME_LIST, this);
  m_list.ShowWindow(SW_HIDE);
  m_list.SetExtendedStyle(LVS_EX_GRIDLINES);
  m_list.InsertColumn(0, "Printer", LVCFMT_LEFT, 220);
  m_list.InsertColumn(1, "Port", LVCFMT_LEFT, 220);
  SetDlgItemText(IDC_WELCOME_TEXT, PageText(IDS_EXIT_OTHERS));
  SetDlgItemText(IDC_WELCOME_NOTE, "");
  GetDlgItem(IDC_WELCOME_CONTINUE)->ShowWindow(SW_HIDE);
  auto printers = ModelPrinters(kModelName);
  if (IsModelDriverInstalled(kModelName) && !printers.empty()) {
    SetDlgItemText(IDC_WELCOME_NEXT, PageText(IDS_RESTART));
    SetDlgItemText(IDC_WELCOME_CANCEL, PageText(IDS_CLOSE));
    GetDlgItem(IDC_WELCOME_CONTINUE)->ShowWindow(SW_SHOW);
    SetDlgItemText(IDC_WELCOME_TEXT, PageText(IDS_MODEL_INSTALLED));
    SetDlgItemText(IDC_WELCOME_NOTE, PageText(IDS_RESTART_ADVICE));
    m_list.ShowWindow(SW_SHOW);
    int row = 0;
    for (auto& p : printers) {
      m_list.InsertItem(row, p.name.c_str());
      m_list.SetItemText(row, 1, p.port.c_str());
      ++row;
    }
    m_modelInstalled = true;
  }
  // Written to the shared wizard state on every opening; it is false when nothing was listed.
  Wizard().modelPrintersExist = m_modelInstalled;
  return TRUE;
}

void CWelcomeDlg::OnNext() {
  if (m_modelInstalled) return Restart();
  // The page is ended first, and the next page then runs modally from inside this handler.
  EndDialog(IDOK);
  CPrinterNameDlg next;
  next.DoModal();
}

void CWelcomeDlg::OnContinue() {
  EndDialog(IDOK);
  CPrinterNameDlg next;
  next.DoModal();
}

// Enter presses the default button, which is Restart here: a reboot only after the user said
// so in words.
void CWelcomeDlg::OnOK() { OnNext(); }

void CWelcomeDlg::Restart() {
  if (ShowMessage(IDS_RESTART_QUESTION, IDS_RESTART, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  int osClass = GetOsClass();
  // Classes 2 to 4 are treated as NT; class 1 takes the Spool32 path, and any other class gets no
  // preparation and fails in RebootSystem.
  bool nt = osClass >= 2 && osClass <= 4;
  if (osClass == 1) {
    KillSpool32();
    UpdateDriverFilesInPlace(osClass);
  } else if (nt) {
    SetSpoolerStartType(SERVICE_DEMAND_START);
    StopSpooler();
    DeleteMonitorKey();
  }
  InstallRunValue(kRunSet);
  if (RebootSystem(osClass)) return;  // the page stays until the reboot ends the process
  // Refused: the machine must not stay without its spooler and monitor until the next start.
  InstallRunValue(kRunDelete);
  if (nt) {
    WriteMonitorKey(osClass);
    SetSpoolerStartType(SERVICE_AUTO_START);
    StartSpooler();
  }
  ShowMessage(IDS_REBOOT_REFUSED, IDS_RESTART, MB_OK | MB_ICONEXCLAMATION);
}

void CWelcomeDlg::OnCancel() {
  // With printers listed, Cancel acts as Close and ends the page without the question.
  if (m_modelInstalled) return EndDialog(IDCANCEL);
  if (ConfirmCancelSetup()) EndDialog(IDCANCEL);
}

void CWelcomeDlg::OnClose() {
  if (m_modelInstalled) return OnCancel();
  if (ShowMessage(IDS_CANCEL_QUESTION, IDS_CANCEL_CAPTION, MB_YESNO | MB_ICONEXCLAMATION) == IDYES) EndDialog(IDCANCEL);
}

}  // namespace install
