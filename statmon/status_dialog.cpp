// The status dialog "GENERAL": its skin, its buttons and what each command does to the job,
// the status file and the program.
#include "statmon.h"

namespace {

DWORD CurrentCode() { return g_Monitor.Current.Status | (g_Monitor.Current.Detail << 16); }

// Repaints the step picture the user chose, unless the step tick holds the semaphore.
void RepaintStep(HWND dialog) {
  if (!g_Monitor.Semaphore) {
    ApplyAlertStatus(dialog, g_Monitor.Shown.Status, g_Monitor.Shown.Detail, 0);
    return;
  }
  if (WaitForSingleObject(g_Monitor.Semaphore, 2) != WAIT_OBJECT_0) return;
  ApplyAlertStatus(dialog, g_Monitor.Shown.Status, g_Monitor.Shown.Detail, 0);
  ReleaseSemaphore(g_Monitor.Semaphore, 1, nullptr);
}

// The step picture is drawn 212 x 136 at the control's corner: the control grows to hold it.
void FitStepPictureControl(HWND dialog) {
  HWND item = GetDlgItem(dialog, IDC_STEP_PICTURE);
  RECT rc;
  if (!item || !GetWindowRect(item, &rc)) return;
  int width = rc.right - rc.left, height = rc.bottom - rc.top;
  if (width >= STEP_PICTURE_WIDTH && height >= STEP_PICTURE_HEIGHT) return;
  SetWindowPos(item, nullptr, 0, 0, width > STEP_PICTURE_WIDTH ? width : STEP_PICTURE_WIDTH,
               height > STEP_PICTURE_HEIGHT ? height : STEP_PICTURE_HEIGHT, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void EndProgram() {
  g_Monitor.Closing = 1;
  StopTimers();
  HWND dialog = g_Monitor.Dialog;
  g_Monitor.Dialog = nullptr;
  if (dialog) DestroyWindow(dialog);
  if (g_Monitor.MainWindow) DestroyWindow(g_Monitor.MainWindow);
}

void OnContinue() {
  ControlCurrentJob(JOB_CONTROL_RESUME);
  WriteButtonEvent(CurrentCode(), BUTTON_CONTINUE);
  WriteLmPrinterStatus(64, 131);
  g_Monitor.Current.Detail = 0;
  g_Monitor.Previous.Status = 0;
  DWORD status = g_Monitor.Current.Status;
  if (status == 7 || status == 35 || status == 125) WriteStatusText(SF_BUTTON, "ContinueGo", "1");
  if (status == 125 && !g_Monitor.UserMode) EndProgram();
}

void OnStepBack(HWND dialog) {
  DWORD count = GetStatusStepCount();
  BOOL repaint = TRUE;
  // Below the first step there is no picture: back from it goes round to the last.
  if (g_Monitor.Step <= 1) {
    g_Monitor.Step = count;
  } else if (--g_Monitor.Step > count) {
    repaint = FALSE;
  }
  if (repaint) RepaintStep(dialog);
  g_Monitor.UserMode = 1;
}

void OnStepForward(HWND dialog) {
  DWORD count = GetStatusStepCount();
  BOOL repaint = TRUE;
  if (++g_Monitor.Step > count) {
    g_Monitor.Step = 1;
    if (count < 1) repaint = FALSE;
  }
  if (repaint) RepaintStep(dialog);
  g_Monitor.UserMode = 1;
}

void OnPlayStop() {
  if (g_Monitor.StepTimerState == STEP_TIMER_STOPPED) {
    if (g_Monitor.MainWindow) SetTimer(g_Monitor.MainWindow, STEP_TIMER, STEP_PERIOD, nullptr);
    g_Monitor.StepTimerState = STEP_TIMER_RUNNING;
  } else {
    if (g_Monitor.MainWindow) KillTimer(g_Monitor.MainWindow, STEP_TIMER);
    g_Monitor.StepTimerState = STEP_TIMER_STOPPED;
  }
  g_Monitor.UserMode = 1;
}

BOOL OnCommand(HWND hwnd, WORD command) {
  switch (command) {
    case IDC_CONTINUE: OnContinue(); break;
    case IDC_PREV: OnStepBack(hwnd); break;
    case IDC_NEXT: OnStepForward(hwnd); break;
    case IDC_DELETE: OpenDeleteJobQuestion(hwnd); break;
    case IDC_PLAY_STOP: OnPlayStop(); break;
    case IDC_TEST_PAGE:
      PrintInformationPage();
      g_Monitor.UserMode = 1;
      break;
    case IDC_ABOUT:
      OpenAboutDialog(hwnd);
      g_Monitor.UserMode = 1;
      break;
    case IDC_MINIMIZE: ShowWindow(hwnd, SW_MINIMIZE); break;
    case IDC_CLOSE: CloseStatusMonitor(BUTTON_CLOSE); break;
    default: return FALSE;
  }
  return TRUE;
}

}  // namespace

void CloseStatusMonitor(DWORD button) {
  HWND dialog = g_Monitor.Dialog;
  g_Monitor.Dialog = nullptr;
  if (dialog) DestroyWindow(dialog);
  WriteButtonEvent(CurrentCode(), button);
  StopTimers();
  g_Monitor.Current.Detail = 0;
  g_Monitor.Previous.Status = 0;
  WriteLmPrinterStatus(LM_STATUS_CLOSED, 0);
  // The main window goes last: its destruction ends the program.
  if (g_Monitor.MainWindow) DestroyWindow(g_Monitor.MainWindow);
}

INT_PTR CALLBACK GeneralDlgProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  INT_PTR result = 0;
  if (HandleSkinnedDialogMessage(hwnd, msg, wParam, lParam, &result)) return result;
  switch (msg) {
    case WM_INITDIALOG:
      g_Monitor.Dialog = hwnd;
      SetWindowTextA(hwnd, "Status Monitor");
      LoadDialogBackground(hwnd, IDB_GENERAL_BACK, 522, 460);
      FitStepPictureControl(hwnd);
      InstallButtonSkins(hwnd);
      // What reports left before the dialog existed is shown at once.
      ShowAllTexts();
      return TRUE;
    case WM_PAINT: {
      if (g_Monitor.StepTimerState != STEP_TIMER_STOPPED) return FALSE;
      // The dialog's default painting (its background) goes first, or it would cover the
      // picture; the picture then updates only its control, since updating the dialog from
      // inside its own paint would paint it again without end.
      PAINTSTRUCT ps;
      if (BeginPaint(hwnd, &ps)) EndPaint(hwnd, &ps);
      DrawStepPicture();
      return TRUE;
    }
    case WM_CLOSE:
      CloseStatusMonitor(BUTTON_CLOSE);
      return TRUE;
    case WM_DESTROY:
      if (g_Monitor.Dialog == hwnd) g_Monitor.Dialog = nullptr;
      return FALSE;
    case WM_COMMAND:
      return OnCommand(hwnd, LOWORD(wParam));
  }
  return FALSE;
}
