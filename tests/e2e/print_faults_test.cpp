// Jobs that cannot be printed whole through the whole road (GDI, the driver, the spooler):
// a disk that fills at any point of the job's writes, no temporary folder, a job deleted from
// the queue while it spools. Each either reaches its port whole and EndDoc says so, or a call
// fails, the port receives nothing and a job still queued shows its error.
#include <gtest/gtest.h>

#include <win/windows.h>
#include <winplat/files/host_files.h>
#include <winplat/spooler/spooler_testing.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "driver_fixture.h"
#include "print_queue.h"

namespace {

// Every kind of job the settings make: pages straight to the printer, pages kept in the
// driver's spool file, sheets composed in its N-up file, and both at once.
struct JobKind {
  const char* name;
  short copies, collate, duplex, bin;
  DWORD reverse, perSheet, booklet, poster;
  int pages;
  bool needsTempFile;  // the spool file or the N-up file
};

const JobKind kKinds[] = {
    {"plain", 1, DMCOLLATE_FALSE, 0, 7, 0, 1, 0, 0, 3, false},
    {"collated copies", 2, DMCOLLATE_TRUE, 0, 7, 0, 1, 0, 0, 3, true},
    {"reverse order", 1, DMCOLLATE_FALSE, 0, 7, 1, 1, 0, 0, 3, true},
    {"manual duplex", 1, DMCOLLATE_FALSE, DMDUP_MANUAL, 14, 0, 1, 0, 0, 3, true},
    {"2 up", 1, DMCOLLATE_FALSE, 0, 7, 0, 2, 0, 0, 3, true},
    {"4 up", 1, DMCOLLATE_FALSE, 0, 7, 0, 4, 0, 0, 5, true},
    {"9 up", 1, DMCOLLATE_FALSE, 0, 7, 0, 9, 0, 0, 4, true},
    {"booklet", 1, DMCOLLATE_FALSE, 0, 7, 0, 0, 1, 0, 4, true},
    {"poster", 1, DMCOLLATE_FALSE, 0, 7, 0, 1, 0, 1, 1, false},
    {"2 up reversed", 1, DMCOLLATE_FALSE, 0, 7, 1, 2, 0, 0, 3, true},
    {"4 up collated", 2, DMCOLLATE_TRUE, 0, 7, 0, 4, 0, 0, 5, true},
};

DRIVER_DEVMODE DevmodeOf(const JobKind& k) {
  DRIVER_DEVMODE dm = drvtest::Devmode(300);
  dm.dmPublic.dmCopies = k.copies;
  dm.dmPublic.dmCollate = k.collate;
  dm.dmPublic.dmDuplex = k.duplex;
  dm.dmPublic.dmDefaultSource = k.bin;
  dm.dmPrivate.ReverseOrder = k.reverse;
  dm.dmPrivate.PagesPerSheet = k.perSheet;
  dm.dmPrivate.Booklet = k.booklet;
  dm.dmPrivate.Poster = k.poster;
  return dm;
}

// A block whose place tells the pages apart, and a halftoned grey that takes the coder many
// bytes, so that a page is many writes.
void DrawPage(HDC dc, int page) {
  const int w = GetDeviceCaps(dc, HORZRES), h = GetDeviceCaps(dc, VERTRES);
  PatBlt(dc, w / 10 + page * w / 12, h / 10 + page * h / 12, w / 4, h / 5, BLACKNESS);
  HBRUSH grey = CreateSolidBrush(RGB(128, 128, 128));
  const RECT area = {0, h / 2, w, h / 2 + h / 8};
  FillRect(dc, &area, grey);
  DeleteObject(grey);
}

struct Outcome {
  bool printed = false;
  DWORD error = ERROR_SUCCESS;  // of the call that failed
  std::string call;             // which one
  // Bytes of disk the job had taken after StartDoc and after each page.
  std::vector<long long> taken;
};

class PrintFaultsTest : public drvtest::DriverTest {
 protected:
  void SetUp() override {
    drvtest::DriverTest::SetUp();
    SetPhysicalMemory(16ull << 20);  // several bands a page
  }
  void TearDown() override {
    winplat::SetDiskBudget(-1);
    drvtest::DriverTest::TearDown();
  }

