// What GDI is told about the page against what the bands and the surface really are, over
// papers, resolutions, orientations, layouts and scales.
#include <winplat/gdi/engine_objects.h>

#include "driver_fixture.h"

namespace {

using drvtest::Device;
using drvtest::Devmode;
using drvtest::DriverTest;
using drvtest::PrintedJob;

class PageLayoutTest : public DriverTest {
 protected:
  void SetUp() override {
    DriverTest::SetUp();
    // A 2 MiB band budget keeps the table quick while still banding most pages.
    SetPhysicalMemory(64ull << 20);
  }
  // Must match SetUp: a 32nd of 64 MiB is 2 MiB.
  static constexpr DWORD kBudget = 2u << 20;
};

// The enumerators index the pages table in Make, so their order must match that table.
enum Layout { kOneUp, kTwoUp, kFourUp, kNineUp, kBooklet, kPoster };

// longEdge is the expected feed of the paper, used below to predict the band direction.
struct PaperCase {
  short id;
  short width, length;  // 0.1 mm, for the user size
  bool longEdge;
};

// Builds a device mode from the driver defaults, with paper, quality, orientation and scale marked
// as set. Width and length are marked and set only for the user size.
DRIVER_DEVMODE Make(const PaperCase& paper, short dpi, short orientation, Layout layout, short scale) {
  DRIVER_DEVMODE dm = drvtest::Devmode();
  DEVMODEW& pub = dm.dmPublic;
  pub.dmFields |= DM_PAPERSIZE | DM_PRINTQUALITY | DM_ORIENTATION | DM_SCALE;
  pub.dmPaperSize = paper.id;
  if (paper.id == DMPAPER_USER) {
    pub.dmFields |= DM_PAPERWIDTH | DM_PAPERLENGTH;
    pub.dmPaperWidth = paper.width;
    pub.dmPaperLength = paper.length;
  }
  pub.dmPrintQuality = dpi;
  pub.dmOrientation = orientation;
  pub.dmScale = scale;
  DEVMODE_PRIV& priv = dm.dmPrivate;
  // Indexed by Layout: 1, 2, 4 and 9 pages, then 4 for booklet and 1 for poster.
  const DWORD pages[] = {1, 2, 4, 9, 4, 1};
  priv.PagesPerSheet = pages[layout];
  priv.Booklet = layout == kBooklet;
  priv.Poster = layout == kPoster;
  return dm;
}

TEST_F(PageLayoutTest, GdiSeesExactlyThePageTheBandsCover) {
  const PaperCase papers[] = {
      {1, 0, 0, true},     {9, 0, 0, true},      {5, 0, 0, false},    {11, 0, 0, true},    {13, 0, 0, true},
      {12, 0, 0, false},   {8, 0, 0, false},     {43, 0, 0, false},   {69, 0, 0, false},   {260, 0, 0, true},
      {262, 0, 0, true},   {264, 0, 0, false},   {91, 0, 0, false},   {DMPAPER_USER, 1500, 2500, true},
  };
  const short dpis[] = {300, 600, 1200};
  const short orientations[] = {DMORIENT_PORTRAIT, DMORIENT_LANDSCAPE};
  const Layout layouts[] = {kOneUp, kTwoUp, kFourUp, kNineUp, kBooklet, kPoster};
  // 100 first: N-up and booklet sheets at any other scale are the unscaled one.
  const short scales[] = {100, 25, 99, 101, 150, 173, 400};
  // Counts completed enable cycles, so the final check shows that every combination ran.
  int enabled = 0;

  for (const auto& paper : papers)
    for (short dpi : dpis)
      for (short orientation : orientations)
        for (Layout layout : layouts) {
          // Reset for each paper, resolution, orientation and layout. They are filled at scale
          // 100, which comes first, and compared at every later scale.
          PAGE_GEOMETRY unscaled{};
          GDIINFO unscaledGdi{};
          for (short scale : scales) {
            SCOPED_TRACE(testing::Message() << "paper " << paper.id << " " << dpi << " dpi orientation " << orientation
                                            << " layout " << layout << " scale " << scale);
            DRIVER_DEVMODE dm = Make(paper, dpi, orientation, layout, scale);
            Device d;
            ASSERT_TRUE(Enable(&dm.dmPublic, &d)) << GetLastError();
            const PDEV& p = *d.pdev();
            const PAGE_GEOMETRY& g = p.PageGeometry;

            EXPECT_EQ(g.PaperId, static_cast<WORD>(paper.id));
            // A booklet is reported as two pages per sheet, although Make asks for four.
            EXPECT_EQ(p.PagesPerSheet, layout == kBooklet ? 2u : dm.dmPrivate.PagesPerSheet);
            EXPECT_EQ(p.PosterTiles, layout == kPoster ? 2u : 1u);

            // The scale is a single page's: a sheet of several pages stays at its paper.
            if (p.PagesPerSheet != 1) {
              EXPECT_EQ(p.DevMode.dmPublic.dmScale, 100);
              EXPECT_EQ(p.JobFlags & (JOB_ENLARGED | JOB_REDUCED), 0u);
              if (scale == 100) {
                unscaled = g;
                unscaledGdi = d.gdi;
              }
              // Byte comparison: every geometry field and the whole GDIINFO must equal those of
              // the unscaled enable, not only the reported sizes.
              EXPECT_EQ(memcmp(&g, &unscaled, sizeof g), 0);
              EXPECT_EQ(memcmp(&d.gdi, &unscaledGdi, sizeof unscaledGdi), 0);
            }

            // GDIINFO and the PDEV describe one page.
            EXPECT_EQ(d.gdi.ulHorzRes, g.xPhys);
            EXPECT_EQ(d.gdi.ulVertRes, g.yPhys);
            EXPECT_EQ(d.gdi.ptlPhysOffset.x, g.OffsetX);
            EXPECT_EQ(d.gdi.ptlPhysOffset.y, g.OffsetY);
            EXPECT_EQ(d.gdi.szlPhysSize.cx, static_cast<LONG>(g.PaperWidthPx));
            EXPECT_EQ(d.gdi.szlPhysSize.cy, static_cast<LONG>(g.PaperHeightPx));
            EXPECT_EQ(p.HorzRes, d.gdi.ulHorzRes);
            EXPECT_EQ(p.VertRes, d.gdi.ulVertRes);

            // The surface GDI draws on has the reported size.
            auto surface = winplat::engine::FindSurface(d.surface);
            ASSERT_TRUE(surface);
            EXPECT_EQ(surface->so.sizlBitmap.cx, static_cast<LONG>(d.gdi.ulHorzRes));
            EXPECT_EQ(surface->so.sizlBitmap.cy, static_cast<LONG>(d.gdi.ulVertRes));
            EXPECT_EQ(surface->hooks, 0x385FFu);

            // Band direction: the raster turns for long-edge feed, landscape and 2-up.
            const bool twoUp = p.PagesPerSheet == 2;
            // Each of long-edge feed, landscape and 2-up turns the raster once, so the three are
            // combined by XOR. A long-edge portrait one-up page (true, false, false) gives
            // vertical bands, while the same page in landscape gives horizontal ones.
            const bool expectHorizontal = !(paper.longEdge ^ (orientation == DMORIENT_LANDSCAPE) ^ twoUp);
            const bool horizontal = p.PageMode & PAGEMODE_HORZ_BANDS;
            EXPECT_EQ(horizontal, expectHorizontal);
            EXPECT_EQ(p.PageMode & PAGEMODE_ORIENTATION_MASK, static_cast<DWORD>(orientation));
            // The upper 16 bits hold the pixel format and must be exactly 1 bpp.
            EXPECT_EQ(p.PageMode & 0xFFFF0000u, PAGEMODE_1BPP);

            // Bands and stripes within their budgets.
            EXPECT_LE(uint64_t(p.stripeBytes) * p.bandH, kBudget);
            // A stripe is a whole number of 32-bit words and has at least one bit for each pixel
            // of the band width.
            EXPECT_EQ(p.stripeBytes % 4, 0u);
            EXPECT_GE(p.stripeBytes * 8, p.bandW);
            // Bytes of one raster row. With horizontal bands a row is a stripe; otherwise a row
            // runs along the band height, padded to 32-bit words. For example, bandH 6752 gives
            // 211 words, or 844 bytes.
            const uint64_t rasterBytes = horizontal ? p.stripeBytes : (p.bandH + 31) / 32 * 4;
            EXPECT_GT(p.LinesPerStripe, 0u);
            // The rows of one stripe must fit in 512 KiB.
            EXPECT_LE(p.LinesPerStripe * rasterBytes, 524288u);

            // The bands cover the page: bands span it across, and one band is the whole page
            // when the page is not banded. Enlarged pages and posters band the printable area.
            const bool wholeArea = (p.JobFlags & JOB_ENLARGED) || p.PosterTiles > 1;
            // Enlarged and poster pages are always banded; for any other page, banding is the
            // opposite of noBanding.
            EXPECT_EQ(surface->banding, wholeArea || !p.noBanding);
            if (!wholeArea) {
              if (horizontal) {
                // Horizontal bands span the page width, and an unbanded page is one band of the
                // full height.
                EXPECT_EQ(p.bandW, d.gdi.ulHorzRes);
                if (p.noBanding) {
                  EXPECT_EQ(p.bandH, d.gdi.ulVertRes);
                }
              } else {
                // Vertical bands span the page height, and an unbanded page's single band is at
                // least as wide as the page.
                EXPECT_EQ(p.bandH, d.gdi.ulVertRes);
                if (p.noBanding) {
                  EXPECT_GE(p.bandW, d.gdi.ulHorzRes);
                }
              }
            } else if (layout == kPoster) {
              // Two bands across must cover the page, allowing one pixel of rounding. For example,
              // bands of 4704 pass for a page of 9408, because 2 * 4704 + 1 >= 9408.
              const DWORD across = horizontal ? p.bandW : p.bandH;
              const DWORD page = horizontal ? d.gdi.ulHorzRes : d.gdi.ulVertRes;
              EXPECT_GE(2 * across + 1, page);
            }
            Disable(&d);
            ++enabled;
          }
        }
  // 14 papers, 3 resolutions, 2 orientations, 6 layouts and 7 scales give 3528 enables.
  EXPECT_EQ(enabled, 14 * 3 * 2 * 6 * 7);
}

TEST_F(PageLayoutTest, A4At600DpiAsGdiSeesIt) {
  struct Case {
    short scale;
    short orientation;
    ULONG horz, vert, logPixels;
    LONG physW, physH, offX, offY;
    DWORD flags;
  } cases[] = {
      {100, DMORIENT_PORTRAIT, 4704, 6752, 600, 4960, 7015, 128, 131, 0},
      {50, DMORIENT_PORTRAIT, 2352, 3376, 300, 2480, 3507, 64, 65, JOB_REDUCED},
      {100, DMORIENT_LANDSCAPE, 6752, 4704, 600, 7015, 4960, 131, 128, 0},
      {50, DMORIENT_LANDSCAPE, 3376, 2352, 300, 3507, 2480, 65, 64, JOB_REDUCED},
      {200, DMORIENT_PORTRAIT, 9408, 13504, 1200, 9921, 14031, 256, 263, JOB_ENLARGED},
  };
  // At 50 % every figure GDI sees halves, rounding down, and the logical dpi halves with it. At
  // 200 % they double and the logical dpi becomes 1200. Landscape swaps the width and height and
  // the two offsets.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.scale << " " << c.orientation);
    DRIVER_DEVMODE dm = Make({DMPAPER_A4, 0, 0, true}, 600, c.orientation, kOneUp, c.scale);
    Device d;
    ASSERT_TRUE(Enable(&dm.dmPublic, &d));
    EXPECT_EQ(d.gdi.ulHorzRes, c.horz);
    EXPECT_EQ(d.gdi.ulVertRes, c.vert);
    EXPECT_EQ(d.gdi.ulLogPixelsX, c.logPixels);
    EXPECT_EQ(d.gdi.ulLogPixelsY, c.logPixels);
    EXPECT_EQ(d.gdi.szlPhysSize.cx, c.physW);
    EXPECT_EQ(d.gdi.szlPhysSize.cy, c.physH);
    EXPECT_EQ(d.gdi.ptlPhysOffset.x, c.offX);
    EXPECT_EQ(d.gdi.ptlPhysOffset.y, c.offY);
    // ulHorzSize depends only on orientation here: 199 in portrait and 285 in landscape at every
    // scale.
    EXPECT_EQ(d.gdi.ulHorzSize, c.orientation == DMORIENT_PORTRAIT ? 199u : 285u);
    EXPECT_EQ(d.pdev()->JobFlags & (JOB_ENLARGED | JOB_REDUCED), c.flags);
    EXPECT_EQ(d.pdev()->PageGeometry.outXPhys, c.orientation == DMORIENT_PORTRAIT ? 4704u : 6752u);
    Disable(&d);
  }
}

