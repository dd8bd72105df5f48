/*
 * Tests the page-geometry functions directly, without loading the driver. It covers
 * ComputePageGeometry's pixel sizes, offsets and paper codes for A4, envelopes, user sizes, custom
 * forms and scales. It also covers the pixel limits of the custom-size record, long-edge feed by
 * paper id or by shape, and the table lookups that return a default row instead of failing. Each
 * test runs a table of cases and compares the results field by field.
 */
#include <gtest/gtest.h>

#include "enable/page_geometry.h"

namespace {

// Builds a minimal DEVMODEW with only size, paper id, dimensions, print quality and a 100 % scale
// set. Width and length stay zero unless a user size is given.
DEVMODEW Paper(short id, short width = 0, short length = 0, short quality = 600) {
  DEVMODEW dm = {};
  dm.dmSize = sizeof(dm);
  dm.dmPaperSize = id;
  dm.dmPaperWidth = width;
  dm.dmPaperLength = length;
  dm.dmPrintQuality = quality;
  dm.dmScale = 100;
  return dm;
}

TEST(PageGeometry, A4At600DpiGivesThePrintersFigures) {
  struct Case {
    LONG scale;
    DWORD outX, outY, x, y, paperW, paperH;
    LONG offX, offY;
  } cases[] = {
      {100, 4704, 6752, 4704, 6752, 4960, 7015, 128, 131},
      {50, 4704, 6752, 2352, 3376, 2480, 3507, 64, 65},
      {0, 4704, 6752, 4704, 6752, 4960, 7015, 128, 131},  // no scale is full size
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scale);
    DEVMODEW dm = Paper(DMPAPER_A4);
    PAGE_GEOMETRY g;
    // At 50 % the scaled area, the paper pixels and the offsets halve, rounding down (7015 to
    // 3507, 131 to 65). outXPhys and outYPhys stay at the full printable area, and scale 0 gives
    // the same figures as 100.
    ComputePageGeometry(&dm, RESOLUTION_600, c.scale, &g);
    EXPECT_EQ(g.outXPhys, c.outX);
    EXPECT_EQ(g.outYPhys, c.outY);
    EXPECT_EQ(g.xPhys, c.x);
    EXPECT_EQ(g.yPhys, c.y);
    EXPECT_EQ(g.PaperWidthPx, c.paperW);
    EXPECT_EQ(g.PaperHeightPx, c.paperH);
    EXPECT_EQ(g.OffsetX, c.offX);
    EXPECT_EQ(g.OffsetY, c.offY);
    EXPECT_EQ(g.PaperId, DMPAPER_A4);
    EXPECT_EQ(g.PaperCode, 1);
  }
}

TEST(PageGeometry, MarginsIdsAndCustomSizes) {
  struct Case {
    const char* what;
    DEVMODEW dm;
    DWORD resolution;
    DWORD paperW, paperH;  // 0.01 mm
    DWORD outX, outY;      // printable pixels
    WORD code;
    WORD paperId;
  } cases[] = {
      // 10 mm a side on the envelope: 85 x 215 mm at 300 dpi.
      {"envelope", Paper(91), RESOLUTION_300, 10500, 23500, 992, 2528, 17, 91},
      // A paper no row has is laid out as A4 but keeps its own id.
      {"unknown id", Paper(257), RESOLUTION_600, 21000, 29700, 4704, 6752, 1, 257},
      {"user size", Paper(DMPAPER_USER, 1500, 2500), RESOLUTION_600, 15000, 25000, 3296, 5664, 255, 256},
      {"custom form", Paper(270, 2100, 2970), RESOLUTION_1200, 21000, 29700, 9440, 13536, 255, 270},
      // A user size below the margins has no printable area rather than a wrapped one.
      {"tiny user size", Paper(0, 50, 80), RESOLUTION_600, 500, 800, 0, 0, 255, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PAGE_GEOMETRY g;
    // Every case is laid out at 100 %, so outXPhys and outYPhys are the printable area itself.
    ComputePageGeometry(&c.dm, c.resolution, 100, &g);
    EXPECT_EQ(g.PaperWidth, c.paperW);
    EXPECT_EQ(g.PaperHeight, c.paperH);
    EXPECT_EQ(g.outXPhys, c.outX);
    EXPECT_EQ(g.outYPhys, c.outY);
    EXPECT_EQ(g.PaperCode, c.code);
    EXPECT_EQ(g.PaperId, c.paperId);
    // Code 255 marks a paper given by its dimensions, and such a paper carries no string id.
    if (c.code == 255) {
      EXPECT_EQ(g.PaperStringId, 0u);
    }
  }
}

TEST(PageGeometry, At1200DpiTheScaledAreaIsEven) {
  DEVMODEW dm = Paper(DMPAPER_A4);
  PAGE_GEOMETRY g;
  ComputePageGeometry(&dm, RESOLUTION_1200, 33, &g);
  EXPECT_EQ(g.xPhys % 2, 0u);
  EXPECT_EQ(g.yPhys % 2, 0u);
  // The difference is unsigned, so it also fails if xPhys rounds up past the exact product. For
  // example, a product of 3115 allows only 3114.
  EXPECT_LE(g.outXPhys * 33 / 100 - g.xPhys, 1u);
}

TEST(PageGeometry, CustomSizeRecordSendsTheLargestSheets) {
  struct Case {
    DWORD w, h;  // 0.01 mm
    LONG pw, ph;
  } cases[] = {
      {21000, 29700, 4960, 6826},  // A4 as 289.00 mm long
      {29700, 42000, 6826, 9685},  // A3 as 289.00 x 410.00 mm
      {28900, 41000, 6826, 9685},  // the limits themselves stay
      {15000, 29701, 3543, 7015},  // just past the band stays as it is
  };
  // Only PaperWidth and PaperHeight are set on a zeroed geometry, so these two fields alone decide
  // the pixels. At 600 dpi the length 297.01 mm gives 7015.98 pixels, which becomes 7015.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.w);
    PAGE_GEOMETRY g = {};
    g.PaperWidth = c.w;
    g.PaperHeight = c.h;
    LONG w = 0, h = 0;
    CustomPaperSizeInPixels(RESOLUTION_600, &g, &w, &h);
    EXPECT_EQ(w, c.pw);
    EXPECT_EQ(h, c.ph);
  }
}

