// N-up and booklet sheets through the driver's entries: each decoded sheet against the sheet
// built from the single pages, the way the page order lays them out, with the border lines
// around the pages that are there.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "driver_fixture.h"
#include "sheet_model.h"

namespace drvtest {
namespace {

constexpr short kA5 = 11, kPostcard = 43;  // A5 is fed long edge first, the postcard is not

using namespace sheetmodel;

Geometry GeometryOf(const PrintedJob& job) {
  Geometry g{};
  g.black = TestDrawing;
  g.W = job.transform.width;
  g.H = job.transform.height;
  g.vertical = job.transform.vertical;
  g.portrait = (job.settings.PageMode & PAGEMODE_ORIENTATION_MASK) == PAGEMODE_PORTRAIT;
  g.cw = g.vertical ? g.H : g.W;
  g.ch = g.vertical ? g.W : g.H;
  g.period = job.settings.ResolutionId == RESOLUTION_300 ? 32 : job.settings.ResolutionId == RESOLUTION_1200 ? 128 : 64;
  return g;
}

class NupSheetTest : public DriverTest {
 protected:
  static DRIVER_DEVMODE Layout(short paper, short orientation, DWORD pages, DWORD order, DWORD border) {
    DRIVER_DEVMODE dm = Devmode(300, orientation);
    dm.dmPublic.dmPaperSize = paper;
    dm.dmPrivate.PagesPerSheet = pages;
    dm.dmPrivate.PageOrder = order;
    dm.dmPrivate.BorderStyle = border;
    return dm;
  }
};

struct NupCase {
  short paper, orientation;
  DWORD perSheet;
  int pages;
  int border;
};

// The slot on the sheet of logical cell (c, r) for a page order.
int SlotAt(DWORD order, long c, long r, long cols, long rows) {
  switch (order) {
    case 2: return static_cast<int>(c * rows + r);
    case 3: return static_cast<int>(r * cols + (cols - 1 - c));
    case 4: return static_cast<int>((cols - 1 - c) * rows + r);
    default: return static_cast<int>(r * cols + c);
  }
}

// Small papers keep the sheets quick: 2 up on A5 puts the pages side by side, on the
// postcard one after the other; 4 and 9 up on the postcard take both band directions.
const NupCase kNupCases[] = {
    {kA5, DMORIENT_PORTRAIT, 2, 3, 1},         {kA5, DMORIENT_LANDSCAPE, 2, 2, 2},
    {kPostcard, DMORIENT_PORTRAIT, 2, 3, 2},   {kPostcard, DMORIENT_LANDSCAPE, 2, 2, 1},
    {kPostcard, DMORIENT_PORTRAIT, 4, 5, 1},   {kPostcard, DMORIENT_LANDSCAPE, 4, 7, 2},
    {kPostcard, DMORIENT_PORTRAIT, 9, 9, 2},   {kPostcard, DMORIENT_LANDSCAPE, 9, 5, 1},
    {kPostcard, DMORIENT_LANDSCAPE, 4, 3, 0},
};

TEST_F(NupSheetTest, EverySheetIsItsPagesInTheirOrderWithTheirBorders) {
  SetPhysicalMemory(16ull << 20);  // several bands a page, several strips a sheet
  for (const auto& c : kNupCases)
    for (DWORD order = 1; order <= 4; ++order) {
      SCOPED_TRACE(testing::Message() << c.perSheet << " per sheet, paper " << c.paper << ", orientation "
                                      << c.orientation << ", order " << order << ", " << c.pages << " pages");
      const PrintedJob job = Print(Layout(c.paper, c.orientation, c.perSheet, order, c.border), c.pages);
      const Geometry g = GeometryOf(job);
      const size_t sheets = (c.pages + c.perSheet - 1) / c.perSheet;
      ASSERT_EQ(job.check.job.pages.size(), sheets);
      EXPECT_TRUE(job.check.job.options & rvjob::kOptNup);
      long cols = c.perSheet == 9 ? 3 : 2, rows = c.perSheet == 2 ? 1 : cols;
      if (c.perSheet == 2 && !g.portrait) std::swap(cols, rows);
      // 2 pages whose raster is not upright follow each other along it.
      const bool upright = g.portrait != g.vertical;
      const bool sequence = c.perSheet == 2 && !upright;
      for (size_t sheet = 0; sheet < sheets; ++sheet) {
        SCOPED_TRACE(testing::Message() << "sheet " << sheet);
        const int first = static_cast<int>(sheet * c.perSheet);
        const int here = std::min<int>(c.perSheet, c.pages - first);
        EXPECT_EQ(job.check.job.pages[sheet].number, sheet + 1);
        const rvjob::PageBitmap raster = Decode(job, sheet);
        Sheet expected(0, 0);
        if (sequence) {
          expected = Sheet(g.cw, 2 * g.ch);
          const bool back = order >= 3;
          const int a = back ? 1 : 0, b = back ? 0 : 1;
          SequenceSheet(expected, g, a < here ? a : -1, b < here ? b : -1, first, c.border, !back);
        } else {
          // The raster of vertical bands is the sheet turned clockwise.
          const long rc = g.vertical ? rows : cols, rr = g.vertical ? cols : rows;
          std::vector<std::vector<int>> cell(rr, std::vector<int>(rc, -1));
          for (long r = 0; r < rows; ++r)
            for (long col = 0; col < cols; ++col) {
              const int slot = SlotAt(order, col, r, cols, rows);
              if (slot < here) (g.vertical ? cell[col][rows - 1 - r] : cell[r][col]) = slot;
            }
          expected = Sheet(rc * g.cw, rr * g.ch);
          GridSheet(expected, g, cell, first, c.border);
        }
        EXPECT_EQ(Differences(raster, expected), 0);
      }
    }
}


// Booklets: every four pages make the two sides of one folded sheet, the back pages of an
// upright layout turned so that the sheet can be turned over on its short edge.
TEST_F(NupSheetTest, BookletSidesShowTheirPagesAroundTheFold) {
  struct Side {
    int a, b;  // slots, first then second
    bool turned;
  };
  struct Case {
    const char* name;
    short paper, orientation;
    int pages, border;
    Side front, back;
  } cases[] = {
      {"portrait, side by side", kA5, DMORIENT_PORTRAIT, 6, 2, {3, 0, false}, {2, 1, true}},
      {"landscape, side by side", kA5, DMORIENT_LANDSCAPE, 4, 1, {0, 3, false}, {1, 2, true}},
      {"portrait, one after the other", kPostcard, DMORIENT_PORTRAIT, 4, 2, {3, 0, false}, {1, 2, false}},
      {"landscape, one after the other", kPostcard, DMORIENT_LANDSCAPE, 3, 1, {3, 0, false}, {1, 2, false}},
      {"no fold line", kA5, DMORIENT_LANDSCAPE, 4, 0, {0, 3, false}, {1, 2, true}},
  };
  SetPhysicalMemory(16ull << 20);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DRIVER_DEVMODE dm = Layout(c.paper, c.orientation, 1, 1, c.border);
    dm.dmPrivate.Booklet = 1;
    const PrintedJob job = Print(dm, c.pages);
    const Geometry g = GeometryOf(job);
    const bool sideBySide = g.portrait != g.vertical;
    const size_t sheets = (c.pages + 3) / 4;
    ASSERT_EQ(job.check.job.pages.size(), 2 * sheets);
    for (size_t i = 0; i < 2 * sheets; ++i) {
      SCOPED_TRACE(testing::Message() << "side " << i);
      const int first = static_cast<int>(i / 2 * 4), here = std::min(4, c.pages - first);
      const Side& side = i % 2 ? c.back : c.front;
      const int a = side.a < here ? side.a : -1, b = side.b < here ? side.b : -1;
      // The dashes run on over the sheet's two sides.
      const long phase = i % 2 ? (sideBySide ? g.ch : 2 * g.ch) : 0;
      Sheet expected(sideBySide ? 2 * g.cw : g.cw, sideBySide ? g.ch : 2 * g.ch);
      const int slots[2] = {a, b};
      for (int p = 0; p < 2; ++p)
        if (slots[p] >= 0)
          PlacePage(expected, g, first + slots[p], sideBySide ? p * g.cw : 0, sideBySide ? 0 : p * g.ch, side.turned);
      if (c.border && sideBySide) {
        for (long y = 0; y < g.ch; ++y)
          if (Dash(g, phase + y, c.border)) expected.Or(g.cw, y);
      } else if (c.border) {
        for (long x = 0; x < (g.cw + 31) / 32 * 32; ++x) expected.Set(x, g.ch - 1, Dash(g, x, c.border));
      }
      EXPECT_EQ(Differences(Decode(job, i), expected), 0);
    }
  }
}

// Sheets of a job whose pages are kept for collation leave as the same stripes from the spool
// file, every copy of them.
TEST_F(NupSheetTest, CollatedSheetsReplayTheStripesOfTheDirectPrint) {
  SetPhysicalMemory(16ull << 20);
  const PrintedJob direct = Print(Layout(kPostcard, DMORIENT_PORTRAIT, 4, 1, 1), 5);
  DRIVER_DEVMODE dm = Layout(kPostcard, DMORIENT_PORTRAIT, 4, 1, 1);
  dm.dmPublic.dmCopies = 2;
  dm.dmPublic.dmCollate = DMCOLLATE_TRUE;
  const PrintedJob job = Print(dm, 5);
  ASSERT_EQ(direct.check.job.pages.size(), 2u);
  ASSERT_EQ(job.check.job.pages.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    const auto& same = direct.check.job.pages[i % 2];
    EXPECT_EQ(job.check.job.pages[i].sum, same.sum);
    rvjob::PageBitmap a = Decode(job, i), b = Decode(direct, i % 2);
    EXPECT_EQ(a.bits, b.bits) << "sheet " << i;
  }
}

}  // namespace
}  // namespace drvtest
