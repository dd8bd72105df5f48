#include "uninstall_dlg.h"

#include "uninstall_names.h"
#include "uninstall_steps.h"
#include "uninstall_worker.h"

namespace {

std::string LoadText(UINT id) {
  char text[512] = {};
  LoadStringA(AfxGetResourceHandle(), id, text, sizeof text);
  return text;
}

}  // namespace

BEGIN_MESSAGE_MAP(CUnInstallDlg, CDialog)
  ON_WM_PAINT()
  ON_WM_QUERYDRAGICON()
  ON_MESSAGE(uninstall::WM_UNINSTALLPROGRESS, OnUninstallProgress)
END_MESSAGE_MAP()

CUnInstallDlg::CUnInstallDlg(CWnd* pParent) : CDialog(IDD, pParent) {
  m_hIcon = AfxGetApp() ? AfxGetApp()->LoadIcon(IDR_MAINFRAME) : nullptr;
}

CUnInstallDlg::~CUnInstallDlg() { WaitForWorker(); }

void CUnInstallDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_UNINSTALL_PROGRESS, m_progress);
}

std::string CUnInstallDlg::Text(UINT id) const {
  std::string format = LoadText(id), text;
  size_t at = format.find("%s");
  if (at == std::string::npos) return format;
  return format.substr(0, at) + m_printerName + format.substr(at + 2);
}

void CUnInstallDlg::EndProgram(int code) {
  m_exitCode = code;
  m_working = false;
  EndDialog(code);
}

void CUnInstallDlg::WaitForWorker() {
  if (!m_worker) return;
  WaitForSingleObject(m_worker->m_hThread, INFINITE);
  delete m_worker;
  m_worker = nullptr;
}

BOOL CUnInstallDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SetIcon(m_hIcon, TRUE);
  SetIcon(m_hIcon, FALSE);
  m_printerExists = 1;
  m_printerCount = 0;
  m_portFlags = 0;

  // Nothing is removed by names from a path the installer did not make.
  uninstall::OwnNames names;
  if (!uninstall::OwnNamesOfProgram(&names)) {
    m_caption = LoadText(IDS_CAPTION_SUFFIX);
    MessageBox(LoadText(IDS_NOT_INSTALLED_HERE).c_str(), m_caption.c_str(), MB_OK | MB_ICONSTOP);
    EndProgram(1);
    return TRUE;
  }
  lstrcpynA(m_printerName, names.printer.c_str(), sizeof m_printerName);
  m_caption = names.printer + LoadText(IDS_CAPTION_SUFFIX);
  SetWindowText(m_caption.c_str());
  // Without an administrator's rights only the user's own links would go, and no pass after
  // the restart could be arranged: nothing is tried.
  if (!uninstall::MayChangeMachine()) {
    MessageBox(LoadText(IDS_NEEDS_ADMIN).c_str(), m_caption.c_str(), MB_OK | MB_ICONSTOP);
    EndProgram(1);
    return TRUE;
  }

  m_printerCount = uninstall::ListModelPrinters(uninstall::kModelDriver, nullptr, 0);
  m_printerExists = uninstall::ModelPrinterExists(uninstall::kModelDriver, m_printerName);
  bool present = m_printerCount != 0 && m_printerExists;
  if (MessageBox(Text(present ? IDS_CONFIRM : IDS_CONFIRM_GONE).c_str(), m_caption.c_str(),
                 MB_YESNO | MB_DEFBUTTON2) != IDYES) {
    EndProgram(1);
    return TRUE;
  }
  m_progress.SetPos(0);
  m_progress.SetRange(0, 100);
  if (present) {
    uninstall::GetPrinterPortInfo(m_printerName, m_portName, &m_portFlags);
    if (uninstall::PrinterHasJobs(m_printerName)) {
      MessageBox(LoadText(IDS_PRINTER_BUSY).c_str(), m_caption.c_str(), MB_OK);
      EndProgram(1);
      return TRUE;
    }
  }

  m_job = std::make_unique<uninstall::UNINSTALL_JOB>();
  m_job->dialog = m_hWnd;
  m_job->printerCount = m_printerCount;
  m_job->printerExists = m_printerExists ? 1 : 0;
  lstrcpynA(m_job->printerName, m_printerName, sizeof m_job->printerName);
  lstrcpynA(m_job->portName, m_portName, sizeof m_job->portName);
  m_job->portFlags = m_portFlags;
  m_working = true;
  // Kept, so that the program waits for the thread's end before it ends.
  m_worker = AfxBeginThread(uninstall::UninstallWorker, m_job.get(), THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
  if (!m_worker) {
    EndProgram(1);
    return TRUE;
  }
  m_worker->m_bAutoDelete = FALSE;
  m_worker->ResumeThread();
  return TRUE;
}

void CUnInstallDlg::OnOK() {
  if (!m_working) CDialog::OnOK();
}

void CUnInstallDlg::OnCancel() {
  if (!m_working) CDialog::OnCancel();
}

void CUnInstallDlg::OnPaint() {
  if (!IsIconic()) {
    CDialog::OnPaint();
    return;
  }
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(m_hWnd, &paint);
  SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
  EndPaint(m_hWnd, &paint);
}

HCURSOR CUnInstallDlg::OnQueryDragIcon() { return reinterpret_cast<HCURSOR>(m_hIcon); }

LRESULT CUnInstallDlg::OnUninstallProgress(WPARAM wParam, LPARAM lParam) {
  switch (wParam) {
    case uninstall::kProgressStart:
      m_progress.SetRange(0, 100);
      m_progress.SetPos(0);
      m_progress.SetStep(lParam > 0 ? static_cast<int>(100 / lParam) : 1);
      break;
    case uninstall::kProgressStep: m_progress.StepIt(); break;
    case uninstall::kProgressDone: {
      m_progress.SetPos(100);
      WINDOWPLACEMENT placement = {};
      placement.length = sizeof placement;
      GetWindowPlacement(m_hWnd, &placement);
      placement.showCmd = SW_HIDE;
      SetWindowPlacement(m_hWnd, &placement);
      // The worker posts the end as its last act; its thread is done a moment later.
      WaitForWorker();
      m_working = false;
      if (lParam == 0) {
        MessageBox(Text(IDS_SUCCESS).c_str(), m_caption.c_str(), MB_OK);
        // Another SelfErase holding the library: the pass after the restart, which the Run
        // value starts, deletes the program and its folder.
        if (!uninstall::LaunchSelfErase() && GetLastError() == ERROR_SHARING_VIOLATION &&
            uninstall::RunKeyEntry(uninstall::kRunSet))
          MessageBox(LoadText(IDS_FOLDER_AT_RESTART).c_str(), m_caption.c_str(), MB_OK);
      } else if (MessageBox(LoadText(IDS_RESTART).c_str(), m_caption.c_str(), MB_YESNO) == IDYES) {
        // Windows ends the program with the restart; the Run value brings it back after it.
        uninstall::RebootAfterUninstall();
      }
      EndProgram(1);
      break;
    }
    default: break;
  }
  return 0;
}
