// The progress dialog: asks, checks the queue, starts the worker, shows its progress and
// ends with the restart question or the success message.
#pragma once

#include "uninstall_job.h"
#include "uninstall_resources.h"

#include <afxcmn.h>
#include <afxwin.h>

#include <memory>
#include <string>

class CUnInstallDlg : public CDialog {
 public:
  explicit CUnInstallDlg(CWnd* pParent = nullptr);
  ~CUnInstallDlg() override;
  enum { IDD = IDD_UNINSTALL };

  // The program's exit code once the dialog has ended.
  int ExitCode() const { return m_exitCode; }

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  // Enter and Esc end nothing while the removal runs.
  void OnOK() override;
  void OnCancel() override;

  afx_msg void OnPaint();
  afx_msg HCURSOR OnQueryDragIcon();
  afx_msg LRESULT OnUninstallProgress(WPARAM wParam, LPARAM lParam);

  CProgressCtrl m_progress;
  HICON m_hIcon;
  int m_printerExists = 1;
  int m_printerCount = 0;
  char m_printerName[uninstall::kPrinterNameSize] = {};
  char m_portName[uninstall::kPortNameSize] = {};
  DWORD m_portFlags = 0;

  DECLARE_MESSAGE_MAP()

 private:
  // Ends the dialog, and with it the program, with the code.
  void EndProgram(int code);
  // The string with the printer's name in place of its "%s".
  std::string Text(UINT id) const;
  void WaitForWorker();

  std::string m_caption;
  std::unique_ptr<uninstall::UNINSTALL_JOB> m_job;
  CWinThread* m_worker = nullptr;
  bool m_working = false;
  int m_exitCode = 1;
};
