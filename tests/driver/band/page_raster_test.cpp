// Whole pages through the band entries: every decoded page is the drawing after the turn,
// mirror and inversion its settings ask for, whatever the band direction and size.
#include <gtest/gtest.h>

#include "driver_fixture.h"

namespace drvtest {
namespace {

struct RasterCase {
  const char* name;
  short dpi;
  short orientation;
  uint64_t memory;  // the band budget is a 32nd of it
  short scale;
  bool rotate180, mirror, invert;
};

constexpr uint64_t kSmall = 16ull << 20;   // 512 KiB bands: several bands a page
constexpr uint64_t kLarge = 512ull << 20;  // the whole page is one band

const RasterCase kRasterCases[] = {
    {"portrait, vertical bands", 300, DMORIENT_PORTRAIT, kSmall, 100, false, false, false},
    {"portrait turned", 300, DMORIENT_PORTRAIT, kSmall, 100, true, false, false},
    {"portrait mirrored over several bands", 300, DMORIENT_PORTRAIT, kSmall, 100, false, true, false},
    {"portrait turned, mirrored, inverted", 300, DMORIENT_PORTRAIT, kSmall, 100, true, true, true},
    {"landscape, horizontal bands", 300, DMORIENT_LANDSCAPE, kSmall, 100, false, false, false},
    {"landscape turned and mirrored", 300, DMORIENT_LANDSCAPE, kSmall, 100, true, true, false},
    {"landscape mirrored, inverted", 300, DMORIENT_LANDSCAPE, kSmall, 100, false, true, true},
    {"portrait unbanded, turned", 300, DMORIENT_PORTRAIT, kLarge, 100, true, false, false},
    {"landscape unbanded, inverted", 300, DMORIENT_LANDSCAPE, kLarge, 100, false, false, true},
    // Reduced pages: the last band is narrower than the others and rows are not whole words.
    {"portrait reduced, turned", 300, DMORIENT_PORTRAIT, kSmall, 79, true, false, false},
    {"portrait reduced, mirrored", 300, DMORIENT_PORTRAIT, kSmall, 79, false, true, false},
    {"landscape reduced, turned", 300, DMORIENT_LANDSCAPE, kSmall, 79, true, false, false},
    {"landscape reduced, mirrored", 300, DMORIENT_LANDSCAPE, kSmall, 79, false, true, false},
    {"600 dpi portrait", 600, DMORIENT_PORTRAIT, kSmall, 100, false, false, false},
};

TEST_F(DriverTest, EveryPageIsTheDrawingAfterItsTransformation) {
  for (const auto& c : kRasterCases) {
    SCOPED_TRACE(c.name);
    SetPhysicalMemory(c.memory);
    DRIVER_DEVMODE dm = Devmode(c.dpi, c.orientation);
    dm.dmPublic.dmScale = c.scale;
    dm.dmPrivate.Rotate180 = c.rotate180;
    dm.dmPrivate.Mirror = c.mirror;
    dm.dmPrivate.Invert = c.invert;
    PrintedJob job = Print(dm, 1);
    ASSERT_EQ(job.check.job.pages.size(), 1u);
    EXPECT_EQ(Mismatches(Decode(job, 0), job.transform, 0), 0);
  }
}

// A4 portrait at 1200 dpi and 79 %: the rows a quarter turn gives per pass are fewer than a
// stripe, and the page must still print all its rows.
TEST_F(DriverTest, ReducedPageAt1200DpiPrintsAllItsRows) {
  SetPhysicalMemory(256ull << 20);
  DRIVER_DEVMODE dm = Devmode(1200, DMORIENT_PORTRAIT);
  dm.dmPublic.dmScale = 79;
  PrintedJob job = Print(dm, 1);
  ASSERT_EQ(job.check.job.pages.size(), 1u);
  const auto& raster = job.check.job.pages[0].raster;
  EXPECT_EQ(raster.height, job.transform.width + 4);
  EXPECT_EQ(Mismatches(Decode(job, 0), job.transform, 0), 0);
}

TEST_F(DriverTest, EveryPageOfAJobArrivesInOrder) {
  SetPhysicalMemory(kSmall);
  PrintedJob job = Print(Devmode(300, DMORIENT_PORTRAIT), 3);
  ASSERT_EQ(job.check.job.pages.size(), 3u);
  EXPECT_TRUE(job.check.job.trailer);
  for (int page = 0; page < 3; ++page) {
    EXPECT_EQ(job.check.job.pages[page].number, page + 1);
    EXPECT_EQ(Mismatches(Decode(job, page), job.transform, page), 0) << "page " << page;
  }
}

TEST_F(DriverTest, PosterPagePrintsFourTilesLeftToRightThenTopToBottom) {
  SetPhysicalMemory(kSmall);
  DRIVER_DEVMODE dm = Devmode(300, DMORIENT_PORTRAIT);
  dm.dmPrivate.Poster = 1;
  PrintedJob job = Print(dm, 1);
  ASSERT_EQ(job.check.job.pages.size(), 4u);
  EXPECT_EQ(job.settings.PageCount, 4u);
  for (int tile = 0; tile < 4; ++tile)
    EXPECT_EQ(Mismatches(Decode(job, tile), job.transform, 0, TestDrawing, tile), 0) << "tile " << tile;
}

}  // namespace
}  // namespace drvtest