TEST_F(PageLayoutTest, ResolutionSetsScreenAndDitherCell) {
  struct Case {
    short quality;
    ULONG dpi, aspect, patternSize, cell;
    BYTE firstPatternByte;
  } cases[] = {
      {300, 300, 300, HT_PATSIZE_6x6_M, 6, 0},
      {360, 600, 600, HT_PATSIZE_USER, 16, 250},  // 360 dpi is not offered: 600
      {600, 600, 600, HT_PATSIZE_USER, 16, 250},
      {1200, 1200, 600, HT_PATSIZE_USER, 28, 254},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.quality);
    DRIVER_DEVMODE dm = Make({DMPAPER_A4, 0, 0, true}, c.quality, DMORIENT_PORTRAIT, kOneUp, 100);
    // Economy is switched on only in the 300 dpi case.
    dm.dmPrivate.Economy = c.quality == 300;
    Device d;
    ASSERT_TRUE(EnablePDEV(&dm.dmPublic, &d));
    EXPECT_EQ(d.gdi.ulVersion, 0x500u);
    EXPECT_EQ(d.gdi.ulTechnology, static_cast<ULONG>(DT_RASPRINTER));
    EXPECT_EQ(d.gdi.ulDevicePelsDPI, c.dpi);
    EXPECT_EQ(d.gdi.ulAspectX, c.aspect);
    // ulAspectXY is ulAspectX times 1414 / 1000, rounded down, so 600 gives 848 and 300 gives 424.
    EXPECT_EQ(d.gdi.ulAspectXY, c.aspect * 1414 / 1000);
    // The style step is the device dpi divided by 25, for example 24 at 600 dpi.
    EXPECT_EQ(d.gdi.denStyleStep, static_cast<LONG>(c.dpi / 25));
    EXPECT_EQ(d.gdi.ulHTPatternSize, c.patternSize);
    EXPECT_EQ(d.gdi.ciDevice.RedGamma, c.quality == 300 ? 5000 : 18000);
    // A user screen is a square cell shared by both pattern pointers. The engine keeps 16 x 16 =
    // 256 entries at 600 dpi and 28 x 28 = 784 at 1200 dpi.
    if (c.patternSize == HT_PATSIZE_USER) {
      EXPECT_EQ(d.gdi.cxHTPat, c.cell);
      ASSERT_TRUE(d.gdi.pHTPatA);
      EXPECT_EQ(d.gdi.pHTPatA[0], c.firstPatternByte);
      EXPECT_EQ(d.gdi.pHTPatB, d.gdi.pHTPatA);
      // The engine keeps the screen GDI was given.
      EXPECT_EQ(winplat::engine::FindDevice(d.hdev)->userPattern.size(), c.cell * c.cell);
    } else {
      EXPECT_FALSE(d.gdi.pHTPatA);
    }
    EXPECT_EQ(d.dev.flGraphicsCaps, 0x70008430u);
    EXPECT_EQ(d.dev.cxDither, c.cell);
    EXPECT_EQ(d.dev.iDitherFormat, static_cast<ULONG>(BMF_1BPP));
    auto palette = winplat::engine::FindPalette(d.dev.hpalDefault);
    ASSERT_TRUE(palette);
    // A two-colour palette, black first, then white.
    EXPECT_EQ(palette->colors, (std::vector<ULONG>{0x000000, 0xFFFFFF}));
    Disable(&d);
  }
}