  // Prints the job as an application does, with room for `budget` bytes (negative: no
  // limit) from StartDoc to EndDoc; `between` runs after each page.
  Outcome Run(const JobKind& k, long long budget, const std::function<void(int page)>& between = {}) {
    Outcome o;
    const DRIVER_DEVMODE dm = DevmodeOf(k);
    HDC dc = CreateDCW(u"WINSPOOL", u"RV4400", nullptr, &dm.dmPublic);
    EXPECT_TRUE(dc) << GetLastError();
    if (!dc) return o;
    const long long room = budget < 0 ? (1LL << 40) : budget;
    winplat::SetDiskBudget(room);
    auto taken = [&] { return room - winplat::DiskBudgetLeft(); };
    auto fail = [&](const char* call) {
      o.error = GetLastError();
      o.call = call;
      return false;
    };
    DOCINFOW doc{sizeof doc, u"faults", nullptr, nullptr, 0};
    bool ok = StartDocW(dc, &doc) > 0 || fail("StartDoc");
    if (ok) o.taken.push_back(taken());
    for (int page = 0; ok && page < k.pages; ++page) {
      ok = StartPage(dc) > 0 || fail("StartPage");
      if (!ok) break;
      DrawPage(dc, page);
      ok = EndPage(dc) > 0 || fail("EndPage");
      if (ok) o.taken.push_back(taken());
      if (ok && between) between(page);
    }
    if (ok)
      o.printed = EndDoc(dc) > 0 || fail("EndDoc");
    else if (o.call != "StartDoc")
      AbortDoc(dc);
    if (o.printed) o.taken.push_back(taken());
    winplat::SetDiskBudget(-1);
    EXPECT_TRUE(DeleteDC(dc));
    return o;
  }

  std::vector<rvtest::QueuedJob> Queue() { return rvtest::QueuedJobs(printer_); }
  void DeleteQueuedJobs() {
    for (const auto& job : Queue()) EXPECT_TRUE(SetJobW(printer_, job.id, 0, nullptr, JOB_CONTROL_DELETE));
  }

  static size_t PortJobCount() { return winplat::spooler::PortOutput(u"LPT1:").size(); }

