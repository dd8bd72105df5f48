// The dialog that asks the user to connect and switch on the USB printer while a worker
// watches for the printer Plug and Play adds.
#pragma once

#include "install_state.h"
#include "register_printer.h"
#include "wizard_page.h"

#include <vector>

namespace install {

class CUsbWaitDlg : public CInstallPage {
 public:
  CUsbWaitDlg();
  ~CUsbWaitDlg() override;
  // The event the install thread waits on: set when the printer is found or the wait is
  // cancelled.
  void SetUsbEvent(HANDLE usbEvent) { m_usbEvent = usbEvent; }

 protected:
  BOOL OnInitDialog() override;
  // The dialog ends only through the install thread's report; Enter does nothing, Esc asks.
  void OnOK() override {}
  void OnCancel() override { OnCancelWait(); }
  afx_msg LRESULT OnPrinterFound(WPARAM, LPARAM);
  afx_msg void OnCancelWait();
  afx_msg void OnClose() { OnCancelWait(); }
  // The wait is over once the dialog goes: its worker ends with it, not at the process's end.
  afx_msg void OnDestroy();
  void StopWorker();
  static UINT Watch(LPVOID dialog);

  CBitmap m_picture;
  HANDLE m_usbEvent = nullptr;
  InstallJob* m_job = nullptr;
  CWinThread* m_thread = nullptr;
  // The printers of the model when the user is asked to plug in: the one added after them is
  // the new printer, also when it comes the moment the dialog opens.
  std::vector<PrinterRow> m_before;
  DECLARE_MESSAGE_MAP()
};

// The one dialog of the process, made on first use.
CUsbWaitDlg& UsbWaitDialog();

}  // namespace install
