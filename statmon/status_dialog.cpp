// The status dialog "GENERAL".
#include "statmon.h"

void CloseStatusMonitor(DWORD button) {
  HWND dialog = g_Monitor.Dialog;
  g_Monitor.Dialog = nullptr;
  if (dialog) DestroyWindow(dialog);
  WriteButtonEvent(g_Monitor.Current.Status | (g_Monitor.Current.Detail << 16), button);
  StopTimers();
  g_Monitor.Current.Detail = 0;
  g_Monitor.Previous.Status = 0;
  WriteLmPrinterStatus(LM_STATUS_CLOSED, 0);
  // The main window goes last: its destruction ends the program.
  if (g_Monitor.MainWindow) DestroyWindow(g_Monitor.MainWindow);
}

INT_PTR CALLBACK GeneralDlgProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  (void)lParam;
  switch (msg) {
    case WM_INITDIALOG:
      g_Monitor.Dialog = hwnd;
      SetWindowTextA(hwnd, "Status Monitor");
      // What reports left before the dialog existed is shown at once.
      ShowAllTexts();
      return TRUE;
    case WM_PAINT:
      if (g_Monitor.StepTimerState == STEP_TIMER_STOPPED) DrawStepPicture();
      return FALSE;
    case WM_CLOSE:
      CloseStatusMonitor(BUTTON_CLOSE);
      return TRUE;
    case WM_DESTROY:
      if (g_Monitor.Dialog == hwnd) g_Monitor.Dialog = nullptr;
      return FALSE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDC_CLOSE) {
        CloseStatusMonitor(BUTTON_CLOSE);
        return TRUE;
      }
      return FALSE;
  }
  return FALSE;
}
