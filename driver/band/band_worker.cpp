// Rings of queued stream calls between the drawing thread and the coder threads. A page's
// stripes depend on each other through the coder's adaptive state; pages do not, so with two
// processors or more two coders take the pages in turns, each page whole, and the drawing
// thread goes on with the next page meanwhile. A coder keeps its page's bytes in memory until
// the pages before it have gone to the printer, so they leave in page order, as on the serial
// path. Each entry holds a copy of the PDEV as it was when the call was queued (the settings
// the records describe) and, for band rows, a copy of the rows; the coder runs the call on that
// copy with its stream state laid over it, so that the drawing thread may go on changing the
// PDEV for the next page.
#include "band/band_worker.h"

#include <bit>
#include <cstdlib>
#include <cstring>

#include "band/band_pipeline.h"
#include "band/document_control.h"

namespace {

// A page header and seven stripes: at 600 dpi more than half a page, the lead the drawing
// thread needs over a coder that takes longer for a page than the drawing does. With four the
// drawing thread waited for the current page's coder while the other sat idle; more than eight
// only cost memory and cache.
const DWORD kSlots = 8;
// A third coder would find the drawing thread the slower side and only add copies.
const DWORD kMaxCoders = 2;
// Rows up to this size (a stripe of turned rows) are copied; a larger band (a whole band of
// horizontal rows) is written from where it lies while the drawing thread waits, so that
// the copies never hold more than a few stripes.
const SIZE_T kCopyLimit = 1u << 20;

// TASK_SEND: the page before the next header had no end; its bytes go out all the same.
enum TASK_KIND { TASK_HEADER, TASK_BAND, TASK_PAGE_END, TASK_SEND };

struct TASK {
  TASK_KIND kind;
  DWORD page;        // the page's number in the job's run of pages through the coders
  PDEV settings;
  BAND_DESC desc;    // for band rows, Bits is the slot's part of the coder's block
};

// What the stream writer changes in the PDEV: owned by a coder while it runs.
struct STREAM_STATE {
  HGLOBAL jobBuffer;
  DWORD pageStripeIndex;
  WORD pageSum;
  DWORD pageLines;
  DWORD pageLineTarget;
  DWORD flags;  // JOB_HEADER_SENT, JOB_PAGE_OPEN
};

const DWORD kStreamFlags = JOB_HEADER_SENT | JOB_PAGE_OPEN;

struct CODER {
  HANDLE thread;
  HANDLE work;   // auto-reset: entries were queued, or the coder is to end
  HANDLE done;   // auto-reset: an entry was finished
  HANDLE turn;   // auto-reset: the page before this coder's page has gone out
  DWORD head, count;
  TASK slots[kSlots];
  // The slots' row copies, one block for all: a block of 2 MB or more is backed by huge pages,
  // which spares the coder thousands of first-touch faults (each a trip to the host in a VM).
  LPBYTE rowsBlock;
  SIZE_T slotBytes;
  STREAM_STATE state;
  HELD_WRITES held;  // the bytes of the page being coded
  DWORD page;        // its number (the coder's own)
};

// One job per process: the coders serve the PDEV that owns them.
struct WORKER {
  PDEV* owner;
  CRITICAL_SECTION lock;
  BOOL stop;
  DWORD coders;
  CODER coder[kMaxCoders];
  // Drawing thread: page headers queued, the coder taking the current page, whether its end
  // is still to come.
  DWORD pages;
  DWORD current;
  BOOL pageOpen;
  BOOL headerSentBefore;
  // Under the lock: the page whose bytes go to the printer next; whether a write found the
  // job deleted from the queue.
  DWORD nextOut;
  BOOL cancelled;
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

DWORD CoderIndex(const CODER* c) { return static_cast<DWORD>(c - g_worker.coder); }

// A write failed: when the job was deleted from the queue, the drawing thread hears of it at
// its next call. Any other failure shows in the spooler's record of the job, as on the serial
// path.
void NoteFailedWrite(BOOL ok) {
  if (ok || GetLastError() != ERROR_PRINT_CANCELLED) return;
  EnterCriticalSection(&g_worker.lock);
  g_worker.cancelled = TRUE;
  LeaveCriticalSection(&g_worker.lock);
}

BOOL Cancelled() {
  EnterCriticalSection(&g_worker.lock);
  const BOOL cancelled = g_worker.cancelled;
  LeaveCriticalSection(&g_worker.lock);
  if (cancelled) SetLastError(ERROR_PRINT_CANCELLED);
  return cancelled;
}

// Waits until the pages before the coder's page are out, then sends what it holds.
void SendInTurn(CODER* c) {
  WORKER& w = g_worker;
  for (;;) {
    EnterCriticalSection(&w.lock);
    const BOOL mine = w.nextOut == c->page;
    LeaveCriticalSection(&w.lock);
    if (mine) break;
    WaitForSingleObject(c->turn, INFINITE);
  }
  NoteFailedWrite(SendHeldWrites(w.owner->Printer, &c->held));
}

// No memory to hold more of the page: the rest of it goes straight out, in its turn.
void HeldOverflow(HELD_WRITES* held) { SendInTurn(static_cast<CODER*>(held->context)); }

// The coder's page is whole: out with it, and the next page's turn.
void SendHeldPage(CODER* c) {
  WORKER& w = g_worker;
  SendInTurn(c);
  EnterCriticalSection(&w.lock);
  ++w.nextOut;
  LeaveCriticalSection(&w.lock);
  SetEvent(w.coder[(CoderIndex(c) + 1) % w.coders].turn);
}

void RunTask(CODER* c, TASK* t) {
  c->page = t->page;
  if (t->kind == TASK_SEND) return;
  PDEV* pdev = &t->settings;
  // A later page's header finds the job header sent by an earlier page.
  if (t->kind == TASK_HEADER && (t->page != 0 || g_worker.headerSentBefore)) c->state.flags |= JOB_HEADER_SENT;
  GiveState(&c->state, pdev);
  switch (t->kind) {
    case TASK_HEADER: NoteFailedWrite(WritePageHeader(pdev)); break;
    case TASK_BAND: NoteFailedWrite(WriteBandData(pdev, &t->desc) > 0); break;
    case TASK_PAGE_END: NoteFailedWrite(WritePageEnd(pdev)); break;
    case TASK_SEND: break;
  }
  TakeState(&c->state, pdev);
}

DWORD WINAPI CoderMain(LPVOID parameter) {
  WORKER& w = g_worker;
  CODER* c = static_cast<CODER*>(parameter);
  HoldStreamWrites(&c->held);
  for (;;) {
    EnterCriticalSection(&w.lock);
    const DWORD count = c->count;
    const BOOL stop = w.stop;
    LeaveCriticalSection(&w.lock);
    if (count == 0) {
      if (stop) break;
      WaitForSingleObject(c->work, INFINITE);
      continue;
    }
    TASK* t = &c->slots[c->head];
    RunTask(c, t);
    // The page is whole: out with it in its turn, before the coder takes its next page.
    if (t->kind == TASK_PAGE_END || t->kind == TASK_SEND) {
      HoldStreamWrites(nullptr);
      SendHeldPage(c);
      HoldStreamWrites(&c->held);
    }
    EnterCriticalSection(&w.lock);
    c->head = (c->head + 1) % kSlots;
    --c->count;
    LeaveCriticalSection(&w.lock);
    SetEvent(c->done);
  }
  HoldStreamWrites(nullptr);
  return 0;
}

// Test hook: RV_BAND_WORKER in the process's (host) environment sets the number of coders:
// 0 prints every page on the serial path, 1 or 2 that many coders. Otherwise two coders when
// the process may run on two processors or more, and the serial path on one.
DWORD CoderCount() {
  const char* value = getenv("RV_BAND_WORKER");
  if (value && value[0] >= '0' && value[0] <= '2' && value[1] == '\0') return static_cast<DWORD>(value[0] - '0');
  DWORD_PTR mine = 0, all = 0;
  if (!GetProcessAffinityMask(GetCurrentProcess(), &mine, &all)) return 1;
  return std::popcount(mine) >= 2 ? kMaxCoders : 0;
}

void CloseCoder(CODER* c) {
  HANDLE* handles[] = {&c->thread, &c->work, &c->done, &c->turn};
  for (HANDLE* h : handles) {
    if (*h) CloseHandle(*h);
    *h = nullptr;
  }
  if (c->held.data) LocalFree(c->held.data);
  c->held.data = nullptr;
  c->held.size = c->held.capacity = 0;
  if (c->rowsBlock) LocalFree(c->rowsBlock);
  c->rowsBlock = nullptr;
  c->slotBytes = 0;
}

BOOL StartCoder(CODER* c, const PDEV* pdev, BOOL ownBuffer) {
  c->head = c->count = 0;
  c->page = 0;
  c->held = HELD_WRITES{};
  c->held.overflow = HeldOverflow;
  c->held.context = c;
  TakeState(&c->state, pdev);
  // Each coder codes its stripes into a job buffer of its own; the first takes the PDEV's.
  if (ownBuffer) c->state.jobBuffer = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, JOB_BUFFER_INITIAL_BYTES);
  c->work = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  c->done = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  c->turn = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  if (c->state.jobBuffer && c->work && c->done && c->turn)
    c->thread = CreateThread(nullptr, 0, CoderMain, c, 0, nullptr);
  if (c->thread) return TRUE;
  if (ownBuffer && c->state.jobBuffer) GlobalFree(c->state.jobBuffer);
  CloseCoder(c);
  return FALSE;
}

void StartWorker(PDEV* pdev, DWORD coders) {
  WORKER& w = g_worker;
  // The lock lives as long as the coders: the driver may be unloaded between jobs.
  InitializeCriticalSection(&w.lock);
  w.stop = FALSE;
  w.pages = w.current = w.nextOut = 0;
  w.pageOpen = FALSE;
  w.cancelled = FALSE;
  w.headerSentBefore = (pdev->JobFlags & JOB_HEADER_SENT) != 0;
  w.coders = 0;
  // Without a first coder the serial path prints the same; without a second, one does.
  while (w.coders < coders && StartCoder(&w.coder[w.coders], pdev, w.coders != 0)) ++w.coders;
  if (w.coders)
    w.owner = pdev;
  else
    DeleteCriticalSection(&w.lock);
}

// A free slot at the tail of the coder's ring, waiting for it when all are queued.
TASK* TakeSlot(CODER* c) {
  WORKER& w = g_worker;
  for (;;) {
    EnterCriticalSection(&w.lock);
    const DWORD count = c->count, tail = (c->head + c->count) % kSlots;
    LeaveCriticalSection(&w.lock);
    if (count < kSlots) return &c->slots[tail];
    WaitForSingleObject(c->done, INFINITE);
  }
}

// Waits until the coder has finished everything queued to it.
void WaitIdle(CODER* c) {
  WORKER& w = g_worker;
  for (;;) {
    EnterCriticalSection(&w.lock);
    const DWORD count = c->count;
    LeaveCriticalSection(&w.lock);
    if (count == 0) return;
    WaitForSingleObject(c->done, INFINITE);
  }
}

// Room for bytes of rows in every slot. A larger stripe (a new geometry after ResetDC) waits
// until the stripes queued in the old block are coded.
BOOL EnsureSlotRows(CODER* c, SIZE_T bytes) {
  if (c->slotBytes >= bytes) return TRUE;
  WaitIdle(c);
  if (c->rowsBlock) LocalFree(c->rowsBlock);
  c->rowsBlock = static_cast<LPBYTE>(LocalAlloc(LMEM_FIXED, bytes * kSlots));
  c->slotBytes = c->rowsBlock ? bytes : 0;
  return c->rowsBlock != nullptr;
}

// The coder of the page a call belongs to: a page header starts the next page on the next
// coder in turn.
CODER* CoderFor(TASK_KIND kind) {
  WORKER& w = g_worker;
  if (kind == TASK_HEADER) w.current = w.pages % w.coders;
  return &w.coder[w.current];
}

void Queue(CODER* c, TASK* t, TASK_KIND kind, const PDEV* pdev) {
  WORKER& w = g_worker;
  t->kind = kind;
  // Calls ahead of the first header count to the first page.
  t->page = kind == TASK_HEADER ? w.pages++ : w.pages ? w.pages - 1 : 0;
  if (kind != TASK_SEND) memcpy(&t->settings, pdev, sizeof *pdev);
  EnterCriticalSection(&w.lock);
  ++c->count;
  LeaveCriticalSection(&w.lock);
  SetEvent(c->work);
}

}  // namespace

