// Brushes: the driver's realisation through DrvRealizeBrush, the engine's own realisation,
// and halftone brushes for colours the driver leaves to GDI.
#include "engine_test_util.h"

#include <winplat/gdi/engine_objects.h>

using namespace enginetest;
using winplat::engine::BrushKind;
using winplat::engine::BrushSpec;
using winplat::engine::PathBuilder;

namespace {

constexpr MIX kCopy = (R2_COPYPEN << 8) | R2_COPYPEN;

struct RealizeCall {
  int calls = 0;
  ULONG hatch = 0;
  LONG patW = 0, patH = 0;
  ULONG patFormat = 0;
  ULONG palette[18] = {};
  ULONG paletteCount = 0;
  BOOL answer = TRUE;
} g_realize;

BOOL APIENTRY TestRealize(BRUSHOBJ* pbo, SURFOBJ*, SURFOBJ* pat, SURFOBJ*, XLATEOBJ* xo, ULONG hatch) {
  ++g_realize.calls;
  g_realize.hatch = hatch;
  g_realize.patW = pat ? pat->sizlBitmap.cx : 0;
  g_realize.patH = pat ? pat->sizlBitmap.cy : 0;
  g_realize.patFormat = pat ? pat->iBitmapFormat : 0;
  g_realize.paletteCount = xo && (xo->flXlate & XO_TABLE) ? XLATEOBJ_cGetPalette(xo, XO_SRCPALETTE, 18, g_realize.palette) : 0;
  if (!g_realize.answer) return FALSE;
  auto* p = static_cast<ULONG*>(BRUSHOBJ_pvAllocRbrush(pbo, 64));
  p[0] = 0xB0B0;
  return TRUE;
}

ULONG APIENTRY TestDither(DHPDEV, ULONG, ULONG, ULONG*) { return DCR_HALFTONE; }

PFN Fn(auto f) { return reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(f)); }

// A 1-bit printer device: black/white palette, halftoning every colour.
struct Printer {
  explicit Printer(ULONG patternSize, const std::vector<BYTE>& user = {}, LONG cx = 0) : pattern(user) {
    DRVFN fns[] = {{INDEX_DrvRealizeBrush, Fn(&TestRealize)}, {INDEX_DrvDitherColor, Fn(&TestDither)}};
    DRVENABLEDATA ded{DDI_DRIVER_VERSION_NT4, 2, fns};
    GDIINFO gdi{};
    gdi.ulHTPatternSize = patternSize;
    gdi.cxHTPat = gdi.cyHTPat = ULONG(cx);
    gdi.pHTPatA = pattern.empty() ? nullptr : pattern.data();
    ULONG mono[2] = {0x000000, 0xFFFFFF};
    DEVINFO dev{};
    dev.hpalDefault = EngCreatePalette(PAL_INDEXED, 2, mono, 0, 0, 0);
    dev.cxDither = dev.cyDither = 16;
    palette = dev.hpalDefault;
    hdev = winplat::engine::CreateDevice(&ded, reinterpret_cast<DHPDEV>(this), &gdi, &dev);
  }
  ~Printer() {
    winplat::engine::DeleteDevice(hdev);
    EngDeletePalette(palette);
  }
  std::vector<BYTE> pattern;
  HPALETTE palette;
  HDEV hdev;
};

// The 600 dpi threshold cell of the package's driver, handed to GDI negated.
std::vector<BYTE> DriverPattern16() {
  static const BYTE t[16][16] = {
      {6, 82, 233, 254, 251, 226, 70, 5, 7, 85, 235, 255, 252, 228, 73, 5},
      {55, 121, 165, 218, 211, 152, 114, 49, 57, 122, 167, 220, 213, 156, 115, 47},
      {199, 134, 105, 41, 27, 95, 126, 192, 202, 136, 107, 45, 31, 97, 123, 190},
      {243, 180, 18, 3, 1, 13, 172, 238, 244, 182, 19, 3, 1, 12, 170, 237},
      {248, 222, 65, 4, 10, 79, 232, 253, 250, 224, 67, 4, 9, 76, 230, 252},
      {208, 145, 109, 53, 62, 119, 162, 216, 210, 149, 112, 51, 59, 117, 159, 215},
      {22, 88, 131, 197, 206, 142, 102, 38, 24, 91, 128, 195, 204, 139, 100, 34},
      {2, 16, 177, 241, 247, 187, 21, 2, 1, 15, 175, 240, 245, 185, 20, 2},
      {7, 85, 235, 255, 252, 228, 73, 5, 6, 82, 233, 254, 251, 226, 70, 5},
      {57, 122, 167, 220, 213, 156, 115, 47, 55, 121, 165, 218, 211, 152, 114, 49},
      {202, 136, 107, 45, 31, 97, 123, 190, 199, 134, 105, 41, 27, 95, 126, 192},
      {244, 182, 19, 3, 1, 12, 170, 237, 243, 180, 18, 3, 1, 13, 172, 238},
      {250, 224, 67, 4, 9, 76, 230, 252, 248, 222, 65, 4, 10, 79, 232, 253},
      {210, 149, 112, 51, 59, 117, 159, 215, 208, 145, 109, 53, 62, 119, 162, 216},
      {24, 91, 128, 195, 204, 139, 100, 34, 22, 88, 131, 197, 206, 142, 102, 38},
      {1, 15, 175, 240, 245, 185, 20, 2, 2, 16, 177, 241, 247, 187, 21, 2}};
  std::vector<BYTE> v;
  for (auto& row : t)
    for (BYTE b : row) v.push_back(BYTE(256 - b));
  return v;
}

