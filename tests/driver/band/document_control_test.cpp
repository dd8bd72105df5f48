// The document, page and band entries and the escapes, called as GDI calls them.
#include <gtest/gtest.h>

#include <winplat/gdi/engine_objects.h>
#include <winplat/process/memory_testing.h>
#include <winplat/spooler/spooler_testing.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "band/band_pipeline.h"
#include "driver_fixture.h"

namespace drvtest {
namespace {

// These are the escape numbers the tests pass to escape_; kAppDC is also listed as unsupported in
// the escape-support test.
constexpr ULONG kQueryEscSupport = 8, kSetCopyCount = 17, kPassThrough = 19, kAppDC = 6001;

// StartDoc followed at once by EndDoc, with no page between them, leaves the port output empty.
TEST_F(DriverTest, ADocumentWithoutPagesWritesNothing) {
  SURFOBJ* pso = Open(Devmode(600, DMORIENT_PORTRAIT));
  ASSERT_TRUE(pso);
  EXPECT_TRUE(startDoc_(pso, nullptr, 1));
  EXPECT_TRUE(endDoc_(pso, 0));
  EXPECT_TRUE(Close().empty());
}

// A second StartDoc reuses the job buffer. EndDoc frees it and clears JOB_DOC_STARTED.
TEST_F(DriverTest, ASecondStartDocKeepsTheJobBuffer) {
  SURFOBJ* pso = Open(Devmode(600, DMORIENT_PORTRAIT));
  ASSERT_TRUE(pso);
  PDEV* pdev = device_.pdev();
  ASSERT_TRUE(startDoc_(pso, nullptr, 1));
  HGLOBAL buffer = pdev->JobBuffer;
  EXPECT_TRUE(buffer);
  EXPECT_TRUE(startDoc_(pso, nullptr, 1));
  EXPECT_EQ(pdev->JobBuffer, buffer);
  EXPECT_TRUE(endDoc_(pso, 0));
  EXPECT_FALSE(pdev->JobBuffer);
  EXPECT_FALSE(pdev->JobFlags & JOB_DOC_STARTED);
  Close();
}

TEST_F(DriverTest, BandsAreReportedAtTheSizeAndResolutionGdiWasGiven) {
  // Limits the memory the driver sees to 16 MiB; the assert after Open requires the driver to band
  // at that size.
  SetPhysicalMemory(16ull << 20);
  SURFOBJ* pso = Open(Devmode(300, DMORIENT_LANDSCAPE));
  ASSERT_TRUE(pso);
  PDEV* pdev = device_.pdev();
  ASSERT_FALSE(pdev->noBanding);
  ASSERT_TRUE(startDoc_(pso, nullptr, 1));
  ASSERT_TRUE(startPage_(pso));
  POINTL origin;
  ASSERT_TRUE(startBanding_(pso, &origin));
  long rows = 0;
  int bands = 0;
  // Each band must start where the previous one ended and keep the band width. The heights must
  // add up to the vertical resolution GDI was given, over more than one band.
  while (origin.x != -1) {
    PERBANDINFO info{};
    ASSERT_TRUE(queryBand_(pso, &info));
    EXPECT_FALSE(info.bRepeatThisBand);
    EXPECT_EQ(info.ulHorzRes, device_.gdi.ulHorzRes);
    EXPECT_EQ(info.ulVertRes, device_.gdi.ulVertRes);
    EXPECT_EQ(info.szlBand.cx, static_cast<LONG>(pdev->bandW));
    EXPECT_EQ(origin.y, rows);
    rows += info.szlBand.cy;
    ++bands;
    ASSERT_TRUE(nextBand_(pso, &origin));
  }
  EXPECT_GT(bands, 1);
  EXPECT_EQ(rows, static_cast<long>(device_.gdi.ulVertRes));
  EXPECT_TRUE(endDoc_(pso, 0));
  Close();
}

// The band bitmap belongs to the same PDEV but is not the device surface, so the band entries
// refuse it. A zeroed SURFOBJ of no device makes startDoc fail with ERROR_INVALID_HANDLE and
// escape return 0.
TEST_F(DriverTest, BandEntriesRefuseASurfaceThatIsNotTheDevice) {
  SURFOBJ* pso = Open(Devmode(600, DMORIENT_PORTRAIT));
  ASSERT_TRUE(pso);
  SURFOBJ* band = device_.pdev()->BandSurfObj;  // a bitmap of the same PDEV
  ASSERT_EQ(band->iType, STYPE_BITMAP);
  POINTL origin;
  EXPECT_FALSE(startBanding_(band, &origin));
  EXPECT_FALSE(nextBand_(band, &origin));
  EXPECT_FALSE(sendPage_(band));
  SURFOBJ foreign{};
  SetLastError(0);
  EXPECT_FALSE(startDoc_(&foreign, nullptr, 1));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(escape_(&foreign, kQueryEscSupport, 0, nullptr, 0, nullptr), 0u);
  Close();
}

// Another handle deletes the job while it spools: the driver's next write fails with
// ERROR_PRINT_CANCELLED, and from then on the driver refuses the job's entries instead of
// drawing and coding the rest of it, whether its pages are written on the drawing thread or
// by the coder threads; DrvEndDoc fails with the error.
TEST_F(DriverTest, AJobDeletedFromTheQueueIsNotDrawnFurther) {
  // One page drawn band by band; false as soon as the driver refuses an entry.
  auto page = [&](SURFOBJ* pso) {
    // The 100000 cap ends the loop even if the walk never reports x = -1.
    POINTL origin;
    if (!startPage_(pso) || !startBanding_(pso, &origin)) return false;
    for (int bands = 0; origin.x != -1 && bands < 100000; ++bands)
      if (!nextBand_(pso, &origin)) return false;
    return true;
  };
  constexpr int kPages = 8;
  // RV_BAND_WORKER is set before Open: "0" writes pages on the drawing thread, and "2" writes them
  // through two coder threads.
  for (const char* coders : {"0", "2"}) {
    SCOPED_TRACE(std::string("coders: ") + coders);
    setenv("RV_BAND_WORKER", coders, 1);
    SURFOBJ* pso = Open(Devmode(300, DMORIENT_PORTRAIT));
    ASSERT_TRUE(pso);
    ASSERT_TRUE(startDoc_(pso, nullptr, 1));
    ASSERT_TRUE(page(pso));
    DWORD needed = 0, count = 0;
    JOB_INFO_1W jobs[4];
    // The queue must hold only this job, which is then deleted through a second printer handle.
    ASSERT_TRUE(EnumJobsW(printer_, 0, 4, 1, reinterpret_cast<LPBYTE>(jobs), sizeof jobs, &needed, &count));
    ASSERT_EQ(count, 1u);
    HANDLE other = nullptr;
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"RV4400"), &other, nullptr));
    ASSERT_TRUE(SetJobW(other, jobs[0].JobId, 0, nullptr, JOB_CONTROL_DELETE));
    ClosePrinter(other);
    // refused becomes the index of the first page the driver refused, and stays kPages if every
    // page was drawn.
    int refused = kPages;
    for (int i = 0; i < kPages && refused == kPages; ++i) {
      if (!page(pso)) refused = i;
    }
    // On the drawing thread the next page's header finds it out.
    if (coders[0] == '0') {
      // On the serial path the very first page after the deletion is refused.
      EXPECT_EQ(refused, 0);
    }
    EXPECT_LT(refused, kPages) << "the driver drew every page of a deleted job";
    SetLastError(0);
    // EndDoc fails. The surface and device are then released by hand, and the spooler's
    // EndDocPrinter must also fail with ERROR_PRINT_CANCELLED and leave the port file empty.
    EXPECT_FALSE(endDoc_(pso, 0));
    EngUnlockSurface(pso_);
    pso_ = nullptr;
    Disable(&device_);
    EXPECT_FALSE(EndDocPrinter(printer_));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRINT_CANCELLED));
    EXPECT_TRUE(LastPortFile().empty());
    unsetenv("RV_BAND_WORKER");
  }
}