// A scale beside N-up or booklet, as any application's record may carry it, leaves the sheet
// at its paper: every sheet printed is that of the unscaled job.
TEST_F(PageLayoutTest, AScaleBesideNupOrBookletLeavesTheSheetAtItsPaper) {
  struct PrintCase {
    PaperCase paper;
    Layout layout;
    short scale;
    int pages;
  } prints[] = {
      {{DMPAPER_A4, 0, 0, true}, kFourUp, 150, 5},  {{DMPAPER_A4, 0, 0, true}, kFourUp, 101, 4},
      {{43, 0, 0, false}, kNineUp, 400, 9},         {{DMPAPER_A3, 0, 0, false}, kTwoUp, 150, 2},
      {{11, 0, 0, true}, kBooklet, 150, 4},         {{43, 0, 0, false}, kFourUp, 25, 3},
  };
  // Each case prints the same job twice, at 100 % and at its scale, and requires byte-identical
  // port streams.
  for (const auto& c : prints) {
    SCOPED_TRACE(testing::Message() << "paper " << c.paper.id << " layout " << c.layout << " scale " << c.scale);
    const PrintedJob plain = Print(Make(c.paper, 300, DMORIENT_PORTRAIT, c.layout, 100), c.pages);
    const PrintedJob scaled = Print(Make(c.paper, 300, DMORIENT_PORTRAIT, c.layout, c.scale), c.pages);
    // The fault's offset and message are streamed only when this expectation fails, which is when
    // a fault exists.
    EXPECT_FALSE(scaled.check.fault) << scaled.check.fault->offset << ": " << scaled.check.fault->message;
    EXPECT_FALSE(plain.check.job.pages.empty());
    EXPECT_TRUE(scaled.stream == plain.stream);
  }
}

