/*
 * Runs the wait for a USB printer: OnInitDialog records the model's printers and starts a worker
 * that runs AdaptNewPrinter on a fresh InstallJob, whose notify window is this dialog and whose
 * stopEvent lets the dialog end it. The thread is created suspended so that m_bAutoDelete can be
 * cleared before it runs; StopWorker can then wait on its handle and delete the object itself.
 * StopWorker is called from re-initialisation, cancel, destroy and the destructor, and does
 * nothing once m_job is null, so repeated calls do no harm.
 */
#include "usb_wait_dialog.h"

#include "resource_ids.h"

namespace install {

BEGIN_MESSAGE_MAP(CUsbWaitDlg, CInstallPage)
  ON_MESSAGE(WM_PRINTERFOUND, OnPrinterFound)
  ON_BN_CLICKED(IDC_USB_CANCEL, OnCancelWait)
  ON_WM_CLOSE()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CUsbWaitDlg::CUsbWaitDlg() : CInstallPage(IDD_USB_WAIT) {}

CUsbWaitDlg::~CUsbWaitDlg() { StopWorker(); }

CUsbWaitDlg& UsbWaitDialog() {
  static CUsbWaitDlg dialog;
  return dialog;
}

BOOL CUsbWaitDlg::OnInitDialog() {
  CInstallPage::OnInitDialog();
  if (!m_picture.GetSafeHandle()) m_picture.LoadBitmap(IDB_USB_PLUG);
  SendDlgItemMessage(IDC_USB_PICTURE, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(m_picture.GetSafeHandle()));
  // Next stays disabled until the worker's WM_PRINTERFOUND arrives.
  GetDlgItem(IDC_USB_NEXT)->EnableWindow(FALSE);
  StopWorker();
  m_job = new InstallJob;
  m_job->notify = m_hWnd;
  m_job->osClass = GetOsClass();
  m_job->usbEvent = m_usbEvent;
  m_job->stopEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  m_before = ModelPrinters(kModelName);
  m_thread = AfxBeginThread(Watch, this, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
  if (m_thread) {
    m_thread->m_bAutoDelete = FALSE;
    m_thread->ResumeThread();
  }
  return TRUE;
}

UINT CUsbWaitDlg::Watch(LPVOID dialog) {
  auto* self = static_cast<CUsbWaitDlg*>(dialog);
  return AdaptNewPrinter(*self->m_job, self->m_before);
}

// Ends the worker of an earlier wait: a printer added after a cancel is left alone.
void CUsbWaitDlg::StopWorker() {
  if (!m_job) return;
  SetEvent(m_job->stopEvent);
  if (m_thread) {
    WaitForSingleObject(m_thread->m_hThread, INFINITE);
    delete m_thread;
    m_thread = nullptr;
  }
  CloseHandle(m_job->stopEvent);
  delete m_job;
  m_job = nullptr;
}

void CUsbWaitDlg::OnDestroy() {
  StopWorker();
  CInstallPage::OnDestroy();
}

LRESULT CUsbWaitDlg::OnPrinterFound(WPARAM, LPARAM) {
  GetDlgItem(IDC_USB_NEXT)->EnableWindow(TRUE);
  return 0;
}

void CUsbWaitDlg::OnCancelWait() {
  if (ShowMessage(IDS_CANCEL_QUESTION, IDS_CANCEL_CAPTION, MB_YESNO | MB_ICONEXCLAMATION) != IDYES) return;
  // The worker stops first, so it cannot report a printer after the install thread was told
  // the wait failed.
  StopWorker();
  // The install is marked failed before the install thread is woken through the event.
  Wizard().installSucceeded = false;
  if (m_usbEvent) SetEvent(m_usbEvent);
}

}  // namespace install