TEST(PageGeometry, LongEdgeFeed) {
  struct Case {
    WORD id;
    LONG width, length;
    BOOL longEdge;
  } cases[] = {
      {1, 2159, 2794, TRUE},   {9, 2100, 2970, TRUE},   {11, 1480, 2100, TRUE}, {13, 1820, 2570, TRUE},
      {260, 1350, 1950, TRUE}, {262, 1950, 2700, TRUE}, {5, 2159, 3556, FALSE}, {8, 2970, 4200, FALSE},
      {12, 2570, 3640, FALSE}, {43, 1000, 1480, FALSE}, {69, 1480, 2000, FALSE}, {264, 2700, 3900, FALSE},
      {91, 1050, 2350, FALSE}, {6, 0, 0, TRUE},         {37, 0, 0, TRUE},       {2, 0, 0, FALSE},
      // Sizes from 256 up go by their shape.
      {300, 1480, 2970, TRUE}, {300, 1479, 2970, FALSE}, {300, 2000, 2971, FALSE}, {300, 2000, 2000, FALSE},
  };
  // Standard ids are decided by the id alone: the 0 x 0 rows show that the size plays no part.
  // From id 256 the shape decides. 1480 x 2970 feeds long edge first, while 1479 wide, 2971 long
  // or a square sheet does not.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.id << " " << c.width << "x" << c.length);
    EXPECT_EQ(IsLongEdgeFeed(c.id, c.width, c.length), c.longEdge);
  }
}

TEST(PageGeometry, LookUpsFallBackInsteadOfFailing) {
  EXPECT_EQ(FindPaperRow(8)->PaperId, 8);
  EXPECT_EQ(FindPaperRow(2)->PaperId, DMPAPER_A4);
  EXPECT_EQ(FindBinRow(14)->BinCode, 0x01);
  EXPECT_EQ(FindBinRow(99)->BinId, 7);  // automatic
  EXPECT_EQ(FindMediaRow(262)->MediaCode, 7);
  EXPECT_EQ(FindMediaRow(3)->MediaId, 1);  // plain paper
  struct Case {
    short quality;
    DWORD id;
  } qualities[] = {{300, 1}, {600, 3}, {1200, 4}, {360, 3}, {0, 3}, {-3, 3}, {2400, 3}};
  // Print quality maps to resolution id 1 for 300 dpi, 3 for 600 and 4 for 1200. Any other value,
  // including 360, zero, negatives and 2400, gives 3.
  for (const auto& c : qualities) {
    DEVMODEW dm = Paper(DMPAPER_A4, 0, 0, c.quality);
    EXPECT_EQ(ResolutionIdFromDevmode(&dm), c.id) << c.quality;
  }
  // Row 2 and the unknown row 0 both resolve to a 600 dpi row.
  EXPECT_EQ(FindResolutionRow(4)->XDpi, 1200);
  EXPECT_EQ(FindResolutionRow(2)->XDpi, 600);  // the 360 dpi row is disabled
  EXPECT_EQ(FindResolutionRow(0)->XDpi, 600);
}

}  // namespace