TEST_F(PageLayoutTest, LayoutSettingsOfThePrivateDevmode) {
  struct Case {
    const char* what;
    DWORD pages, booklet, poster;
    short scale;
    DWORD expectPages, expectTiles, flags;
  } cases[] = {
      {"booklet with 4 pages per sheet", 4, 1, 0, 100, 2, 1, 0},
      {"poster", 1, 0, 1, 100, 1, 2, 0},
      {"scale 100", 1, 0, 0, 100, 1, 1, 0},
      {"scale 0", 1, 0, 0, 0, 1, 1, 0},
      {"scale 25", 1, 0, 0, 25, 1, 1, JOB_REDUCED},
      {"scale 400", 1, 0, 0, 400, 1, 1, JOB_ENLARGED},
      {"9-up at scale 25", 9, 0, 0, 25, 9, 1, 0},
      {"poster at scale 150", 1, 0, 1, 150, 1, 2, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts from a one-up device mode and overwrites the layout fields directly, so combinations
    // that Make's table cannot build are tested.
    DRIVER_DEVMODE dm = Make({DMPAPER_A4, 0, 0, true}, 600, DMORIENT_PORTRAIT, kOneUp, c.scale);
    dm.dmPrivate.PagesPerSheet = c.pages;
    dm.dmPrivate.Booklet = c.booklet;
    dm.dmPrivate.Poster = c.poster;
    Device d;
    ASSERT_TRUE(Enable(&dm.dmPublic, &d));
    const PDEV& p = *d.pdev();
    EXPECT_EQ(p.PagesPerSheet, c.expectPages);
    EXPECT_EQ(p.Booklet, c.booklet);
    EXPECT_EQ(p.PosterTiles, c.expectTiles);
    // Reduced and enlarged flags appear only for a single page without a poster: 9-up at 25 % and
    // a poster at 150 % carry none.
    EXPECT_EQ(p.JobFlags & (JOB_ENLARGED | JOB_REDUCED), c.flags);
    if (c.poster) {
      EXPECT_EQ(d.gdi.ulHorzRes, 2 * 4704u);  // laid out at 200 %
      EXPECT_TRUE(winplat::engine::FindSurface(d.surface)->banding);
    }
    Disable(&d);
  }
}

}  // namespace
