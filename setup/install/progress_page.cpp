#include "progress_page.h"

#include "install_worker.h"
#include "resource_ids.h"
#include "system_settings.h"
#include "usb_wait_dialog.h"

namespace install {

BEGIN_MESSAGE_MAP(CInstallProgressDlg, CInstallPage)
  ON_BN_CLICKED(IDC_PROGRESS_CANCEL, OnCancelOrClose)
  ON_MESSAGE(WM_INSTALLPROGRESS, OnInstallProgress)
  ON_WM_CLOSE()
END_MESSAGE_MAP()

CInstallProgressDlg::CInstallProgressDlg() : CInstallPage(IDD_PROGRESS) {}

CInstallProgressDlg::~CInstallProgressDlg() {
  // A thread still running keeps its job: only the end of the process ends it.
  if (m_thread && WaitForSingleObject(m_thread->m_hThread, 0) != WAIT_OBJECT_0) return;
  delete m_thread;
  if (m_job) {
    CloseHandle(m_job->pauseEvent);
    CloseHandle(m_job->resumeEvent);
    delete m_job;
  }
  if (m_usbEvent) CloseHandle(m_usbEvent);
}

void CInstallProgressDlg::DoDataExchange(CDataExchange* pDX) { DDX_Control(pDX, IDC_PROGRESS_BAR, m_bar); }

BOOL CInstallProgressDlg::OnInitDialog() {
  CInstallPage::OnInitDialog();
  auto& w = Wizard();
  w.installSucceeded = false;
  m_finished = false;
  m_job = new InstallJob;
  m_job->notify = m_hWnd;
  m_job->osClass = GetOsClass();
  m_job->pauseEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  m_job->resumeEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  // One USB event for the install thread, the USB-wait worker and the wait's cancel.
  m_usbEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  m_job->usbEvent = m_usbEvent;
  m_thread = AfxBeginThread(InstallWorker, m_job, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
  if (!m_thread) {
    Finish(false);
    return TRUE;
  }
  m_thread->m_bAutoDelete = FALSE;
  m_thread->ResumeThread();
  return TRUE;
}

LRESULT CInstallProgressDlg::OnInstallProgress(WPARAM code, LPARAM argument) {
  CUsbWaitDlg& usb = UsbWaitDialog();
  switch (code) {
    case 0:
      m_steps = argument;
      m_bar.SetRange(0, 100);
      m_bar.SetPos(0);
      // No steps (no file set for this Windows): the bar stays until the end fills it.
      m_bar.SetStep(m_steps > 0 ? static_cast<int>(100 / m_steps) : 0);
      GetDlgItem(IDC_PROGRESS_STATUS)->ShowWindow(SW_SHOW);
      SetDlgItemText(IDC_PROGRESS_STATUS, PageText(IDS_SETUP_STARTS));
      break;
    case 1:
      if (argument == 0) {
        SetDlgItemText(IDC_PROGRESS_STATUS, PageText(IDS_COPYING));
      } else {
        SetDlgItemText(IDC_PROGRESS_FILE, m_job->LastCopiedPath().c_str());
        m_bar.StepIt();
      }
      break;
    case 2:
    case 3:
      if (argument == 0) {
        SetDlgItemText(IDC_PROGRESS_STATUS, PageText(code == 2 ? IDS_PROCESSING : IDS_SHORTCUTS));
        SetDlgItemText(IDC_PROGRESS_FILE, "");
      } else {
        m_bar.StepIt();
      }
      break;
    case 4: Finish(true); break;
    case 5:
      if (argument == 0) {
        usb.SetUsbEvent(m_usbEvent);
        usb.DoModal();
      } else if (usb.GetSafeHwnd()) {
        usb.EndDialog(IDOK);
      }
      break;
    case 6:
      if (argument == 1 && usb.GetSafeHwnd()) usb.EndDialog(IDCANCEL);
      Finish(false);
      break;
    default: break;
  }
  return 0;
}

void CInstallProgressDlg::Finish(bool succeeded) {
  auto& w = Wizard();
  if (succeeded) {
    SetDlgItemText(IDC_PROGRESS_STATUS, PageText(IDS_FINISH));
    m_bar.SetPos(100);
    w.installSucceeded = true;
    SetDlgItemText(IDC_PROGRESS_TEXT, PageText(IDS_INSTALLED) + w.printerName.c_str());
    SetDlgItemText(IDC_PROGRESS_STATUS, PageText(IDS_FINISHED));
  } else {
    w.installSucceeded = false;
    SetDlgItemText(IDC_PROGRESS_TEXT, PageText(IDS_FAILED));
    GetDlgItem(IDC_PROGRESS_STATUS)->ShowWindow(SW_HIDE);
  }
  GetDlgItem(IDC_PROGRESS_FILE)->ShowWindow(SW_HIDE);
  GetDlgItem(IDC_PROGRESS_BAR)->ShowWindow(SW_HIDE);
  SetDlgItemText(IDC_PROGRESS_CANCEL, PageText(IDS_CLOSE));
  m_finished = true;
}

void CInstallProgressDlg::OnCancelOrClose() {
  if (!m_finished) {
    SetEvent(m_job->pauseEvent);
    if (ShowMessage(IDS_CANCEL_QUESTION, IDS_CANCEL_CAPTION, MB_YESNO | MB_ICONEXCLAMATION) == IDYES) {
      EndInstaller(1);
      EndDialog(IDCANCEL);
      return;
    }
    SetEvent(m_job->resumeEvent);
    return;
  }
  if (Wizard().installSucceeded) {
    // The removal's pass after the restart is this installation's to cancel only once it
    // stands: a failed run undid what it added, and the old program and folder still wait
    // for that pass.
    DeleteUninstallRunValue();
    EndInstaller(1);
    EndDialog(IDOK);
    return;
  }
  EndDialog(IDOK);
}

}  // namespace install