// The abort flag makes StartPage and EndDoc fail and refuses a new StartDoc. Clearing the flag
// does not revive the job, and the stream keeps its one page and no trailer.
TEST_F(DriverTest, AnAbortedJobWritesNoMoreAndNoTrailer) {
  SURFOBJ* pso = Open(Devmode(300, DMORIENT_PORTRAIT));
  ASSERT_TRUE(pso);
  ASSERT_TRUE(startDoc_(pso, nullptr, 1));
  PrintBlankPage(pso);
  winplat::engine::SetDeviceAborted(device_.hdev, true);
  EXPECT_FALSE(startPage_(pso));
  EXPECT_FALSE(endDoc_(pso, 0));
  SetLastError(0);
  EXPECT_FALSE(startDoc_(pso, nullptr, 2)) << "no new job while GDI reports the abort";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRINT_CANCELLED));
  winplat::engine::SetDeviceAborted(device_.hdev, false);
  EXPECT_FALSE(endDoc_(pso, 0)) << "an aborted job stays aborted";
  auto stream = Close();
  auto check = rvjob::CheckJob(stream);
  EXPECT_EQ(check.job.pages.size(), 1u);
  EXPECT_FALSE(check.job.trailer);
}

// An abort procedure that returns FALSE makes GDI end the job at the next EndPage, which then
// returns SP_APPABORT.
BOOL CALLBACK StopTheJob(HDC, int) { return FALSE; }

