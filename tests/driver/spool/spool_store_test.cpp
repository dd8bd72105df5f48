// The spool file and its page index, driven directly: many pages, damaged files, and the
// temporary file gone however the job ends.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <rvjob/page_decoder.h>

#include "band/band_pipeline.h"
#include "driver_fixture.h"
#include "spool/spool_file.h"

namespace drvtest {
namespace {

constexpr DWORD kWidth = 64, kRows = 8;

// Page i's rows: its number in the first row's bits, a fixed pattern below.
std::vector<BYTE> PageRows(DWORD i) {
  std::vector<BYTE> rows(kWidth / 8 * kRows + 64, 0);
  for (int b = 0; b < 4; ++b) rows[b] = static_cast<BYTE>(i >> (8 * b));
  for (DWORD r = 1; r < kRows; ++r) rows[r * kWidth / 8 + r % 8] = 0x81;
  return rows;
}

class SpoolStoreTest : public DriverTest {
 protected:
  void SetUp() override {
    DriverTest::SetUp();
    if (HasFatalFailure()) return;
    CHAR path[MAX_PATH];
    const DWORD n = GetTempPathA(MAX_PATH, path);
    ASSERT_TRUE(n > 0 && n < MAX_PATH);
    temp_ = path;
  }

  // The driver's temporary files in the temporary folder.
  int TempFiles() const {
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA((temp_ + "qm*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return 0;
    int n = 0;
    do {
      ++n;
    } while (FindNextFileA(find, &found));
    FindClose(find);
    return n;
  }

  std::string temp_;

  // A started job whose pages go to the spool file.
  PDEV* StartSpooledJob() {
    DRIVER_DEVMODE dm = Devmode(300, DMORIENT_LANDSCAPE);
    dm.dmPrivate.ReverseOrder = 0;
    SURFOBJ* pso = Open(dm);
    if (!pso) return nullptr;
    EXPECT_TRUE(startDoc_(pso, nullptr, 1));
    PDEV* pdev = device_.pdev();
    pdev->SpoolPages = 1;
    return pdev;
  }

  static void SpoolPage(PDEV* pdev, DWORD i) {
    std::vector<BYTE> rows = PageRows(i);
    BeginPageOutput(pdev);
    BAND_DESC desc = {kWidth, kRows, kWidth / 8, rows.data(), static_cast<DWORD>(rows.size())};
    EXPECT_TRUE(SpoolBandData(pdev, &desc));
    EXPECT_TRUE(EndPageOutput(pdev));
  }

  static void EndJob(PDEV* pdev) {
    ReplaySpooledJob(pdev);
    CloseSpoolFile(pdev);
    WriteJobTrailer(pdev);
  }

  // Page i of the stream is stored page `page`.
  static void ExpectPage(const std::vector<std::uint8_t>& stream, const rvjob::Page& page, DWORD stored) {
    rvjob::PageBitmap bitmap;
    ASSERT_FALSE(rvjob::DecodePage(stream, page, bitmap));
    ASSERT_EQ(bitmap.width, kWidth);
    ASSERT_EQ(bitmap.height, kRows);
    std::vector<BYTE> rows = PageRows(stored);
    for (DWORD r = 0; r < kRows; ++r)
      ASSERT_EQ(std::memcmp(bitmap.Row(r), rows.data() + r * kWidth / 8, kWidth / 8), 0) << "row " << r;
  }
};

TEST_F(SpoolStoreTest, ManyPagesReplayInOrderAcrossIndexBlocks) {
  PDEV* pdev = StartSpooledJob();
  ASSERT_TRUE(pdev);
  const DWORD pages = 1200;  // three index blocks
  for (DWORD i = 0; i < pages; ++i) SpoolPage(pdev, i);
  EXPECT_EQ(CountSpooledPages(pdev->PageIndex), pages);
  ASSERT_TRUE(pdev->PageIndex && pdev->PageIndex->Next && pdev->PageIndex->Next->Next);
  EXPECT_FALSE(pdev->PageIndex->Next->Next->Next);
  EXPECT_FALSE(FindPageIndexEntry(pdev->PageIndex, pages));
  EXPECT_EQ(TempFiles(), 1);
  EndJob(pdev);
  EXPECT_EQ(TempFiles(), 0);
  auto stream = Close();
  auto check = rvjob::CheckJob(stream);
  ASSERT_FALSE(check.fault) << check.fault->message;
  ASSERT_EQ(check.job.pages.size(), pages);
  for (DWORD i = 0; i < pages; ++i) {
    ASSERT_EQ(check.job.pages[i].number, i + 1);
    if (i % 97 == 0 || i == pages - 1) ExpectPage(stream, check.job.pages[i], i);
  }
}

// Whatever is wrong with a stored page, the replay skips it and the stream stays whole.
TEST_F(SpoolStoreTest, ADamagedPageIsSkippedAndTheOthersArrive) {
  struct Damage {
    const char* name;
    // offset from the page's header, bytes written there, or a cut of the file there
    ULONGLONG at;
    std::vector<DWORD> words;
    bool cut;
  } damages[] = {
      {"stripe longer than its page", 76, {kRows | SPOOL_STRIPE_TAG, 0, 0, kWidth, 0x7FFFFFF0}, false},
      {"stripe of no lines", 76, {SPOOL_STRIPE_TAG, 0, 0, kWidth, 16}, false},
      {"stride not a multiple of 32", 76, {kRows | SPOOL_STRIPE_TAG, 0, 0, 63, 16}, false},
      {"no page width", 68, {0}, false},
      {"file cut inside the page", 100, {}, true},
  };
  for (const auto& d : damages) {
    SCOPED_TRACE(d.name);
    PDEV* pdev = StartSpooledJob();
    ASSERT_TRUE(pdev);
    for (DWORD i = 0; i < 3; ++i) SpoolPage(pdev, i);
    const DWORD damaged = d.cut ? 2 : 1;
    const PAGE_INDEX_ENTRY* entry = FindPageIndexEntry(pdev->PageIndex, damaged);
    ASSERT_TRUE(entry);
    LARGE_INTEGER to;
    to.QuadPart = static_cast<LONGLONG>(entry->Offset + d.at);
    ASSERT_TRUE(SetFilePointerEx(pdev->SpoolFile, to, nullptr, FILE_BEGIN));
    if (d.cut) {
      ASSERT_TRUE(SetEndOfFile(pdev->SpoolFile));
    } else {
      DWORD written = 0;
      const DWORD bytes = static_cast<DWORD>(d.words.size() * 4);
      ASSERT_TRUE(WriteFile(pdev->SpoolFile, d.words.data(), bytes, &written, nullptr));
    }
    EndJob(pdev);
    auto stream = Close();
    auto check = rvjob::CheckJob(stream);
    ASSERT_FALSE(check.fault) << check.fault->message;
    EXPECT_TRUE(check.job.trailer);
    ASSERT_EQ(check.job.pages.size(), 2u);
    const DWORD kept[2][2] = {{0, 2}, {0, 1}};
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(check.job.pages[i].number, kept[d.cut][i] + 1);
      ExpectPage(stream, check.job.pages[i], kept[d.cut][i]);
    }
  }
}

TEST_F(SpoolStoreTest, NoTemporaryFileOutlivesTheJob) {
  struct Case {
    const char* name;
    bool ended;
  } cases[] = {{"ended", true}, {"aborted", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PDEV* pdev = StartSpooledJob();
    ASSERT_TRUE(pdev);
    SpoolPage(pdev, 0);
    EXPECT_EQ(TempFiles(), 1);
    if (c.ended) {
      EXPECT_TRUE(endDoc_(pso_, 0));
    }
    Close();  // disables the PDEV
    EXPECT_EQ(TempFiles(), 0);
  }
}

// The temporary folder cannot take a file: the pages are lost, nothing is written, and the
// document ends failed with the reason instead of as an empty job.
TEST_F(SpoolStoreTest, WithoutASpoolFileTheJobWritesNothingAndFails) {
  const std::string folder = temp_.substr(0, temp_.size() - 1);
  ASSERT_TRUE(MoveFileA(folder.c_str(), (folder + "Gone").c_str()));
  PDEV* pdev = StartSpooledJob();
  ASSERT_TRUE(pdev);
  std::vector<BYTE> rows = PageRows(0);
  BeginPageOutput(pdev);
  EXPECT_FALSE(pdev->SpoolFile);
  BAND_DESC desc = {kWidth, kRows, kWidth / 8, rows.data(), static_cast<DWORD>(rows.size())};
  EXPECT_FALSE(SpoolBandData(pdev, &desc));
  EXPECT_FALSE(EndPageOutput(pdev));
  EXPECT_EQ(CountSpooledPages(pdev->PageIndex), 0u);
  EXPECT_FALSE(endDoc_(pso_, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  EXPECT_TRUE(Close().empty());
  EXPECT_TRUE(MoveFileA((folder + "Gone").c_str(), folder.c_str()));
}

}  // namespace
}  // namespace drvtest
