#include <gtest/gtest.h>

#include <win/windows.h>
#include <winplat/gdi/engine_objects.h>

#include <cstring>
#include <memory>

#include "enable/pdev.h"

namespace {

TEST(TwoUpSize, FitsHalfTheTurnedSheetWithoutOverflow) {
  struct Case {
    DWORD w, h, w2, h2;
  } cases[] = {
      {4704, 6752, 3277, 4704},     // A4 at 600 dpi: the full width of the half sheet
      {6752, 4704, 2352, 1638},     // a wide page: limited by half the height
      {50000, 60000, 30000, 36000}, // large enlarged page: 2 w w needs more than 32 bits
      {0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.w);
    DWORD w2 = 1, h2 = 1;
    ComputeTwoUpSize(c.w, c.h, &w2, &h2);
    EXPECT_EQ(w2, c.w2);
    EXPECT_EQ(h2, c.h2);
  }
}

TEST(ApplicationDetection, ClassNamePrefixesIgnoringCase) {
  struct Case {
    const char16_t* name;
    DWORD answer;
  } cases[] = {
      {u"Illustrator", APP_ILLUSTRATOR}, {u"ILLUSTRATOR9", APP_ILLUSTRATOR}, {u"illustratorFrame", APP_ILLUSTRATOR},
      {u"Illustrato", 0},                {u"VWClass500", APP_VWCLASS500},    {u"vwclass5000", APP_VWCLASS500},
      {u"VWClass50", 0},                 {u"Photoshop", APP_PHOTOSHOP},      {u"PHOTOSHOP7", APP_PHOTOSHOP},
      {u"PhotoSho", 0},                  {u"", 0},                           {u"Notepad", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(MatchApplicationClass(reinterpret_cast<LPCWSTR>(c.name)), c.answer);
  // No window system in this process: nothing to recognise, and the caller's error stays.
  SetLastError(1234);
  EXPECT_EQ(DetectApplication(), 0u);
  EXPECT_EQ(GetLastError(), 1234u);
}

TEST(ApplicationDetection, CapsAndFlagsByWindowsVersionPaperAndApplication) {
  struct Case {
    BOOL win2000;
    short paper;
    DWORD app;
    bool dontJournal;
    DWORD flags;
  } cases[] = {
      {TRUE, DMPAPER_A3, APP_ILLUSTRATOR, true, JOB_LARGE_BUDGET},
      {TRUE, DMPAPER_A3, APP_VWCLASS500, true, JOB_LARGE_BUDGET},
      {TRUE, DMPAPER_A3, APP_PHOTOSHOP, false, 0},
      {TRUE, DMPAPER_A4, APP_ILLUSTRATOR, false, 0},
      {TRUE, DMPAPER_A3, 0, false, 0},
      {FALSE, DMPAPER_A3, APP_ILLUSTRATOR, false, JOB_APP_BRUSHES},
      {FALSE, DMPAPER_A4, APP_PHOTOSHOP, false, JOB_APP_BRUSHES},
      {FALSE, DMPAPER_A3, 0, false, 0},
  };
  const BOOL saved = g_bWindows2000;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.win2000 << " " << c.paper << " " << c.app);
    auto pdev = std::make_unique<PDEV>();
    memset(pdev.get(), 0, sizeof(PDEV));
    pdev->JobFlags = JOB_LARGE_BUDGET;  // a stale bit is cleared where the rule does not hold
    pdev->DevMode.dmPublic.dmPaperSize = c.paper;
    g_bWindows2000 = c.win2000;
    FLONG caps = 0;
    ApplyApplicationCaps(pdev.get(), c.app, &caps);
    EXPECT_EQ((caps & GCAPS_DONTJOURNAL) != 0, c.dontJournal);
    EXPECT_EQ(pdev->JobFlags, c.flags);
  }
  g_bWindows2000 = saved;
}

TEST(BrushOrigin, InBandCoordinatesModuloTheCell) {
  struct Case {
    LONG bandX, bandY;
    const POINTL* origin;
    LONG x, y;          // dither cell 16 x 16, negated remainder
    LONG ownX, ownY;    // realised brush 32 x 96, plain remainder
  } cases[] = {
      {0, 0, nullptr, 0, 0, 0, 0},
      {0, -1000, nullptr, 0, 8, 0, -40},
      {-5, 0, new POINTL{40, 100}, -3, -4, 3, 4},
      {0, 0, new POINTL{-20, 17}, 4, -1, -20, 17},
  };
  for (const auto& c : cases) {
    PDEV pdev = {};
    pdev.BandOriginX = c.bandX;
    pdev.BandOriginY = c.bandY;
    pdev.DitherCellX = pdev.DitherCellY = 16;
    POINTL out;
    AdjustBrushOrigin(&pdev, &out, c.origin);
    EXPECT_EQ(out.x, c.x);
    EXPECT_EQ(out.y, c.y);
    AdjustOwnBrushOrigin(&pdev, &out, c.origin, 32, 96);
    EXPECT_EQ(out.x, c.ownX);
    EXPECT_EQ(out.y, c.ownY);
    delete c.origin;
  }
}

TEST(ValidatePdev, RefusesForeignRecordsAndStaysAbortedOnceAborted) {
  SetLastError(0);
  EXPECT_EQ(ValidatePDEV(nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));

  auto pdev = std::make_unique<PDEV>();
  memset(pdev.get(), 0, sizeof(PDEV));
  pdev->HeadMagic = PDEV_HEAD_MAGIC;
  pdev->TailMagic = PDEV_TAIL_MAGIC;
  pdev->RecordSize = sizeof(PDEV);
  SURFOBJ so = {};
  so.dhpdev = reinterpret_cast<DHPDEV>(pdev.get());

  struct Damage {
    DWORD PDEV::*field;
    DWORD value;
  } damages[] = {{&PDEV::HeadMagic, 0}, {&PDEV::TailMagic, 1}, {&PDEV::RecordSize, sizeof(PDEV) - 4}};
  for (const auto& d : damages) {
    DWORD keep = (*pdev).*d.field;
    (*pdev).*d.field = d.value;
    SetLastError(0);
    EXPECT_EQ(ValidatePDEV(&so), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    (*pdev).*d.field = keep;
  }
  EXPECT_FALSE(IsValidPDEV(nullptr));

  // A device GDI reports aborted: the job is marked and stays refused when the report goes.
  HDEV hdev = winplat::engine::CreateDevice(nullptr, so.dhpdev, nullptr, nullptr);
  so.hdev = hdev;
  EXPECT_EQ(ValidatePDEV(&so), pdev.get());
  EXPECT_EQ(pdev->CurrentSurfObj, &so);
  winplat::engine::SetDeviceAborted(hdev, true);
  EXPECT_EQ(ValidatePDEV(&so), nullptr);
  EXPECT_TRUE(pdev->JobFlags & JOB_ABORTED);
  winplat::engine::SetDeviceAborted(hdev, false);
  EXPECT_EQ(ValidatePDEV(&so), nullptr);
  winplat::engine::DeleteDevice(hdev);
}

// A PDEV for a table paper without a printer: the band layout alone.
std::unique_ptr<PDEV> PdevFor(short paper, short orientation, short quality, DWORD pages = 1, short scale = 100) {
  auto pdev = std::make_unique<PDEV>();
  memset(pdev.get(), 0, sizeof(PDEV));
  SetDefaultDevmode(&pdev->DevMode, u"RV4400");
  DEVMODEW& dm = pdev->DevMode.dmPublic;
  dm.dmPaperSize = paper;
  const PAPER_ROW* row = FindPaperRow(static_cast<WORD>(paper));
  dm.dmPaperWidth = static_cast<short>(row->PaperWidth / 10);
  dm.dmPaperLength = static_cast<short>(row->PaperHeight / 10);
  dm.dmOrientation = orientation;
  dm.dmPrintQuality = quality;
  dm.dmScale = scale;
  pdev->PagesPerSheet = pages;
  pdev->PosterTiles = 1;
  if (scale < 100) pdev->JobFlags |= JOB_REDUCED;
  SetPageGeometry(pdev.get());
  return pdev;
}

TEST(BandSize, BudgetSetsStripesAndRows) {
  struct Case {
    const char* what;
    short paper, orientation, quality;
    DWORD budget;
    bool horizontal;
    DWORD rowMultiple;  // rows of a horizontal band, columns of a vertical one
    bool whole;
  } cases[] = {
      // 256 MiB of memory: an 8 MiB budget, 16 stripes, rows a multiple of 16.
      {"A3 portrait, 8 MiB", DMPAPER_A3, DMORIENT_PORTRAIT, 1200, 8u << 20, true, 16, false},
      {"A3 landscape, 8 MiB", DMPAPER_A3, DMORIENT_LANDSCAPE, 1200, 8u << 20, false, 128, false},
      {"A3 portrait at 600 fits 8 MiB", DMPAPER_A3, DMORIENT_PORTRAIT, 600, 8u << 20, true, 1, true},
      {"A4 portrait, 16 MiB", DMPAPER_A4, DMORIENT_PORTRAIT, 600, 16u << 20, false, 32, true},
      {"A4 landscape, 2 MiB", DMPAPER_A4, DMORIENT_LANDSCAPE, 1200, 2u << 20, true, 4, false},
      // Budgets that are not a whole number of stripes keep stripes within 512 KiB.
      {"A3 portrait, 3.75 MiB", DMPAPER_A3, DMORIENT_PORTRAIT, 1200, 3932160, true, 7, false},
      {"A3 landscape, 3.125 MiB", DMPAPER_A3, DMORIENT_LANDSCAPE, 1200, 3276800, false, 64, false},
      {"A3 landscape, 60 MiB", DMPAPER_A3, DMORIENT_LANDSCAPE, 1200, LARGE_BAND_BUDGET, false, 32, true},
      {"below a stripe", DMPAPER_A4, DMORIENT_LANDSCAPE, 600, 1000, true, 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto pdev = PdevFor(c.paper, c.orientation, c.quality);
    ASSERT_TRUE(ComputeBandSize(pdev.get(), c.budget));
    const bool horizontal = pdev->PageMode & PAGEMODE_HORZ_BANDS;
    EXPECT_EQ(horizontal, c.horizontal);
    EXPECT_EQ(horizontal, !(pdev->PageMode & PAGEMODE_VERT_BANDS));
    EXPECT_EQ(pdev->noBanding != 0, c.whole);
    const DWORD budget = c.budget < STRIPE_BUDGET ? STRIPE_BUDGET : c.budget;
    EXPECT_LE(uint64_t(pdev->stripeBytes) * pdev->bandH, budget);
    const DWORD rasterBytes = horizontal ? pdev->stripeBytes : (pdev->bandH + 31) / 32 * 4;
    EXPECT_GT(pdev->LinesPerStripe, 0u);
    EXPECT_LE(uint64_t(pdev->LinesPerStripe) * rasterBytes, uint64_t(STRIPE_BUDGET));
    if (!c.whole) {
      EXPECT_EQ((horizontal ? pdev->bandH : pdev->bandW) % c.rowMultiple, 0u);
    }
    if (c.horizontal && !c.whole) {
      EXPECT_EQ(pdev->LinesPerStripe * c.rowMultiple, pdev->bandH);
    }
    EXPECT_TRUE(pdev->JobFlags & JOB_BAND_GEOMETRY);
  }
}

// A record that reaches the PDEV with a scale beside N-up or booklet (the merge resets it, a
// PDEV built some other way may not) still gets the sheet of its paper: the slots are those of
// the unscaled page, never of an enlarged or shrunken sheet.
TEST(PageGeometry, NupSlotsComeFromTheUnscaledSheet) {
  for (short paper : {DMPAPER_A4, DMPAPER_A3})
    for (short quality : {300, 1200})
      for (DWORD pages : {2u, 4u, 9u})
        for (short scale : {25, 99, 101, 400}) {
          SCOPED_TRACE(testing::Message() << "paper " << paper << ", " << quality << " dpi, " << pages << " up, scale "
                                          << scale);
          auto plain = PdevFor(paper, DMORIENT_PORTRAIT, quality, pages);
          auto scaled = PdevFor(paper, DMORIENT_PORTRAIT, quality, pages, scale);
          EXPECT_EQ(memcmp(&scaled->PageGeometry, &plain->PageGeometry, sizeof(PAGE_GEOMETRY)), 0);
        }
}

TEST(PageOffsets, ImageOffsetsOfNupAndReducedPages) {
  struct Case {
    const char* what;
    short paper, orientation;
    DWORD pages;
    short scale;
    LONG x, y;
  } cases[] = {
      // The 2-up sheet is A4 turned: 7015 x 4960 around an image of 6554 x 4704.
      {"A4 2-up portrait", DMPAPER_A4, DMORIENT_PORTRAIT, 2, 100, 228, 128},
      // Reduced pages in horizontal bands keep the 5 mm margin, 10 mm on the envelope.
      {"A4 landscape at 50 %", DMPAPER_A4, DMORIENT_LANDSCAPE, 1, 50, 118, 118},
      {"envelope at 50 %", 91, DMORIENT_PORTRAIT, 1, 50, 236, 236},
      // In vertical bands the reduced image sits at the far end of the turned raster.
      {"A4 portrait at 50 %", DMPAPER_A4, DMORIENT_PORTRAIT, 1, 50, 3492, 118},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto pdev = PdevFor(c.paper, c.orientation, 600, c.pages, c.scale);
    ASSERT_TRUE(ComputeBandSize(pdev.get(), 16u << 20));
    LONG x = -1, y = -1;
    ComputePageOffsets(pdev.get(), &x, &y);
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
  }
}

}  // namespace
