// The hidden main window: the poll and step timers, the language monitor's reports and the
// close request.
#include "statmon.h"

namespace {

// Waits at most 2 ms; also FALSE when no semaphore was created.
BOOL TakeSemaphore() { return g_Monitor.Semaphore && WaitForSingleObject(g_Monitor.Semaphore, 2) == WAIT_OBJECT_0; }

// Closing waits a moment for a repaint of the step picture that holds the semaphore.
void WaitForRepaint() {
  // Sleeps 1.5 s only when the semaphore is missing or busy.
  if (!TakeSemaphore()) Sleep(1500);
}

// The program's own reports are noted until they arrive: only these pass without the look at
// whose printer a report is about, since anyone can post wParam 103.
void PostOwnReport(HWND hwnd, UINT msg, DWORD status, DWORD detail) {
  // Status goes in the low word and detail in the high word: status 64 with detail 136 gives
  // 0x00880040, which OnReport splits again with LOWORD and HIWORD.
  LPARAM code = static_cast<LPARAM>(status | (detail << 16));
  // A failed post is not noted, so the list holds only messages that were queued.
  if (!PostMessageA(hwnd, msg, SM_OWN_POST, code)) return;
  OWN_POST* posts = g_Monitor.OwnPosts;
  // When the list is full, every entry moves down one and slot 0 is dropped, so the new post
  // always finds a place.
  if (g_Monitor.OwnPostCount == OWN_POST_SLOTS) {
    // The oldest was lost on the way.
    for (int i = 1; i < OWN_POST_SLOTS; ++i) posts[i - 1] = posts[i];
    --g_Monitor.OwnPostCount;
  }
  posts[g_Monitor.OwnPostCount++] = OWN_POST{msg, code};
}

BOOL TakeOwnPost(UINT msg, WPARAM wParam, LPARAM code) {
  if (wParam != SM_OWN_POST) return FALSE;
  OWN_POST* posts = g_Monitor.OwnPosts;
  for (DWORD i = 0; i < g_Monitor.OwnPostCount; ++i) {
    if (posts[i].Msg != msg || posts[i].Code != code) continue;
    // The last entry moves into the freed slot, so after a match the slots are no longer in
    // posting order; each note matches once, so two identical posts need two notes.
    posts[i] = posts[--g_Monitor.OwnPostCount];
    return TRUE;
  }
  return FALSE;
}

// What both timers do first; FALSE ends the tick.
BOOL TickPrologue(HWND hwnd, UINT_PTR timer) {
  // NoResponseCount is nonzero only after OnReport sees a 126/129 report; poll ticks add 3 and
  // step ticks add 1. Starting from 1, three poll ticks give 4, 7 and 10, and the third posts the
  // forced report.
  if (g_Monitor.NoResponseCount) {
    g_Monitor.NoResponseCount = static_cast<WORD>(g_Monitor.NoResponseCount + (timer == POLL_TIMER ? 3 : 1));
    if (g_Monitor.NoResponseCount >= 8) {
      g_Monitor.NoResponseCount = 0;
      PostOwnReport(hwnd, WM_SM_FORCED_REPORT, 126, 0);
      return FALSE;
    }
  }
  if (!g_Monitor.WatchedPrinter[0]) {
    ReadPrinterNameFromStatusFile();
    if (!g_Monitor.WatchedPrinter[0]) return FALSE;
  }
  if (g_Monitor.Closing) return FALSE;
  // A printer change waits while a report is being handled, so HandleReport never sees the watched
  // name change mid-report.
  if (g_Monitor.PendingPrinterValid) {
    if (g_Monitor.HandlingReport) return FALSE;
    CopyPrinterName(g_Monitor.WatchedPrinter, g_Monitor.PendingPrinter);
    g_Monitor.PendingPrinterValid = 0;
  }
  RefreshModelPrinters();
  return TRUE;
}

// The request for fresh status: "QueryJob" = 2093, read back before the query job is
// printed. A status file that does not take the value (read-only, full disk) gives up after
// a second instead of holding the program.
BOOL RequestQuery() {
  WriteStatusNumber(SF_JOB, "QueryJob", QUERY_MAGIC);
  // Ten reads 100 ms apart bound the wait to about one second.
  for (int tries = 0; tries < 10; ++tries) {
    if (ReadStatusInt(SF_JOB, "QueryJob") == QUERY_MAGIC) return TRUE;
    Sleep(100);
  }
  WriteStatusText(SF_JOB, "QueryJob", "0");
  return FALSE;
}

void PrintQueryJob() {
  HDC dc = CreateDCA(nullptr, g_Monitor.WatchedPrinter, nullptr, nullptr);
  DOCINFOA doc = {sizeof doc, "RV4400 Query Status", nullptr, nullptr, 0};
  if (!dc || StartDocA(dc, &doc) <= 0) {
    WriteStatusText(SF_JOB, "QueryJob", "0");
  } else {
    // An empty page is enough to send the job; LastReportTick restarts the staleness clock when it
    // is sent.
    if (StartPage(dc) > 0) EndPage(dc);
    EndDoc(dc);
    g_Monitor.LastReportTick = GetTickCount();
  }
  if (dc) DeleteDC(dc);
}

void PollTickBody() {
  // Any job on a printer of the model, the query job included, suspends polling.
  if (g_Monitor.ModelJobCount >= 1) return;
  // A query that has had no report for QUERY_STALE_MS is dropped, not sent again.
  if (GetTickCount() - g_Monitor.LastReportTick >= QUERY_STALE_MS && QueryPending()) {
    WriteStatusText(SF_JOB, "QueryJob", "0");
    return;
  }
  if (!CheckPrinterPort(g_Monitor.WatchedPrinter)) {
    if (!g_Monitor.CableTextShown) PostOwnReport(g_Monitor.MainWindow, WM_SM_REPORT, 64, 136);
    return;
  }
  if (!g_Monitor.UserMode || !QueueIsIdle() || ReadStatusInt(SF_JOB, "LMRun")) return;
  if (!RequestQuery()) return;
  // Queue and LMRun are checked again because RequestQuery may have waited about a second.
  if (!QueueIsIdle() || ReadStatusInt(SF_JOB, "LMRun")) {
    WriteStatusText(SF_JOB, "QueryJob", "0");
    return;
  }
  PrintQueryJob();
}

void OnPollTick(HWND hwnd) {
  if (!TickPrologue(hwnd, POLL_TIMER)) return;
  // The step tick checks PollBusy and skips its repaint while the poll body runs.
  g_Monitor.PollBusy = 1;
  PollTickBody();
  g_Monitor.PollBusy = 0;
}

void OnStepTick(HWND hwnd) {
  if (!TickPrologue(hwnd, STEP_TIMER)) return;
  // Stepping runs only while a nonzero status is shown in an open dialog and no poll or report is
  // under way.
  if (g_Monitor.PollBusy || g_Monitor.HandlingReport || g_Monitor.Shown.Status == 0 || !g_Monitor.Dialog) return;
  BOOL taken = TakeSemaphore();
  if (g_Monitor.Semaphore && !taken) return;
  DWORD count = GetStatusStepCount();
  if (count >= 1) {
    // Step runs from 1 to count and wraps: with count 3 it goes 1, 2, 3, 1.
    if (++g_Monitor.Step > count) g_Monitor.Step = 1;
    ApplyAlertStatus(hwnd, g_Monitor.Shown.Status, g_Monitor.Shown.Detail, 0);
  }
  if (taken) ReleaseSemaphore(g_Monitor.Semaphore, 1, nullptr);
}

BOOL SamePair(const STATUS_PAIR& a, const STATUS_PAIR& b) { return a.Status == b.Status && a.Detail == b.Detail; }

// A report is for the watched printer unless the status file names another one: the
// language monitor of another printer of the model shares the file and the window.
BOOL ReportIsForWatchedPrinter() {
  char named[PRINTER_NAME_SIZE];
  if (!DecodeStatusFilePrinterName(named)) return TRUE;
  if (lstrcmpiA(named, g_Monitor.WatchedPrinter) == 0) return TRUE;
  return g_Monitor.PendingPrinterValid && lstrcmpiA(named, g_Monitor.PendingPrinter) == 0;
}

void HandleReport(HWND hwnd, LPARAM code) {
  g_Monitor.Current.Status = LOWORD(code);
  g_Monitor.Current.Detail = HIWORD(code);
  // For status 64, detail 128 is treated as detail 130 from here on.
  if (g_Monitor.Current.Status == 64 && g_Monitor.Current.Detail == 128) g_Monitor.Current.Detail = 130;
  // A 112 report while a query is out is ignored: the previous pair is restored as the current
  // one.
  if (g_Monitor.Current.Status == 112 && QueryPending()) {
    g_Monitor.Current = g_Monitor.Previous;
    g_Monitor.IsAlert = 0;
    return;
  }
  // A report equal to the last one handled changes nothing.
  if (SamePair(g_Monitor.Current, g_Monitor.Previous)) return;
  DWORD status = g_Monitor.Current.Status, detail = g_Monitor.Current.Detail;
  // Outside user mode these reports end the program; the timers stop first so no tick runs during
  // teardown.
  if (!g_Monitor.UserMode && status == 64 && detail >= 129 && detail <= 132) {
    g_Monitor.Closing = 1;
    StopTimers();
    if (g_Monitor.Dialog) DestroyWindow(g_Monitor.Dialog);
    g_Monitor.Dialog = nullptr;
    DestroyWindow(hwnd);
    return;
  }
  g_Monitor.IsAlert = 0;
  if (IsAlertStatus(status)) {
    // The pair already shown is not shown again, and Previous keeps its old value.
    if (SamePair(g_Monitor.Current, g_Monitor.Shown)) return;
    g_Monitor.IsAlert = 1;
    WriteButtonEvent(status | (detail << 16), BUTTON_DISPLAY);
    g_Monitor.StepTimerState = STEP_TIMER_STOPPED;
    g_Monitor.StepTimerRequest = 1;
    g_Monitor.Step = 1;
    UpdateStatusFields(hwnd);
    g_Monitor.Shown = g_Monitor.Current;
    // Releasing the semaphore lets the next step tick take it.
    if (g_Monitor.Semaphore) ReleaseSemaphore(g_Monitor.Semaphore, 1, nullptr);
    if (status != 64 && g_Monitor.Dialog) MessageBeep(MB_OK);
  } else {
    UpdateStatusFields(hwnd);
  }
  g_Monitor.Previous = g_Monitor.Current;
  ShowFieldTexts();
}

void OnReport(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  BOOL forced = msg == WM_SM_FORCED_REPORT;
  DWORD status = LOWORD(lParam), detail = HIWORD(lParam);
  // Only the program's own posts, status 123, and reports for the watched or pending printer get
  // past this check.
  if (!TakeOwnPost(msg, wParam, lParam) && status != 123 && !ReportIsForWatchedPrinter()) return;
  if (!forced) {
    // This pair only records itself and starts the no-response count that TickPrologue advances;
    // it is never shown.
    if (status == 126 && detail == 129) {
      g_Monitor.Current.Status = status;
      g_Monitor.Current.Detail = detail;
      if (g_Monitor.NoResponseCount == 0) g_Monitor.NoResponseCount = 1;
      return;
    }
    // Status 123 leaves a running no-response count as it is.
    if (status != 123) g_Monitor.NoResponseCount = 0;
    g_Monitor.LastReportTick = GetTickCount();
    if (!g_Monitor.WatchedPrinter[0]) ReadPrinterNameFromStatusFile();
    if (!g_Monitor.WatchedPrinter[0]) return;
  }
  if (g_Monitor.Closing) return;
  g_Monitor.HandlingReport = 1;
  HandleReport(hwnd, lParam);
  g_Monitor.HandlingReport = 0;
}

void OnCloseRequest(HWND hwnd) {
  WriteReadyStamp("ValueCode");
  ClearSpoolerStatus();
  // In user mode a close request only resets the status; the window stays open.
  if (g_Monitor.UserMode) return;
  g_Monitor.Closing = 1;
  WaitForRepaint();
  DestroyWindow(hwnd);
}

void OnCreate(HWND hwnd) {
  g_Monitor.MainWindow = hwnd;
  WriteReadyStamp("ValueCode");
  // A zero pair makes sure the first real report differs from Previous.
  g_Monitor.Previous.Status = 0;
  g_Monitor.Previous.Detail = 0;
  if (!g_Monitor.UserMode) ReadPrinterNameFromStatusFile();
  else if (!g_Monitor.WatchedPrinter[0]) CopyPrinterName(g_Monitor.WatchedPrinter, MODEL_DRIVER_NAME);
  g_Monitor.NoResponseCount = 0;
  // Initial count 1 and maximum 1 allow one holder at a time; because it is named, another process
  // that opens the same name shares it.
  g_Monitor.Semaphore = CreateSemaphoreA(nullptr, 1, 1, SEMAPHORE_NAME);
  SetTimer(hwnd, POLL_TIMER, POLL_PERIOD, nullptr);
  // The first poll runs at once instead of after POLL_PERIOD.
  PostMessageA(hwnd, WM_TIMER, POLL_TIMER, 0);
  if (g_Monitor.UserMode) PostOwnReport(hwnd, WM_SM_REPORT, 64, 137);
}

void OnDestroy(HWND hwnd) {
  KillTimer(hwnd, POLL_TIMER);
  if (g_Monitor.StepTimerState == STEP_TIMER_RUNNING) {
    KillTimer(hwnd, STEP_TIMER);
    g_Monitor.StepTimerState = STEP_TIMER_STOPPED;
  }
  // Clearing QueryJob keeps an open query from outliving the program.
  WriteStatusText(SF_JOB, "QueryJob", "0");
  ClearSpoolerStatus();
  g_Monitor.Closing = 1;
  WaitForRepaint();
  g_Monitor.MainWindow = nullptr;
  g_Monitor.Dialog = nullptr;
  PostQuitMessage(0);
}

}  // namespace

void StopTimers() {
  // Without a main window there are no timers to kill.
  if (!g_Monitor.MainWindow) return;
  KillTimer(g_Monitor.MainWindow, POLL_TIMER);
  if (g_Monitor.StepTimerState == STEP_TIMER_RUNNING) {
    KillTimer(g_Monitor.MainWindow, STEP_TIMER);
    g_Monitor.StepTimerState = STEP_TIMER_STOPPED;
  }
}

LRESULT CALLBACK StatusMonitorWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    // WM_CREATE goes on to DefWindowProcA, whose 0 lets creation go ahead.
    case WM_CREATE:
      OnCreate(hwnd);
      break;
    case WM_PAINT:
      return 0;
    case WM_TIMER:
      if (wParam == POLL_TIMER) OnPollTick(hwnd);
      else if (wParam == STEP_TIMER) OnStepTick(hwnd);
      return 0;
    case WM_SM_CLOSE:
      OnCloseRequest(hwnd);
      return 0;
    case WM_SM_REPORT:
    case WM_SM_FORCED_REPORT:
      OnReport(hwnd, msg, wParam, lParam);
      return 0;
    case WM_DESTROY:
      OnDestroy(hwnd);
      return 0;
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}