BOOL BandWorkerOwns(const PDEV* pdev) { return pdev && g_worker.owner == pdev; }

void DrainBandWorker(PDEV* pdev) {
  WORKER& w = g_worker;
  if (!BandWorkerOwns(pdev)) return;
  EnterCriticalSection(&w.lock);
  w.stop = TRUE;
  LeaveCriticalSection(&w.lock);
  // Every page but the last queued has its end (or a send) queued, so the coders send them in
  // turn and end; the last page's bytes, when its end never came, go out here.
  for (DWORD i = 0; i < w.coders; ++i) SetEvent(w.coder[i].work);
  for (DWORD i = 0; i < w.coders; ++i) WaitForSingleObject(w.coder[i].thread, INFINITE);
  CODER& last = w.coder[w.current];
  SendHeldWrites(pdev->Printer, &last.held);
  // The stream state goes on from the last page's coder, with the PDEV's own job buffer.
  const HGLOBAL buffer = w.coder[0].state.jobBuffer;
  GiveState(&last.state, pdev);
  pdev->JobBuffer = buffer;
  if (w.pages != 0 || w.headerSentBefore) pdev->JobFlags |= JOB_HEADER_SENT;
  for (DWORD i = 1; i < w.coders; ++i)
    if (w.coder[i].state.jobBuffer) GlobalFree(w.coder[i].state.jobBuffer);
  for (DWORD i = 0; i < w.coders; ++i) CloseCoder(&w.coder[i]);
  if (w.cancelled) {
    SetLastError(ERROR_PRINT_CANCELLED);
    NoteOutputLost(pdev);
  }
  w.coders = 0;
  w.owner = nullptr;
  DeleteCriticalSection(&w.lock);
}

