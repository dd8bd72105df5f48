// A ring of queued stream calls between the drawing thread and one worker thread. Each entry
// holds a copy of the PDEV as it was when the call was queued (the settings the records
// describe) and, for band rows, a copy of the rows; the worker runs the call on that copy
// with the stream's state laid over it, so that the drawing thread may go on changing the
// PDEV for the next page.
#include "band/band_worker.h"

#include <cstdlib>
#include <cstring>

namespace {

const DWORD kSlots = 4;
// Rows up to this size (a stripe of turned rows) are copied; a larger band (a whole band of
// horizontal rows) is written from where it lies while the drawing thread waits, so that
// the copies never hold more than a few stripes.
const SIZE_T kCopyLimit = 1u << 20;

enum TASK_KIND { TASK_HEADER, TASK_BAND, TASK_PAGE_END };

struct TASK {
  TASK_KIND kind;
  PDEV settings;
  BAND_DESC desc;
  LPBYTE rows;       // the slot's own buffer, kept for the next band
  SIZE_T rowsBytes;
};

// What the stream writer changes in the PDEV: owned by the worker while it runs.
struct STREAM_STATE {
  HGLOBAL jobBuffer;
  DWORD pageStripeIndex;
  WORD pageSum;
  DWORD pageLines;
  DWORD pageLineTarget;
  DWORD flags;  // JOB_HEADER_SENT, JOB_PAGE_OPEN
};

const DWORD kStreamFlags = JOB_HEADER_SENT | JOB_PAGE_OPEN;

// One job per process: the worker serves the PDEV that owns it.
struct WORKER {
  PDEV* owner;
  HANDLE thread;
  HANDLE work;   // auto-reset: entries were queued, or the worker is to end
  HANDLE done;   // auto-reset: an entry was finished
  CRITICAL_SECTION lock;
  BOOL lockReady;
  BOOL stop;
  DWORD head, count;
  TASK slots[kSlots];
  STREAM_STATE state;
};

WORKER g_worker;

void TakeState(STREAM_STATE* s, const PDEV* pdev) {
  s->jobBuffer = pdev->JobBuffer;
  s->pageStripeIndex = pdev->PageStripeIndex;
  s->pageSum = pdev->PageSum;
  s->pageLines = pdev->PageLines;
  s->pageLineTarget = pdev->PageLineTarget;
  s->flags = pdev->JobFlags & kStreamFlags;
}

void GiveState(const STREAM_STATE* s, PDEV* pdev) {
  pdev->JobBuffer = s->jobBuffer;
  pdev->PageStripeIndex = s->pageStripeIndex;
  pdev->PageSum = s->pageSum;
  pdev->PageLines = s->pageLines;
  pdev->PageLineTarget = s->pageLineTarget;
  pdev->JobFlags = (pdev->JobFlags & ~kStreamFlags) | s->flags;
}

void RunTask(TASK* t) {
  PDEV* pdev = &t->settings;
  GiveState(&g_worker.state, pdev);
  switch (t->kind) {
    case TASK_HEADER: WritePageHeader(pdev); break;
    case TASK_BAND: WriteBandData(pdev, &t->desc); break;
    case TASK_PAGE_END: WritePageEnd(pdev); break;
  }
  TakeState(&g_worker.state, pdev);
}

DWORD WINAPI WorkerMain(LPVOID) {
  WORKER& w = g_worker;
  for (;;) {
    EnterCriticalSection(&w.lock);
    const DWORD count = w.count;
    const BOOL stop = w.stop;
    LeaveCriticalSection(&w.lock);
    if (count == 0) {
      if (stop) return 0;
      WaitForSingleObject(w.work, INFINITE);
      continue;
    }
    RunTask(&w.slots[w.head]);
    EnterCriticalSection(&w.lock);
    w.head = (w.head + 1) % kSlots;
    --w.count;
    LeaveCriticalSection(&w.lock);
    SetEvent(w.done);
  }
}

// Test hook: a process started with RV_BAND_WORKER=0 in its (host) environment prints every
// page on the serial path, so that both paths can be compared.
BOOL WorkerEnabled() {
  const char* value = getenv("RV_BAND_WORKER");
  return !(value && strcmp(value, "0") == 0);
}

BOOL StartWorker(PDEV* pdev) {
  WORKER& w = g_worker;
  if (!w.lockReady) {
    InitializeCriticalSection(&w.lock);
    w.lockReady = TRUE;
  }
  w.work = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  w.done = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  w.stop = FALSE;
  w.head = w.count = 0;
  TakeState(&w.state, pdev);
  w.thread = w.work && w.done ? CreateThread(nullptr, 0, WorkerMain, nullptr, 0, nullptr) : nullptr;
  if (!w.thread) {
    if (w.work) CloseHandle(w.work);
    if (w.done) CloseHandle(w.done);
    w.work = w.done = nullptr;
    return FALSE;  // the serial path prints the same
  }
  w.owner = pdev;
  return TRUE;
}

// A free slot at the ring's tail, waiting for the worker when all are queued.
TASK* TakeSlot() {
  WORKER& w = g_worker;
  for (;;) {
    EnterCriticalSection(&w.lock);
    const DWORD count = w.count, tail = (w.head + w.count) % kSlots;
    LeaveCriticalSection(&w.lock);
    if (count < kSlots) return &w.slots[tail];
    WaitForSingleObject(w.done, INFINITE);
  }
}

// Waits until the worker has finished everything queued.
void WaitIdle() {
  WORKER& w = g_worker;
  for (;;) {
    EnterCriticalSection(&w.lock);
    const DWORD count = w.count;
    LeaveCriticalSection(&w.lock);
    if (count == 0) return;
    WaitForSingleObject(w.done, INFINITE);
  }
}

void Queue(TASK* t, TASK_KIND kind, const PDEV* pdev) {
  WORKER& w = g_worker;
  t->kind = kind;
  memcpy(&t->settings, pdev, sizeof *pdev);
  EnterCriticalSection(&w.lock);
  ++w.count;
  LeaveCriticalSection(&w.lock);
  SetEvent(w.work);
}

}  // namespace