  // Files the driver left in the machine's temporary folder.
  static std::vector<std::string> TempFiles() {
    CHAR folder[MAX_PATH];
    std::vector<std::string> names;
    if (!GetTempPathA(MAX_PATH, folder)) return names;
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA((std::string(folder) + "*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
      const std::string name = found.cFileName;
      if (name != "." && name != "..") names.push_back(name);
    } while (FindNextFileA(find, &found));
    FindClose(find);
    return names;
  }

  // What every failed job leaves: nothing at the port, and a job still queued shows its error.
  void ExpectFailed(const Outcome& o, size_t portBefore, DWORD error) {
    EXPECT_EQ(o.error, error) << o.call << " failed";
    EXPECT_EQ(PortJobCount(), portBefore) << "a job that failed reached its port";
    for (const auto& job : Queue()) {
      EXPECT_TRUE(job.status & JOB_STATUS_ERROR) << job.status;
      EXPECT_FALSE(job.reason.empty());
    }
  }
  static void ExpectNoTempFiles() { EXPECT_TRUE(TempFiles().empty()) << TempFiles().front(); }
};

// The disk filling at any point of a job: with room for B bytes, from none to more than the
// job needs, the job either reaches its port as it does with room to spare and EndDoc
// succeeds, or a call fails with ERROR_DISK_FULL and nothing reaches the port. The budgets
// fall after StartDoc, in each page, in the end and above what the job keeps; RV_SWEEP_STEPS
// sets how many in each stretch (one here; scripts/print_disk_sweep.sh runs many).
TEST_F(PrintFaultsTest, AFullDiskAtAnyPointPrintsTheWholeJobOrFailsIt) {
  const char* stepsText = std::getenv("RV_SWEEP_STEPS");
  const long long steps = stepsText && std::atoll(stepsText) > 0 ? std::atoll(stepsText) : 1;
  for (const auto& k : kKinds) {
    SCOPED_TRACE(k.name);
    const Outcome whole = Run(k, -1);
    ASSERT_TRUE(whole.printed) << whole.call << " failed: " << whole.error;
    const drvtest::Bytes reference = LastPortFile();
    Checked(reference);
    // Files the job deletes give their room back, so it needs more at its peak than it
    // keeps in the end; four times the most it held at any mark is enough.
    const long long most = *std::max_element(whole.taken.begin(), whole.taken.end());
    const long long kept = whole.taken.back(), enough = 4 * most;
    // Room for: nothing, the document's start, points in each page and in the end, all but
    // the last byte of what it keeps, and points up to what is enough.
    std::vector<long long> budgets = {0};
    for (size_t i = 0; i + 1 < whole.taken.size(); ++i)
      for (long long s = 0; s < steps; ++s)
        budgets.push_back(whole.taken[i] + (whole.taken[i + 1] - whole.taken[i]) * (2 * s + 1) / (2 * steps));
    budgets.push_back(kept - 1);
    for (long long s = 0; s < steps; ++s) budgets.push_back(kept + (enough - kept) * (2 * s + 1) / (2 * steps));
    for (long long budget : budgets) {
      SCOPED_TRACE("room for " + std::to_string(budget) + " bytes; the job took " + std::to_string(whole.taken.back()));
      const size_t before = PortJobCount();
      const Outcome o = Run(k, budget);
      if (o.printed) {
        ASSERT_EQ(PortJobCount(), before + 1);
        EXPECT_TRUE(LastPortFile() == reference) << "printed, but not whole";
      } else {
        ExpectFailed(o, before, ERROR_DISK_FULL);
      }
      // A closed file is free on a full disk too: the driver's files go with its job.
      ExpectNoTempFiles();
      DeleteQueuedJobs();
      if (HasFailure()) return;
    }
    const size_t before = PortJobCount();
    const Outcome o = Run(k, enough);
    EXPECT_TRUE(o.printed) << o.call << " failed: " << o.error;
    EXPECT_EQ(PortJobCount(), before + 1);
    EXPECT_TRUE(LastPortFile() == reference) << "printed, but not whole";
  }
}

// Without the machine's temporary folder the jobs that keep pages or sheets in a file of their
// own fail, the others print whole.
TEST_F(PrintFaultsTest, WithoutATemporaryFolderOnlyJobsThatNeedNoneArePrinted) {
  CHAR folder[MAX_PATH];
  ASSERT_TRUE(GetTempPathA(MAX_PATH, folder));
  ASSERT_TRUE(RemoveDirectoryA(folder)) << GetLastError();
  for (const auto& k : kKinds) {
    SCOPED_TRACE(k.name);
    const size_t before = PortJobCount();
    const Outcome o = Run(k, -1);
    if (!k.needsTempFile) {
      EXPECT_TRUE(o.printed) << o.call << " failed: " << o.error;
      EXPECT_EQ(PortJobCount(), before + 1);
      Checked(LastPortFile());
    } else {
      EXPECT_FALSE(o.printed);
      EXPECT_EQ(o.call, "EndDoc");
      ExpectFailed(o, before, ERROR_PATH_NOT_FOUND);
      auto queued = Queue();
      ASSERT_EQ(queued.size(), 1u);
      EXPECT_EQ(queued[0].reason,
                "incomplete: the document could not be spooled whole (a folder it is written through does not exist)");
    }
    DeleteQueuedJobs();
  }
}

// Another handle deletes the job after its first page: the next page call fails with
// ERROR_PRINT_CANCELLED and so does EndDoc; the job is gone from the queue and never
// reaches the port, and the driver's files go with it.
TEST_F(PrintFaultsTest, AJobDeletedWhileItSpoolsIsReportedCancelled) {
  HANDLE other = nullptr;
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"RV4400"), &other, nullptr));
  for (const JobKind& k : {kKinds[0], kKinds[1], kKinds[5]}) {
    SCOPED_TRACE(k.name);
    const size_t before = PortJobCount();
    JobKind longer = k;
    longer.pages = 6;
    const Outcome o = Run(longer, -1, [&](int page) {
      if (page != 0) return;
      auto queued = Queue();
      ASSERT_EQ(queued.size(), 1u);
      EXPECT_TRUE(SetJobW(other, queued[0].id, 0, nullptr, JOB_CONTROL_DELETE));
    });
    EXPECT_FALSE(o.printed);
    EXPECT_EQ(o.error, static_cast<DWORD>(ERROR_PRINT_CANCELLED)) << o.call << " failed";
    EXPECT_EQ(o.taken.size(), 2u) << "pages went on after the deletion";
    EXPECT_EQ(PortJobCount(), before);
    EXPECT_TRUE(Queue().empty());
    ExpectNoTempFiles();
  }
  ClosePrinter(other);
}

}  // namespace
