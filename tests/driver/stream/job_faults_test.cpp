// A WritePrinter that fails or takes only part of its bytes, at every write of a job: the
// routine that made the write reports failure and writes nothing more, and the printer has
// received exactly the bytes before it.
#include <winplat/spooler/spooler_testing.h>

#include <functional>
#include <string>

#include "job_stream_fixture.h"

namespace jstest {
namespace {

using winplat::spooler::WriteFault;

class JobFaultsTest : public JobStreamTest {
 protected:
  struct Run {
    Bytes stream;
    int failed = -1;  // index of the first routine that did not return TRUE
  };

  // Two pages of two bands of two stripes each, then the trailer.
  Run Print(int faultAt, WriteFault fault) {
    StartJob();
    PDEV* pdev = NewPdev(Devmode(600));
    ShrinkPage(pdev, 96, 40);
    pdev->LinesPerStripe = 10;
    const Raster pages[] = {MakeRaster(96, 40, 12, 1), MakeRaster(96, 40, 12, 2)};
    std::vector<std::function<int()>> steps;
    for (const Raster& page : pages) {
      steps.push_back([pdev] {
        pdev->PageNumber++;
        return WritePageHeader(pdev);
      });
      for (DWORD y = 0; y < 40; y += 20) steps.push_back([pdev, &page, y] { return SendBand(pdev, page, y, 20, 0); });
      steps.push_back([pdev] { return WritePageEnd(pdev); });
    }
    steps.push_back([pdev] { return WriteJobTrailer(pdev); });

    if (faultAt > 0) winplat::spooler::InjectWriteFault(faultAt, fault);
    Run run;
    for (size_t i = 0; i < steps.size() && run.failed < 0; ++i)
      if (steps[i]() != TRUE) run.failed = (int)i;
    winplat::spooler::ClearWriteFaults();
    run.stream = EndJob();
    return run;
  }
};

TEST_F(JobFaultsTest, AFailedOrShortWriteStopsTheRoutineThatMadeIt) {
  const Run clean = Print(0, WriteFault::None);
  ASSERT_EQ(clean.failed, -1);
  Checked(clean.stream);

  // A failed k-th write: the printer has the first k-1 writes; their ends mark the writes.
  std::vector<size_t> writeStart = {0};
  int lastFailed = 0;
  for (int k = 1;; ++k) {
    SCOPED_TRACE("write " + std::to_string(k) + " fails");
    const Run run = Print(k, WriteFault::Fail);
    if (run.failed < 0) {
      EXPECT_EQ(run.stream, clean.stream);
      break;
    }
    ASSERT_LE(run.stream.size(), clean.stream.size());
    EXPECT_TRUE(std::equal(run.stream.begin(), run.stream.end(), clean.stream.begin()));
    if (k > 1) {
      EXPECT_GT(run.stream.size(), writeStart.back());
    }
    EXPECT_GE(run.failed, lastFailed);
    lastFailed = run.failed;
    if (k > 1) writeStart.push_back(run.stream.size());
    ASSERT_LT(k, 100);
  }
  writeStart.push_back(clean.stream.size());
  const int writes = (int)writeStart.size() - 1;
  // 1 page start, 2 x (raster header prefix and record, 2 stripes), 3 for the page end: 10 a
  // page, and the trailer.
  EXPECT_EQ(writes, 21);

  // A short k-th write: the printer has the first k-1 writes and half of the k-th.
  for (int k = 1; k <= writes; ++k) {
    SCOPED_TRACE("write " + std::to_string(k) + " is short");
    const Run run = Print(k, WriteFault::Short);
    EXPECT_GE(run.failed, 0);
    const size_t expected = writeStart[k - 1] + (writeStart[k] - writeStart[k - 1]) / 2;
    ASSERT_EQ(run.stream.size(), expected);
    EXPECT_TRUE(std::equal(run.stream.begin(), run.stream.end(), clean.stream.begin()));
  }
}

TEST_F(JobFaultsTest, AFailedDuplexBreakAbortsTheJob) {
  for (WriteFault fault : {WriteFault::Fail, WriteFault::Short}) {
    for (int k : {1, 2}) {
      SCOPED_TRACE("write " + std::to_string(k));
      PDEV* pdev = NewPdev(Devmode(600));
      winplat::spooler::InjectWriteFault(k, fault);
      EXPECT_FALSE(WriteDuplexPause(pdev));
      winplat::spooler::ClearWriteFaults();
      EXPECT_TRUE(pdev->JobFlags & JOB_ABORTED);
    }
  }
}

}  // namespace
}  // namespace jstest
