// Jobs whose pages are spooled and replayed at their end, through the driver's entries: every
// replayed page carries the stripes and sum of the same page printed directly, in the order
// and number that collation, reverse order and manual duplex ask for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver_fixture.h"

namespace drvtest {
namespace {

constexpr short kPostcard = 43;  // a small paper keeps the pages quick
constexpr short kBinAuto = 7, kBinManual = 4, kBinTray = 14;  // sources 0x0F, 0x00, 0x01
constexpr DWORD kBlank = 0;                                    // a blank page in the expected order

std::vector<std::uint8_t> StripeBytes(const PrintedJob& job, const rvjob::Page& page) {
  std::vector<std::uint8_t> bytes;
  for (const auto& s : page.stripes)
    bytes.insert(bytes.end(), job.stream.begin() + s.extent.begin, job.stream.begin() + s.extent.end);
  return bytes;
}

class SpoolReplayTest : public DriverTest {
 protected:
  static DRIVER_DEVMODE SmallPage() {
    DRIVER_DEVMODE dm = Devmode(300, DMORIENT_PORTRAIT);
    dm.dmPublic.dmPaperSize = kPostcard;
    return dm;
  }
};

struct OrderCase {
  const char* name;
  DWORD pages, copies, collate, reverse, duplex;
  short bin;
  std::vector<DWORD> order;  // pages (from 1) or kBlank, in the order they arrive
  size_t beforePause;        // pages ahead of the manual-duplex break
  std::vector<DWORD> numbers;
};

const OrderCase kOrderCases[] = {
    {"two collated copies", 3, 2, 1, 0, 0, kBinAuto, {1, 2, 3, 1, 2, 3}, 0, {1, 2, 3, 1, 2, 3}},
    {"reverse order, three uncollated copies", 3, 3, 0, 1, 0, kBinAuto, {3, 2, 1}, 0, {3, 2, 1}},
    {"reverse order, two collated copies", 2, 2, 1, 1, 0, kBinAuto, {2, 1, 2, 1}, 0, {2, 1, 2, 1}},
    {"manual duplex, main tray", 5, 1, 0, 0, DMDUP_MANUAL, kBinTray, {1, 3, 5, kBlank, 4, 2}, 3, {1, 3, 5, 7, 4, 2}},
    {"manual duplex, manual feed, reversed", 4, 1, 0, 1, DMDUP_MANUAL, kBinManual, {2, 4, 1, 3}, 2, {2, 4, 1, 3}},
    {"manual duplex, manual feed", 3, 1, 0, 0, DMDUP_MANUAL, kBinManual, {3, 1, kBlank, 2}, 2, {3, 1, 5, 2}},
    {"manual duplex, main tray, reversed", 3, 1, 0, 1, DMDUP_MANUAL, kBinTray, {kBlank, 2, 1, 3}, 2, {5, 2, 1, 3}},
    {"manual duplex of one page", 1, 1, 0, 0, DMDUP_MANUAL, kBinTray, {1, kBlank}, 1, {1, 3}},
    // No back to print first: no pause ahead of the job either.
    {"manual duplex of one page from manual feed, reversed", 1, 1, 0, 1, DMDUP_MANUAL, kBinManual, {1}, 0, {1}},
    // A source the order does not know is taken as the main tray: no page is lost.
    {"manual duplex, automatic source", 3, 1, 0, 0, DMDUP_MANUAL, kBinAuto, {1, 3, kBlank, 2}, 2, {1, 3, 5, 2}},
    {"manual duplex, two collated copies", 3, 2, 1, 0, DMDUP_MANUAL, kBinTray,
     {1, 3, 1, 3, kBlank, 2, kBlank, 2}, 4, {1, 3, 1, 3, 5, 2, 5, 2}},
};

TEST_F(SpoolReplayTest, PagesArriveInTheirFinalOrderWithTheStripesOfADirectPrint) {
  SetPhysicalMemory(16ull << 20);  // several bands a page
  const PrintedJob direct = Print(SmallPage(), 5);
  ASSERT_EQ(direct.check.job.pages.size(), 5u);
  for (const auto& c : kOrderCases) {
    SCOPED_TRACE(c.name);
    DRIVER_DEVMODE dm = SmallPage();
    dm.dmPublic.dmCopies = static_cast<short>(c.copies);
    dm.dmPublic.dmCollate = static_cast<short>(c.collate);
    dm.dmPublic.dmDuplex = static_cast<short>(c.duplex);
    dm.dmPublic.dmDefaultSource = c.bin;
    dm.dmPrivate.ReverseOrder = c.reverse;
    const PrintedJob job = Print(dm, static_cast<int>(c.pages));
    EXPECT_EQ(job.settings.SpoolPages, 1u);
    const auto& pages = job.check.job.pages;
    ASSERT_EQ(pages.size(), c.order.size());
    EXPECT_TRUE(job.check.job.trailer);
    EXPECT_EQ(job.check.job.duplexPause, c.beforePause != 0);
    if (c.duplex == DMDUP_MANUAL) {
      EXPECT_EQ(job.check.job.pagesBeforePause, c.beforePause);
    }
    const auto& first = direct.check.job.pages[0];
    for (size_t i = 0; i < pages.size(); ++i) {
      SCOPED_TRACE(testing::Message() << "page " << i);
      EXPECT_EQ(pages[i].number, c.numbers[i]);
      EXPECT_EQ(pages[i].copies, c.collate ? 1u : c.copies);
      EXPECT_FALSE(pages[i].raster.prefixed) << "a replayed page has no prefix ahead of its raster";
      // Blank pages too have the paper, resolution and source of the job's first page.
      EXPECT_EQ(pages[i].paper, first.paper);
      EXPECT_EQ(pages[i].xDpi10, first.xDpi10);
      EXPECT_EQ(pages[i].source, c.bin == kBinTray ? 0x01 : c.bin == kBinManual ? 0x00 : 0x0F);
      EXPECT_EQ(pages[i].raster.height, first.raster.height);
      if (c.order[i] == kBlank) {
        EXPECT_TRUE(pages[i].blank);
        continue;
      }
      const auto& same = direct.check.job.pages[c.order[i] - 1];
      EXPECT_EQ(pages[i].sum, same.sum);
      EXPECT_EQ(StripeBytes(job, pages[i]), StripeBytes(direct, same)) << "page " << c.order[i];
    }
  }
}

// Vertical bands leave their turned rows in stripes of their own; the spooled page keeps them.
TEST_F(SpoolReplayTest, ReplayedPagesDecodeToTheDrawing) {
  struct Case {
    const char* name;
    short orientation, dpi;
    uint64_t memory;
    int pages;
  } cases[] = {{"vertical bands", DMORIENT_PORTRAIT, 300, 16ull << 20, 2},
               {"horizontal bands", DMORIENT_LANDSCAPE, 300, 16ull << 20, 2},
               {"one band at 1200 dpi", DMORIENT_LANDSCAPE, 1200, 512ull << 20, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetPhysicalMemory(c.memory);
    DRIVER_DEVMODE dm = SmallPage();
    dm.dmPublic.dmOrientation = c.orientation;
    dm.dmPublic.dmPrintQuality = dm.dmPublic.dmYResolution = c.dpi;
    dm.dmPrivate.ReverseOrder = 1;
    const PrintedJob job = Print(dm, c.pages);
    ASSERT_EQ(job.check.job.pages.size(), static_cast<size_t>(c.pages));
    for (int i = 0; i < c.pages; ++i)
      EXPECT_EQ(Mismatches(Decode(job, i), job.transform, c.pages - 1 - i), 0) << "page " << i;
  }
}

}  // namespace
}  // namespace drvtest
