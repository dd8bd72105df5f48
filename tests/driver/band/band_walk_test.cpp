// The band walk over a page, on a PDEV laid out by hand.
#include <gtest/gtest.h>

#include <vector>

#include "band/band_pipeline.h"

namespace {

// One entry per band the walk reports, in the order the walk visits them; origins and sizes stay
// the same length because Run pushes to both on every pass.
struct Walk {
  std::vector<POINTL> origins;
  std::vector<SIZEL> sizes;
};

// Builds only the PDEV fields the walk reads. stripeBytes rounds the band width up to whole 32-bit
// words, so 64 pixels give 8 bytes and 96 give 12. The band buffer is zeroed, and PosterTiles 1
// prints the page as one tile.
struct WalkFixture {
  PDEV pdev{};
  std::vector<BYTE> band;
  WalkFixture(DWORD direction, DWORD pageW, DWORD pageH, DWORD bandW, DWORD bandH) {
    pdev.PageMode = PAGEMODE_1BPP | PAGEMODE_PORTRAIT | direction;
    pdev.PageGeometry.xPhys = pdev.PageGeometry.outXPhys = pageW;
    pdev.PageGeometry.yPhys = pdev.PageGeometry.outYPhys = pageH;
    pdev.bandW = bandW;
    pdev.bandH = bandH;
    pdev.stripeBytes = (bandW + 31) / 32 * 4;
    band.assign(pdev.stripeBytes * bandH, 0);
    pdev.BandBuffer = band.data();
    pdev.BandBytes = static_cast<DWORD>(band.size());
    pdev.PosterTiles = 1;
  }
  // The page-start step of EmitBand, then the walk to the end of the page.
  Walk Run() {
    Walk walk;
    POINTL origin;
    // This first call only sets up the page, and origin.x coming back as -1 is what ends the loop
    // below.
    EmitBand(&pdev, &origin);  // page start: counts the bands, sends nothing
    while (origin.x != -1) {
      walk.origins.push_back(origin);
      walk.sizes.push_back({static_cast<LONG>(pdev.CurBandW), static_cast<LONG>(pdev.CurBandH)});
      // Only the band-direction bits of PageMode are passed, so the walk moves along rows or along
      // columns.
      NextBandOrigin(&pdev, &origin, pdev.PageMode & (PAGEMODE_HORZ_BANDS | PAGEMODE_VERT_BANDS));
    }
    return walk;
  }
};

// 1000 rows in 256-row bands give 256+256+256 and a last band of 1000-768 = 232. When the page is
// turned, the walk starts at 1000-256 = 744 and steps back by 256, so the band at 0 carries the
// short 232 rows.
TEST(BandWalk, HorizontalBandsCoverThePageAndTurnedPagesStartAtTheBottom) {
  struct Case {
    bool rotate180, turn, mirror;
    std::vector<LONG> y, rows;
  } cases[] = {
      {false, false, false, {0, 256, 512, 768}, {256, 256, 256, 232}},
      {true, false, false, {744, 488, 232, 0}, {256, 256, 256, 232}},
      {false, true, false, {744, 488, 232, 0}, {256, 256, 256, 232}},
      {true, true, false, {0, 256, 512, 768}, {256, 256, 256, 232}},  // two turns cancel
      {false, false, true, {0, 256, 512, 768}, {256, 256, 256, 232}},  // mirroring keeps row order
  };
  for (const auto& c : cases) {
    WalkFixture f(PAGEMODE_HORZ_BANDS, 64, 1000, 64, 256);
    f.pdev.Rotate180 = c.rotate180;
    f.pdev.Mirror = c.mirror;
    f.pdev.PageCount = 1;
    if (c.turn) f.pdev.JobFlags |= JOB_TURN_180;
    Walk walk = f.Run();
    ASSERT_EQ(walk.origins.size(), c.y.size());
    EXPECT_EQ(f.pdev.BandCount, 4u);
    EXPECT_EQ(f.pdev.LastBandSize, 232u);
    for (size_t i = 0; i < c.y.size(); ++i) {
      EXPECT_EQ(walk.origins[i].x, 0);
      EXPECT_EQ(walk.origins[i].y, c.y[i]) << i;
      EXPECT_EQ(walk.sizes[i].cy, c.rows[i]) << i;
    }
    // After the last band the walk has set BandIndex back to 0.
    EXPECT_EQ(f.pdev.BandIndex, 0u);
  }
}

// 254 columns in 96-column bands give 96, 96 and 62. Right to left, the first band starts at
// 254-96 = 158, then 62, and the last band at 0 is the 62-column one.
TEST(BandWalk, VerticalBandsGoRightToLeftWhenTurnedOrMirrored) {
  struct Case {
    bool rotate180, mirror;
    std::vector<LONG> x, columns;
  } cases[] = {
      {false, false, {0, 96, 192}, {96, 96, 62}},
      {true, false, {158, 62, 0}, {96, 96, 62}},
      {false, true, {158, 62, 0}, {96, 96, 62}},
      {true, true, {0, 96, 192}, {96, 96, 62}},
  };
  for (const auto& c : cases) {
    WalkFixture f(PAGEMODE_VERT_BANDS, 254, 100, 96, 100);
    f.pdev.Rotate180 = c.rotate180;
    f.pdev.Mirror = c.mirror;
    f.pdev.PageCount = 1;
    Walk walk = f.Run();
    ASSERT_EQ(walk.origins.size(), c.x.size());
    for (size_t i = 0; i < c.x.size(); ++i) {
      EXPECT_EQ(walk.origins[i].y, 0);
      EXPECT_EQ(walk.origins[i].x, c.x[i]) << i;
      EXPECT_EQ(walk.sizes[i].cx, c.columns[i]) << i;
    }
  }
}

// The page is twice the printable size each way, so there are four tiles and page 5 starts again
// at the first tile. With 300 printable rows and 128-row bands, the third band starts 256 rows
// into its tile and holds 300-256 = 44 rows.
TEST(BandWalk, PosterTilesStartAtTheirCornerOfTheEnlargedPage) {
  const POINTL tiles[] = {{0, 0}, {64, 0}, {0, 300}, {64, 300}, {0, 0}};
  for (DWORD page = 1; page <= 5; ++page) {
    WalkFixture f(PAGEMODE_HORZ_BANDS, 128, 600, 64, 128);
    f.pdev.PageGeometry.outXPhys = 64;
    f.pdev.PageGeometry.outYPhys = 300;
    f.pdev.PosterTiles = 2;
    f.pdev.PageCount = page;
    Walk walk = f.Run();
    ASSERT_EQ(walk.origins.size(), 3u) << "bands cover one printable page";
    EXPECT_EQ(walk.origins[0].x, tiles[page - 1].x) << page;
    EXPECT_EQ(walk.origins[0].y, tiles[page - 1].y) << page;
    EXPECT_EQ(walk.origins[2].y, tiles[page - 1].y + 256) << page;
    EXPECT_EQ(walk.sizes[2].cy, 300 - 256) << page;
  }
}

}  // namespace