// The driver's temporary files in the machine's temporary folder.
int TempFiles() {
  // The count is -1 when the temporary path cannot be read or does not fit in MAX_PATH, so the
  // EXPECT_EQ(…, 0) checks fail in that case too.
  CHAR folder[MAX_PATH];
  const DWORD n = GetTempPathA(MAX_PATH, folder);
  if (n == 0 || n >= MAX_PATH) return -1;
  WIN32_FIND_DATAA found;
  // Only names starting with qm in the temporary folder are counted.
  HANDLE find = FindFirstFileA((std::string(folder) + "qm*").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return 0;
  int files = 0;
  do ++files;
  while (FindNextFileA(find, &found));
  FindClose(find);
  return files;
}

// An abort, by AbortDoc or by the application's abort procedure, ends that job only: its
// temporary files go with it, and the next document on the same device context prints
// exactly as it would from a fresh one, as it does after a job that ended normally.
TEST_F(DriverTest, AnAbortEndsItsJobOnlyAndTheDeviceContextPrintsAgain) {
  // AbortDoc and the abort procedure abort the first job; EndDoc ends it normally as a control
  // case.
  enum class End { AbortDoc, AbortProcedure, EndDoc };
  struct Case {
    const char* what;
    DWORD pagesPerSheet;
    short copies, collate;
    End end;
  } cases[] = {
      {"one page a sheet, AbortDoc", 1, 1, 0, End::AbortDoc},
      {"one page a sheet, abort procedure", 1, 1, 0, End::AbortProcedure},
      {"4-up, AbortDoc inside a sheet", 4, 1, 0, End::AbortDoc},
      {"4-up, abort procedure inside a sheet", 4, 1, 0, End::AbortProcedure},
      {"collated copies from the spool file, AbortDoc", 1, 2, 1, End::AbortDoc},
      {"collated copies from the spool file, abort procedure", 1, 2, 1, End::AbortProcedure},
      {"4-up, the first job ended inside a sheet", 4, 1, 0, End::EndDoc},
      {"collated copies, the first job ended", 1, 2, 1, End::EndDoc},
      {"collated copies 4-up, the first job ended", 4, 3, 1, End::EndDoc},
  };
  DOCINFOW doc{sizeof doc, u"document", nullptr, nullptr, 0};
  // Each page gets a black rectangle moved right by a quarter of the width per page, so page 0
  // starts at w/8 and page 1 at w/8 + w/4, and the two pages differ.
  auto draw = [](HDC dc, int page) {
    const int w = GetDeviceCaps(dc, HORZRES), h = GetDeviceCaps(dc, VERTRES);
    EXPECT_TRUE(PatBlt(dc, w / 8 + page * w / 4, h / 8, w / 4, h / 2, BLACKNESS));
  };
  auto printTwoPages = [&](HDC dc) {
    SetLastError(0);
    ASSERT_GT(StartDocW(dc, &doc), 0) << "last error " << GetLastError();
    for (int page = 0; page < 2; ++page) {
      ASSERT_GT(StartPage(dc), 0);
      draw(dc, page);
      ASSERT_GT(EndPage(dc), 0);
    }
    ASSERT_GT(EndDoc(dc), 0);
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DRIVER_DEVMODE dm = Devmode(300, DMORIENT_PORTRAIT);
    dm.dmPrivate.PagesPerSheet = c.pagesPerSheet;
    dm.dmPublic.dmCopies = c.copies;
    dm.dmPublic.dmCollate = c.collate;

    // The reference comes from a device context that has never printed before.
    HDC fresh = CreateDCW(u"WINSPOOL", u"RV4400", nullptr, &dm.dmPublic);
    ASSERT_TRUE(fresh);
    printTwoPages(fresh);
    DeleteDC(fresh);
    const Bytes expected = LastPortFile();
    ASSERT_FALSE(expected.empty());
    // Two pages per run, rounded up to whole sheets, times the copies when collated. For example,
    // 4-up with 3 collated copies gives (2+3)/4 = 1 sheet × 3 = 3, and 1-up with 2 copies gives 2
    // × 2 = 4.
    const size_t sheets = (2 + c.pagesPerSheet - 1) / c.pagesPerSheet * (c.collate ? c.copies : 1);
    ASSERT_EQ(rvjob::CheckJob(expected).job.pages.size(), sheets) << "the fresh job is no reference";
    // The number of port outputs so far, so that later counts show how many this case added.
    const size_t ports = winplat::spooler::PortOutput(u"LPT1:").size();

    // The first job on the device context: a page, then the next one ends it.
    HDC dc = CreateDCW(u"WINSPOOL", u"RV4400", nullptr, &dm.dmPublic);
    ASSERT_TRUE(dc);
    ASSERT_GT(StartDocW(dc, &doc), 0);
    ASSERT_GT(StartPage(dc), 0);
    draw(dc, 0);
    ASSERT_GT(EndPage(dc), 0);
    ASSERT_GT(StartPage(dc), 0);
    draw(dc, 1);
    // The abort procedure is cleared again right after EndPage, or it would also end the second
    // job on this device context.
    if (c.end == End::AbortProcedure) {
      ASSERT_GT(SetAbortProc(dc, StopTheJob), 0);
      EXPECT_EQ(EndPage(dc), SP_APPABORT);
      ASSERT_GT(SetAbortProc(dc, nullptr), 0);
    } else if (c.end == End::AbortDoc) {
      EXPECT_GT(AbortDoc(dc), 0);
    } else {
      ASSERT_GT(EndPage(dc), 0);
      ASSERT_GT(EndDoc(dc), 0);
    }
    EXPECT_EQ(TempFiles(), 0) << "the first job's files outlive it";
    // Only a job ended by EndDoc reaches the port; an aborted job adds nothing.
    const size_t printed = c.end == End::EndDoc ? 1 : 0;
    EXPECT_EQ(winplat::spooler::PortOutput(u"LPT1:").size(), ports + printed);

    printTwoPages(dc);
    DeleteDC(dc);
    EXPECT_EQ(winplat::spooler::PortOutput(u"LPT1:").size(), ports + printed + 1);
    // The second job on the reused device context must match the fresh reference byte for byte.
    EXPECT_TRUE(LastPortFile() == expected);
    EXPECT_EQ(TempFiles(), 0);
  }
}

// Memory that runs out at any point of a job, in the driver or below it: the job prints as it
// does with memory to spare, or a call fails and the job is not reported printed.
TEST_F(DriverTest, MemoryRunningOutAtAnyPointNeverGivesAShortJobReportedPrinted) {
  struct Case {
    const char* what;
    short orientation, copies, collate;
    DWORD pagesPerSheet;
  } cases[] = {
      {"portrait", DMORIENT_PORTRAIT, 1, 0, 1},
      {"landscape, turned bands", DMORIENT_LANDSCAPE, 1, 0, 1},
      {"4-up", DMORIENT_PORTRAIT, 1, 0, 4},
      {"collated copies", DMORIENT_PORTRAIT, 2, 1, 1},
  };
  SetPhysicalMemory(16ull << 20);
  DOCINFOW doc{sizeof doc, u"document", nullptr, nullptr, 0};
  // The pages, or false where a call failed.
  auto print = [&](const DRIVER_DEVMODE& dm, int failAt, winplat::memtest::Allocator allocator) {
    HDC dc = CreateDCW(u"WINSPOOL", u"RV4400", nullptr, &dm.dmPublic);
    if (!dc) return false;
    if (failAt) winplat::memtest::FailNthAllocation(allocator, failAt);
    bool ok = StartDocW(dc, &doc) > 0;
    for (int page = 0; ok && page < 3; ++page) {
      ok = StartPage(dc) > 0;
      // GetDeviceCaps runs even after a failed StartPage; ok short-circuits PatBlt and EndPage.
      const int w = GetDeviceCaps(dc, HORZRES), h = GetDeviceCaps(dc, VERTRES);
      ok = ok && PatBlt(dc, w / 8 + page * w / 4, h / 8, w / 4, h / 2, BLACKNESS);
      ok = ok && EndPage(dc) > 0;
    }
    if (ok)
      ok = EndDoc(dc) > 0;
    else
      AbortDoc(dc);
    winplat::memtest::ClearFailures();
    DeleteDC(dc);
    return ok;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DRIVER_DEVMODE dm = Devmode(300, c.orientation);
    dm.dmPrivate.PagesPerSheet = c.pagesPerSheet;
    dm.dmPublic.dmCopies = c.copies;
    dm.dmPublic.dmCollate = c.collate;
    ASSERT_TRUE(print(dm, 0, winplat::memtest::Allocator::Local));
    const Bytes expected = LastPortFile();
    ASSERT_FALSE(expected.empty());
    for (auto allocator : {winplat::memtest::Allocator::Local, winplat::memtest::Allocator::Global}) {
      // Each run fails a different allocation, from the 1st to the 16th. The job is either
      // reported printed and identical to the reference, or not reported printed with nothing
      // delivered.
      for (int n = 1; n <= 16; ++n) {
        SCOPED_TRACE("allocation " + std::to_string(n) + (allocator == winplat::memtest::Allocator::Local ? " (local)" : " (global)"));
        const size_t ports = winplat::spooler::PortOutput(u"LPT1:").size();
        const bool printed = print(dm, n, allocator);
        const size_t delivered = winplat::spooler::PortOutput(u"LPT1:").size() - ports;
        if (printed) {
          EXPECT_EQ(delivered, 1u);
          EXPECT_TRUE(LastPortFile() == expected) << "reported printed, but not the job";
        } else {
          EXPECT_EQ(delivered, 0u) << "a failed job reached the port";
        }
      }
    }
  }
}

// The spool decision is the job's: a copy count changed between pages changes the copies
// the printer makes of the later pages, never the road the pages take. Spooled pages are
// written at the job's end with the copy count the job has then.
TEST_F(DriverTest, ACopyCountChangedBetweenPagesKeepsTheJobsSpoolDecision) {
  struct Case {
    DWORD collate, firstCopies, laterCopies, spooled;
  } cases[] = {{1, 1, 3, 0}, {1, 3, 1, 1}, {0, 3, 5, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "collate " << c.collate << ", copies " << c.firstCopies << " then "
                                    << c.laterCopies);
    DRIVER_DEVMODE dm = Devmode(300, DMORIENT_PORTRAIT);
    dm.dmPublic.dmCollate = static_cast<short>(c.collate);
    dm.dmPublic.dmCopies = static_cast<short>(c.firstCopies);
    auto blank = [](int, long, long) { return false; };
    // The hook runs at page 1 and sets the copy count for pages 1 and 2. A spooled job writes page
    // 0 at the end as well, so it too gets laterCopies.
    PrintedJob job = Print(dm, 3, blank, [&](SURFOBJ* pso, int page) {
      if (page != 1) return;
      DWORD copies = c.laterCopies;
      EXPECT_EQ(escape_(pso, kSetCopyCount, 4, &copies, 0, nullptr), 1u);
    });
    EXPECT_EQ(job.settings.SpoolPages, c.spooled);
    ASSERT_EQ(job.check.job.pages.size(), 3u);
    const DWORD copies[] = {c.spooled ? c.laterCopies : c.firstCopies, c.laterCopies, c.laterCopies};
    for (int page = 0; page < 3; ++page) {
      EXPECT_EQ(job.check.job.pages[page].number, page + 1);
      EXPECT_EQ(job.check.job.pages[page].copies, copies[page]);
    }
  }
}

TEST_F(DriverTest, EscapeSupportIsAskedWithExactlyFourBytes) {
  SURFOBJ* pso = Open(Devmode(600, DMORIENT_PORTRAIT));
  ASSERT_TRUE(pso);
  struct Case {
    ULONG size;
    DWORD code;
    ULONG result;
  } cases[] = {{4, 8, 1}, {4, 17, 1}, {4, 19, 1}, {4, 6001, 0}, {4, 3, 0}, {2, 17, 0}, {8, 17, 0}};
  for (const auto& c : cases) {
    BYTE in[8] = {};
    memcpy(in, &c.code, 4);
    EXPECT_EQ(escape_(pso, kQueryEscSupport, c.size, in, 0, nullptr), c.result) << c.code << " in " << c.size;
  }
  EXPECT_EQ(escape_(pso, kQueryEscSupport, 4, nullptr, 0, nullptr), 0u);
  Close();
}

TEST_F(DriverTest, CopyCountIsCappedAndEchoedInAtMostFourBytes) {
  SURFOBJ* pso = Open(Devmode(600, DMORIENT_PORTRAIT));
  ASSERT_TRUE(pso);
  PDEV* pdev = device_.pdev();
  struct Case {
    DWORD request;
    ULONG outSize;
    ULONG result;
    DWORD copies;  // afterwards
    int echoed;    // bytes written to the output
  } cases[] = {{150, 2, 1, 99, 2}, {150, 8, 1, 99, 4}, {7, 0, 1, 7, 0}, {0, 4, 0, 7, 0}, {0xFFFFFFFF, 4, 1, 99, 4}};
  for (const auto& c : cases) {
    BYTE out[8];
    memset(out, 0xEE, sizeof(out));
    EXPECT_EQ(escape_(pso, kSetCopyCount, 4, const_cast<DWORD*>(&c.request), c.outSize, out), c.result) << c.request;
    EXPECT_EQ(pdev->Copies, c.copies) << c.request;
    for (int i = 0; i < 8; ++i)
      EXPECT_EQ(out[i], i < c.echoed ? reinterpret_cast<const BYTE*>(&c.copies)[i] : 0xEE) << c.request << " byte " << i;
  }
  DWORD two = 2;
  // A 3-byte input or a null input fails, and the count stays at the 99 left by the last case.
  EXPECT_EQ(escape_(pso, kSetCopyCount, 3, &two, 0, nullptr), 0u) << "short input";
  EXPECT_EQ(escape_(pso, kSetCopyCount, 4, nullptr, 0, nullptr), 0u);
  EXPECT_EQ(pdev->Copies, 99u);
  Close();
}

TEST_F(DriverTest, PassThroughWritesTheCountedBytesUnframed) {
  SURFOBJ* pso = Open(Devmode(600, DMORIENT_PORTRAIT));
  ASSERT_TRUE(pso);
  struct Case {
    ULONG cjIn;
    WORD count;
    ULONG result;
    DWORD error;
  } cases[] = {{10, 8, 8, 0}, {10, 9, 0, ERROR_INVALID_DATA}, {10, 0, 0, ERROR_INVALID_DATA},
               {2, 1, 0, ERROR_INVALID_PARAMETER}, {3, 1, 1, 0}};
  std::vector<BYTE> expected;
  for (const auto& c : cases) {
    BYTE in[16] = {static_cast<BYTE>(c.count), static_cast<BYTE>(c.count >> 8)};
    // The filler depends on cjIn, so each case's payload is different in the output.
    for (int i = 2; i < 16; ++i) in[i] = static_cast<BYTE>('a' + i + c.cjIn);
    SetLastError(0);
    EXPECT_EQ(escape_(pso, kPassThrough, c.cjIn, in, 0, nullptr), c.result) << c.cjIn << "/" << c.count;
    if (c.error) {
      EXPECT_EQ(GetLastError(), c.error) << c.cjIn << "/" << c.count;
    }
    if (c.result) expected.insert(expected.end(), in + 2, in + 2 + c.count);
  }
  EXPECT_EQ(escape_(pso, kPassThrough, 10, nullptr, 0, nullptr), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

  // A write that fails or is short returns 0; the job goes on.
  BYTE in[6] = {4, 0, 1, 2, 3, 4};
  // A short write returns 0 but still puts 2 of its 4 bytes on the port; a failed write puts none
  // there. Neither ends the job.
  winplat::spooler::InjectWriteFault(1, winplat::spooler::WriteFault::Short);
  EXPECT_EQ(escape_(pso, kPassThrough, 6, in, 0, nullptr), 0u);
  winplat::spooler::InjectWriteFault(1, winplat::spooler::WriteFault::Fail);
  EXPECT_EQ(escape_(pso, kPassThrough, 6, in, 0, nullptr), 0u);
  winplat::spooler::ClearWriteFaults();
  expected.insert(expected.end(), in + 2, in + 4);  // the short write's half
  // The port holds exactly the accepted payloads in order, with no framing around them.
  EXPECT_EQ(Close(), expected);
}

TEST_F(DriverTest, ApplicationDeviceContextIsStoredAndReportsZero) {
  SURFOBJ* pso = Open(Devmode(600, DMORIENT_PORTRAIT));
  ASSERT_TRUE(pso);
  PDEV* pdev = device_.pdev();
  DWORD dc = 0x1234;
  // A 4-byte input is stored as AppDC and the escape reports 0.
  EXPECT_EQ(escape_(pso, kAppDC, 4, &dc, 0, nullptr), 0u);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(pdev->AppDC), 0x1234u);
  DWORD other = 0x99;
  EXPECT_EQ(escape_(pso, kAppDC, 2, &other, 0, nullptr), 0u);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(pdev->AppDC), 0x1234u) << "a short input changes nothing";
  SetLastError(0);
  // An escape number the driver does not know returns 0 with ERROR_INVALID_FUNCTION.
  EXPECT_EQ(escape_(pso, 4242, 4, &dc, 0, nullptr), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FUNCTION));
  Close();
}

}  // namespace
}  // namespace drvtest
