// About and the delete-job question, both modeless and owned by the status dialog.
#include "statmon.h"

namespace {

// The open delete question, or null; its WM_DESTROY clears it.
HWND g_deleteQuestion = nullptr;

// The program ends after a deleted job when a query was out: the job was the query's.
void EndAfterDeletedQuery() {
  WriteStatusText(SF_JOB, "QueryJob", "0");
  g_Monitor.Closing = 1;
  StopTimers();
  HWND dialog = g_Monitor.Dialog;
  // Dialog is cleared before the destroy, so no handler run during it finds the dialog.
  g_Monitor.Dialog = nullptr;
  if (dialog) DestroyWindow(dialog);
  if (g_Monitor.MainWindow) DestroyWindow(g_Monitor.MainWindow);
}

void DeleteCurrentJob() {
  // Status in the low word and detail in the high word, packed as in the reports.
  WriteButtonEvent(g_Monitor.Current.Status | (g_Monitor.Current.Detail << 16), BUTTON_DELETE_JOB);
  ControlCurrentJob(JOB_CONTROL_CANCEL);
  g_Monitor.Current.Detail = 0;
  // A zero Previous status keeps the next report from being taken as a repeat and dropped.
  g_Monitor.Previous.Status = 0;
  WriteLmPrinterStatus(LM_STATUS_CLOSED, 0);
  WriteStatusText(SF_PRINTER, "PrinterName", "");
  if (QueryPending()) EndAfterDeletedQuery();
}

}  // namespace

INT_PTR CALLBACK DeleteJobDlgProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  INT_PTR result = 0;
  // The shared handler frees the background on WM_DESTROY but returns FALSE, so the switch below
  // still sees that message and clears g_deleteQuestion.
  if (HandleSkinnedDialogMessage(hwnd, msg, wParam, lParam, &result)) return result;
  switch (msg) {
    case WM_INITDIALOG:
      // 343 by 194 becomes the client size in pixels through FitClientToBackground.
      LoadDialogBackground(hwnd, IDB_DELETE_BACK, 343, 194);
      InstallButtonSkins(hwnd);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDC_ANSWER_YES) {
        DeleteCurrentJob();
        // DeleteCurrentJob can destroy the status dialog, and this owned question with it.
        if (IsWindow(hwnd)) DestroyWindow(hwnd);
        return TRUE;
      }
      if (LOWORD(wParam) == IDC_ANSWER_NO) {
        DestroyWindow(hwnd);
        return TRUE;
      }
      return FALSE;
    case WM_DESTROY:
      if (g_deleteQuestion == hwnd) g_deleteQuestion = nullptr;
      return FALSE;
  }
  return FALSE;
}

INT_PTR CALLBACK AboutDlgProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  INT_PTR result = 0;
  if (HandleSkinnedDialogMessage(hwnd, msg, wParam, lParam, &result)) return result;
  switch (msg) {
    case WM_INITDIALOG:
      LoadDialogBackground(hwnd, IDB_ABOUT_BACK, 343, 233);
      InstallButtonSkins(hwnd);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) != IDC_ABOUT_OK) return FALSE;
      DestroyWindow(hwnd);
      return TRUE;
    // The dialog is modeless, so it is destroyed rather than ended with EndDialog.
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return TRUE;
  }
  return FALSE;
}

HWND OpenDeleteJobQuestion(HWND owner) {
  // One question at a time: a second Yes would cancel a second job.
  if (g_deleteQuestion && IsWindow(g_deleteQuestion)) {
    // An open question is brought to the front and returned in place of a new one.
    SetForegroundWindow(g_deleteQuestion);
    return g_deleteQuestion;
  }
  g_deleteQuestion = CreateDialogParamA(g_Monitor.Instance, MAKEINTRESOURCEA(IDD_DELETE_JOB), owner, DeleteJobDlgProc, 0);
  if (g_deleteQuestion) ShowWindow(g_deleteQuestion, SW_SHOW);
  return g_deleteQuestion;
}

HWND OpenAboutDialog(HWND owner) {
  // Nothing limits the count: each call opens another About box.
  HWND about = CreateDialogParamA(g_Monitor.Instance, MAKEINTRESOURCEA(IDD_ABOUT), owner, AboutDlgProc, 0);
  if (about) ShowWindow(about, SW_SHOW);
  return about;
}