struct ScreenCase {
  const char* name;
  ULONG size;
  bool user;
};

class Halftone : public testing::TestWithParam<ScreenCase> {};

TEST_P(Halftone, BlackAtZeroWhiteAtFullAndMonotone) {
  const ScreenCase c = GetParam();
  Printer printer(c.size, c.user ? DriverPattern16() : std::vector<BYTE>{}, c.user ? 16 : 0);
  TestSurface s(BMF_1BPP, 96, 48);
  ASSERT_TRUE(EngAssociateSurface(s.hsurf(), printer.hdev, 0));
  size_t lastBlack = SIZE_MAX;
  for (int g = 0; g <= 255; g += 5) {
    BrushSpec spec;
    spec.color = RGB(g, g, g);
    BRUSHOBJ* bo = winplat::engine::CreateBrush(spec, s.so());
    EXPECT_EQ(bo->iSolidColor, 0xFFFFFFFFu);
    s.Fill(1);
    POINTL org{3, 5};
    ASSERT_TRUE(EngPaint(s.so(), nullptr, bo, &org, kCopy));
    size_t black = s.Count(0);
    if (g == 0) {
      EXPECT_EQ(s.Count(1), 0u);
    }
    if (g == 255) {
      EXPECT_EQ(black, 0u);
    }
    EXPECT_LE(black, lastBlack) << "grey " << g;
    lastBlack = black;
    winplat::engine::DeleteBrush(bo);
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, Halftone,
                         testing::Values(ScreenCase{"DriverUser16", HT_PATSIZE_USER, true},
                                         ScreenCase{"Clustered6", HT_PATSIZE_6x6_M, false},
                                         ScreenCase{"Clustered8", HT_PATSIZE_8x8_M, false},
                                         ScreenCase{"Dispersed4", HT_PATSIZE_4x4, false},
                                         ScreenCase{"Supercell", HT_PATSIZE_SUPERCELL_M, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Halftone, FillSplitIntoBandsEqualsOneFill) {
  Printer printer(HT_PATSIZE_USER, DriverPattern16(), 16);
  const LONG W = 70, H = 57, split = 23;
  TestSurface page(BMF_1BPP, W, H), top(BMF_1BPP, W, split), bottom(BMF_1BPP, W, H - split);
  for (auto* s : {&page, &top, &bottom}) {
    ASSERT_TRUE(EngAssociateSurface(s->hsurf(), printer.hdev, 0));
    s->Fill(1);
  }
  std::vector<POINTFIX> poly = {{5 * 16 + 3, 2 * 16}, {66 * 16, 18 * 16 + 7}, {40 * 16, 55 * 16}, {2 * 16, 40 * 16 + 9}};
  auto draw = [&](TestSurface& s, LONG bandY) {
    std::vector<POINTFIX> moved = poly;
    for (auto& p : moved) p.y -= bandY * 16;
    PathBuilder b;
    b.Polygon(moved.data(), moved.size());
    PATHOBJ* po = b.Build();
    BrushSpec spec;
    spec.color = RGB(150, 150, 150);
    BRUSHOBJ* bo = winplat::engine::CreateBrush(spec, s.so());
    // The band's brush origin as the driver computes it: the negated band origin modulo the cell.
    POINTL org{0, -(bandY % 16)};
    ASSERT_TRUE(EngFillPath(s.so(), po, nullptr, bo, &org, kCopy, FP_ALTERNATEMODE));
    winplat::engine::DeleteBrush(bo);
    winplat::engine::DeletePath(po);
  };
  draw(page, 0);
  draw(top, 0);
  draw(bottom, split);
  size_t ink = 0;
  for (LONG y = 0; y < H; ++y)
    for (LONG x = 0; x < W; ++x) {
      uint32_t band = y < split ? top.Get(x, y) : bottom.Get(x, y - split);
      ASSERT_EQ(band, page.Get(x, y)) << x << "," << y;
      ink += page.Get(x, y) == 0;
    }
  EXPECT_GT(ink, 200u);
}

TEST(Brush, DriverRealisesHatchAndPatternBrushesOnce) {
  Printer printer(HT_PATSIZE_8x8_M);
  TestSurface target(BMF_1BPP, 32, 32), pattern(BMF_1BPP, 8, 8);
  ASSERT_TRUE(EngAssociateSurface(target.hsurf(), printer.hdev, 0));
  struct Case {
    BrushKind kind;
    ULONG hatch;
    ULONG color, back;
  } cases[] = {{BrushKind::Hatch, HS_CROSS, RGB(255, 0, 0), RGB(255, 255, 255)},
               {BrushKind::Pattern, 0, RGB(0, 0, 255), RGB(255, 255, 255)}};
  for (const Case& c : cases) {
    g_realize = RealizeCall{};
    BrushSpec spec;
    spec.kind = c.kind;
    spec.hatch = c.hatch;
    spec.color = c.color;
    spec.backColor = c.back;
    spec.pattern = pattern.hsurf();
    BRUSHOBJ* bo = winplat::engine::CreateBrush(spec, target.so());
    EXPECT_EQ(bo->iSolidColor, 0xFFFFFFFFu);
    void* rb = BRUSHOBJ_pvGetRbrush(bo);
    ASSERT_NE(rb, nullptr);
    EXPECT_EQ(static_cast<ULONG*>(rb)[0], 0xB0B0u);
    EXPECT_EQ(BRUSHOBJ_pvGetRbrush(bo), rb);
    EXPECT_EQ(g_realize.calls, 1);
    EXPECT_EQ(g_realize.hatch, c.kind == BrushKind::Hatch ? c.hatch : 6u);
    EXPECT_EQ(g_realize.patW, 8);
    EXPECT_EQ(g_realize.patFormat, ULONG(BMF_1BPP));
    ASSERT_EQ(g_realize.paletteCount, 2u);
    EXPECT_EQ(g_realize.palette[0], c.color);
    EXPECT_EQ(g_realize.palette[1], c.back);
    winplat::engine::DeleteBrush(bo);
  }
  // A refusing driver leaves the brush to the engine, which still draws it.
  g_realize = RealizeCall{};
  g_realize.answer = FALSE;
  BrushSpec hatch;
  hatch.kind = BrushKind::Hatch;
  hatch.hatch = HS_HORIZONTAL;
  BRUSHOBJ* bo = winplat::engine::CreateBrush(hatch, target.so());
  EXPECT_EQ(BRUSHOBJ_pvGetRbrush(bo), nullptr);
  target.Fill(1);
  RECTL r{0, 0, 32, 32};
  POINTL org{0, 1};
  ASSERT_TRUE(EngBitBlt(target.so(), nullptr, nullptr, nullptr, nullptr, &r, nullptr, nullptr, bo, &org, 0xF0F0));
  EXPECT_EQ(target.Count(0), 4u * 32);
  EXPECT_EQ(target.Get(0, 5), 0u);
  winplat::engine::DeleteBrush(bo);
}

TEST(Brush, HatchFollowsTheOriginAndItsBackgroundCanBeTransparent) {
  TestSurface s(BMF_8BPP, 16, 16);
  BrushSpec spec;
  spec.kind = BrushKind::Hatch;
  spec.hatch = HS_CROSS;
  spec.color = RGB(255, 255, 255);
  spec.backColor = RGB(0, 0, 0);
  BRUSHOBJ* bo = winplat::engine::CreateBrush(spec, s.so());
  const uint32_t white = winplat::engine::DefaultPalette(BMF_8BPP)->FromRgb(0xFFFFFF);
  POINTL org{3, 2};
  s.Fill(7);
  ASSERT_TRUE(EngPaint(s.so(), nullptr, bo, &org, (R2_NOP << 8) | R2_COPYPEN));
  for (LONG y = 0; y < 16; ++y)
    for (LONG x = 0; x < 16; ++x) {
      bool line = Mod(x - org.x, 8) == 4 || Mod(y - org.y, 8) == 4;
      ASSERT_EQ(s.Get(x, y), line ? white : 7u) << x << "," << y;
    }
  ASSERT_TRUE(EngPaint(s.so(), nullptr, bo, &org, kCopy));
  EXPECT_EQ(s.Count(7), 0u);
  winplat::engine::DeleteBrush(bo);
}

}  // namespace