void SettleBandWorker(PDEV* pdev) {
  const BOOL direct = pdev->PagesPerSheet == 1 && !pdev->SpoolPages;
  if (BandWorkerOwns(pdev) && direct) return;
  // Another PDEV's coders (left behind by ResetDC) hand their state back first.
  if (g_worker.owner) DrainBandWorker(g_worker.owner);
  if (!direct) return;
  const DWORD coders = CoderCount();
  if (coders) StartWorker(pdev, coders);
}

BOOL QueuePageHeader(PDEV* pdev) {
  WORKER& w = g_worker;
  if (Cancelled()) return FALSE;
  if (w.pageOpen) {
    // The next coder would wait for this page's turn forever.
    CODER* open = CoderFor(TASK_SEND);
    Queue(open, TakeSlot(open), TASK_SEND, pdev);
  }
  CODER* c = CoderFor(TASK_HEADER);
  Queue(c, TakeSlot(c), TASK_HEADER, pdev);
  w.pageOpen = TRUE;
  return TRUE;
}

BOOL QueuePageEnd(PDEV* pdev) {
  if (Cancelled()) return FALSE;
  CODER* c = CoderFor(TASK_PAGE_END);
  Queue(c, TakeSlot(c), TASK_PAGE_END, pdev);
  g_worker.pageOpen = FALSE;
  return TRUE;
}