BOOL BandWorkerOwns(const PDEV* pdev) { return pdev && g_worker.owner == pdev; }

void DrainBandWorker(PDEV* pdev) {
  WORKER& w = g_worker;
  if (!BandWorkerOwns(pdev)) return;
  EnterCriticalSection(&w.lock);
  w.stop = TRUE;
  LeaveCriticalSection(&w.lock);
  SetEvent(w.work);
  WaitForSingleObject(w.thread, INFINITE);
  CloseHandle(w.thread);
  CloseHandle(w.work);
  CloseHandle(w.done);
  w.thread = w.work = w.done = nullptr;
  GiveState(&w.state, pdev);
  w.owner = nullptr;
  for (TASK& t : w.slots) {
    if (t.rows) LocalFree(t.rows);
    t.rows = nullptr;
    t.rowsBytes = 0;
  }
}

void SettleBandWorker(PDEV* pdev) {
  const BOOL direct = pdev->PagesPerSheet == 1 && !pdev->SpoolPages;
  if (BandWorkerOwns(pdev) && direct) return;
  // Another PDEV's worker (one left behind by ResetDC) hands its state back first.
  if (g_worker.owner) DrainBandWorker(g_worker.owner);
  if (direct && WorkerEnabled()) StartWorker(pdev);
}

BOOL QueuePageHeader(PDEV* pdev) {
  Queue(TakeSlot(), TASK_HEADER, pdev);
  return TRUE;
}

BOOL QueuePageEnd(PDEV* pdev) {
  Queue(TakeSlot(), TASK_PAGE_END, pdev);
  return TRUE;
}

BOOL QueueBandData(PDEV* pdev, const BAND_DESC* desc) {
  TASK* t = TakeSlot();
  const SIZE_T used = (SIZE_T)desc->Rows * desc->BytesPerRow;
  if (used > kCopyLimit) {
    t->desc = *desc;
    Queue(t, TASK_BAND, pdev);
    WaitIdle();
    return TRUE;
  }
  // The writer may pad a 1200-dpi page end with 4 rows where the buffer has room for them:
  // the copy has that room exactly when the band's buffer has.
  SIZE_T bytes = used + (SIZE_T)4 * desc->BytesPerRow;
  if (desc->Capacity < bytes) bytes = desc->Capacity > used ? desc->Capacity : used;
  if (t->rowsBytes < bytes) {
    if (t->rows) LocalFree(t->rows);
    t->rows = static_cast<LPBYTE>(LocalAlloc(LMEM_FIXED, bytes));
    t->rowsBytes = t->rows ? bytes : 0;
    if (!t->rows) {
      // Without room for the copy the rows go out here, after everything queued before them.
      DrainBandWorker(pdev);
      return WriteBandData(pdev, desc) > 0;
    }
  }
  memcpy(t->rows, desc->Bits, used);
  t->desc = *desc;
  t->desc.Bits = t->rows;
  t->desc.Capacity = static_cast<DWORD>(bytes);
  Queue(t, TASK_BAND, pdev);
  return TRUE;
}
