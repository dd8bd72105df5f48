// What the progress dialog hands to the worker thread, and how the worker and the steps
// report to the dialog.
#pragma once

#include <afxwin.h>

namespace uninstall {

// Posted to the dialog: code 0 starts (argument: the number of steps), 1 is one step done,
// 2 is the end (argument 1 when the driver went and a restart is due).
constexpr UINT WM_UNINSTALLPROGRESS = WM_USER + 1;
enum ProgressCode : WPARAM { kProgressStart = 0, kProgressStep = 1, kProgressDone = 2 };

// Port flags of GetPrinterPortInfo.
enum PortFlags : DWORD { kPortShared = 1, kPortParallel = 2, kPortUsb = 4 };

constexpr size_t kPrinterNameSize = 64;
constexpr size_t kPortNameSize = 32;

struct UNINSTALL_JOB : CObject {
  HWND dialog = nullptr;
  int printerCount = 0;
  int printerExists = 0;
  char printerName[kPrinterNameSize] = {};
  char portName[kPortNameSize] = {};
  DWORD portFlags = 0;
};

// One step done, to the job's dialog.
void ReportStep(const UNINSTALL_JOB* job);

}  // namespace uninstall
