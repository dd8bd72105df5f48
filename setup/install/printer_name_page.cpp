#include "printer_name_page.h"

#include "install_paths.h"
#include "install_state.h"
#include "register_printer.h"
#include "resource_ids.h"
#include "share_page.h"
#include "welcome_page.h"

namespace install {

BEGIN_MESSAGE_MAP(CPrinterNameDlg, CInstallPage)
  ON_BN_CLICKED(IDC_NAME_NEXT, OnNext)
  ON_BN_CLICKED(IDC_NAME_BACK, OnBack)
  ON_BN_CLICKED(IDC_NAME_CANCEL, OnCancelSetup)
  ON_WM_CLOSE()
END_MESSAGE_MAP()

CPrinterNameDlg::CPrinterNameDlg() : CInstallPage(IDD_PRINTER_NAME) {}

void CPrinterNameDlg::DoDataExchange(CDataExchange* pDX) {
  DDX_Text(pDX, IDC_NAME_EDIT, m_name);
  DDV_MaxChars(pDX, m_name, static_cast<int>(kPrinterNameMax));
  DDX_Check(pDX, IDC_NAME_DEFAULT, m_default);
}

BOOL CPrinterNameDlg::OnInitDialog() {
  auto& w = Wizard();
  m_default = w.makeDefault ? 1 : 0;
  m_name = w.printerName.empty() || w.printerName == kModelName ? kModelName : w.printerName.c_str();
  CInstallPage::OnInitDialog();
  if (IsModelDriverInstalled(kModelName) && !ModelPrinters(kModelName).empty()) w.modelPrintersExist = true;
  return TRUE;
}

void CPrinterNameDlg::OnNext() {
  auto& w = Wizard();
  if (!UpdateData(TRUE)) return;
  w.makeDefault = m_default != 0;
  w.printerName = static_cast<const char*>(m_name);
  w.replacePrinter = false;
  CWnd* edit = GetDlgItem(IDC_NAME_EDIT);
  if (w.printerName.empty()) {
    ShowMessage(IDS_NAME_BLANK, IDS_NAME_CAPTION, MB_OK | MB_ICONEXCLAMATION);
    GotoDlgCtrl(edit);
    return;
  }
  // The name becomes a printer and a folder: one the spooler or the file system refuses
  // stops here, before anything is built from it.
  if (!ValidPrinterName(w.printerName)) {
    ShowMessage(IDS_BAD_NAME, IDS_NAME_CAPTION, MB_OK | MB_ICONEXCLAMATION);
    GotoDlgCtrl(edit);
    return;
  }
  // Any printer of the name, whatever its driver: the spooler takes a name only once.
  if (PrinterNamed(w.printerName)) {
    if (ShowMessage(IDS_NAME_EXISTS, IDS_NAME_CAPTION, MB_YESNO | MB_ICONEXCLAMATION) != IDYES) {
      SetDlgItemText(IDC_NAME_EDIT, "");
      GotoDlgCtrl(edit);
      return;
    }
    w.replacePrinter = true;  // deleted when the installation starts registering
  }
  w.renameNeeded = w.printerName != kModelName;
  EndDialog(IDOK);
  CShareDlg next;
  next.DoModal();
}

void CPrinterNameDlg::OnBack() {
  EndDialog(IDOK);
  CWelcomeDlg previous;
  previous.DoModal();
}

void CPrinterNameDlg::OnCancelSetup() {
  if (ConfirmCancelSetup()) EndDialog(IDCANCEL);
}

}  // namespace install