BOOL QueueBandData(PDEV* pdev, const BAND_DESC* desc) {
  if (Cancelled()) return FALSE;
  CODER* c = CoderFor(TASK_BAND);
  TASK* t = TakeSlot(c);
  const SIZE_T used = (SIZE_T)desc->Rows * desc->BytesPerRow;
  if (used > kCopyLimit) {
    t->desc = *desc;
    Queue(c, t, TASK_BAND, pdev);
    WaitIdle(c);
    return TRUE;
  }
  // The writer may pad a 1200-dpi page end with 4 rows where the buffer has room for them:
  // the copy has that room exactly when the band's buffer has.
  SIZE_T bytes = used + (SIZE_T)4 * desc->BytesPerRow;
  if (desc->Capacity < bytes) bytes = desc->Capacity > used ? desc->Capacity : used;
  if (!EnsureSlotRows(c, bytes)) {
    // Without room for the copy the rows go out here, after everything queued before them.
    DrainBandWorker(pdev);
    return WriteBandData(pdev, desc) > 0;
  }
  LPBYTE rows = c->rowsBlock + static_cast<SIZE_T>(t - c->slots) * c->slotBytes;
  memcpy(rows, desc->Bits, used);
  t->desc = *desc;
  t->desc.Bits = rows;
  t->desc.Capacity = static_cast<DWORD>(bytes);
  Queue(c, t, TASK_BAND, pdev);
  return TRUE;
}
