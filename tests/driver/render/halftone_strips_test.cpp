// Colour sources on the real engine: a blit halftoned in strips equals the same blit done in
// one piece, and halftone screens keep to the page however the page is cut into bands.
#include <winplat/gdi/engine_objects.h>

#include <functional>
#include <random>

#include "hooks_fixture.h"
#include "render/mono_strips.h"

namespace {

using namespace hookstest;
namespace eng = winplat::engine;

// Destination heights of every EngStretchBlt call made while the hook is installed, in call order.
std::vector<LONG> g_stripRows;
// Forwards each call unchanged and only records how many rows it covers.
BOOL APIENTRY CountingStretchBlt(SURFOBJ* t, SURFOBJ* s, SURFOBJ* m, CLIPOBJ* pco, XLATEOBJ* x, COLORADJUSTMENT* ca,
                                 POINTL* o, RECTL* d, RECTL* sr, POINTL* mp, ULONG mode) {
  g_stripRows.push_back(d->bottom - d->top);
  return EngStretchBlt(t, s, m, pco, x, ca, o, d, sr, mp, mode);
}

TEST(MonoStrips, ALargeColourBlitInStripsEqualsTheBlitInOnePiece) {
  constexpr LONG W = 4800, H = 3000;
  EXPECT_EQ(MonoStripHeight(W, H), 1752);  // 1048576 / 600 = 1747, up to a multiple of 8

  PdevOptions o;
  o.bandW = W;
  o.bandH = H;
  HookDevice dev(o);
  // Created on the device's hdev, so halftoning into it uses the same page screen as the band.
  Surface reference(BMF_1BPP, W, H, dev.hdev());
  Surface source(BMF_24BPP, W, H), mask(BMF_1BPP, W, H);
  std::mt19937 rng(99);
  for (LONG y = 0; y < H; ++y) {
    BYTE* row = source.Row(y);
    for (LONG x = 0; x < W; ++x) {
      // A grey ramp with colour noise, so that every strip halftones differently.
      const BYTE base = static_cast<BYTE>((x + y) * 255 / (W + H));
      row[3 * x] = static_cast<BYTE>(base + rng() % 32);
      row[3 * x + 1] = base;
      row[3 * x + 2] = static_cast<BYTE>(base ^ (rng() & 15));
    }
    // A random mask sends roughly half the pixels through each half of the ROP.
    for (LONG i = 0; i < W / 8; ++i) mask.Row(y)[i] = static_cast<BYTE>(rng());
  }
  // Both destinations start identical, so the ROP's destination term reads the same bits in each.
  for (Surface* s : {&dev.band(), &reference}) {
    for (LONG y = 0; y < H; ++y)
      for (LONG i = 0; i < W / 8; ++i) s->Row(y)[i] = static_cast<BYTE>((y * 7 + i) * 37);
  }
  BrushSpec spec;
  spec.kind = BrushKind::Hatch;
  spec.hatch = HS_DIAGCROSS;
  BRUSHOBJ* brush = eng::CreateBrush(spec, dev.band().so());
  BRUSHOBJ* refBrush = eng::CreateBrush(spec, reference.so());

  // Pattern and source where the mask is set, source xor destination elsewhere.
  const ROP4 rop4 = 0x66B8;
  RECTL dst = {0, 0, W, H};
  POINTL at = {0, 0}, maskAt = {0, 0}, org = {3, 5};
  // The guard restores the engine table when the test ends, so the hook only lasts for this test.
  EngineTableGuard guard;
  g_Engine.EngStretchBlt = CountingStretchBlt;
  ASSERT_TRUE(DrvBitBlt(dev.so(), source.so(), mask.so(), nullptr, nullptr, &dst, &at, &maskAt, brush, &org, rop4));
  // 1752 + 1248 = 3000: one full strip, then the remainder.
  EXPECT_EQ(g_stripRows, std::vector<LONG>({1752, 1248}));

  // The same in one piece: the whole source halftoned with the page's screen, then combined.
  {
    // The whole source is halftoned in one call; this is the result the strips must reproduce.
    Surface whole(BMF_1BPP, W, H, dev.hdev());
    RECTL all = {0, 0, W, H};
    POINTL ht = {0, 0}, zero = {0, 0};
    ASSERT_TRUE(
        EngStretchBlt(whole.so(), source.so(), nullptr, nullptr, nullptr, nullptr, &ht, &all, &all, nullptr, HALFTONE));
    ASSERT_TRUE(
        EngBitBlt(reference.so(), whole.so(), mask.so(), nullptr, nullptr, &all, &zero, &maskAt, refBrush, &org, rop4));
  }
  // Every pixel of the page must match, not just a sample.
  EXPECT_TRUE(dev.band().Pixels() == reference.Pixels());
  eng::DeleteBrush(brush);
  eng::DeleteBrush(refBrush);
}

// One way of drawing an area of the page. The band starts at page row top; like GDI, the
// drawing passes its rectangles and its brush origin (the page's (0, 0)) in band terms.
struct Drawing {
  const char* what;
  std::function<void(HookDevice&, const Surface& source, LONG top)> draw;
};

constexpr LONG kPageW = 64, kPageH = 100;
// Rows 3 to 97 cross both band boundaries at 37 and 74.
const RECTL kArea = {4, 3, 60, 97};

// Only rows move; a band spans the full page width.
RECTL InBand(RECTL r, LONG top) { return RECTL{r.left, r.top - top, r.right, r.bottom - top}; }

// A solid colour is 0xFFFFFFFF here, so the drawing must use a realised brush rather than a single
// colour.
void WithBrush(HookDevice& dev, const BrushSpec& spec, const std::function<void(BRUSHOBJ*)>& use) {
  BRUSHOBJ* pbo = eng::CreateBrush(spec, dev.band().so());
  ASSERT_EQ(pbo->iSolidColor, 0xFFFFFFFFu);
  use(pbo);
  eng::DeleteBrush(pbo);
}

BrushSpec Grey() {
  BrushSpec spec;
  spec.color = 0x808080;  // halftoned by GDI: the driver answers DCR_HALFTONE
  return spec;
}

BrushSpec Hatch() {
  BrushSpec spec;
  spec.kind = BrushKind::Hatch;
  spec.hatch = HS_DIAGCROSS;
  return spec;
}

TEST(PageScreens, AnAreaLooksTheSameHoweverThePageIsBanded) {
  const Drawing drawings[] = {
      {"DrvCopyBits",
       [](HookDevice& dev, const Surface& src, LONG top) {
         RECTL d = InBand(kArea, top);
         POINTL at = {0, 0};
         EXPECT_TRUE(DrvCopyBits(dev.so(), src.so(), nullptr, nullptr, &d, &at));
       }},
      {"DrvBitBlt copy",
       [](HookDevice& dev, const Surface& src, LONG top) {
         RECTL d = InBand(kArea, top);
         // The brush origin is the page's (0, 0) expressed in band rows.
         POINTL at = {0, 0}, org = {0, -top};
         EXPECT_TRUE(DrvBitBlt(dev.so(), src.so(), nullptr, nullptr, nullptr, &d, &at, nullptr, nullptr, &org, 0xCCCC));
       }},
      {"DrvBitBlt through strips",
       [](HookDevice& dev, const Surface& src, LONG top) {
         RECTL d = InBand(kArea, top);
         POINTL at = {0, 0}, org = {0, -top};
         EXPECT_TRUE(DrvBitBlt(dev.so(), src.so(), nullptr, nullptr, nullptr, &d, &at, nullptr, nullptr, &org, 0x8888));
       }},
      {"DrvStretchBlt",
       [](HookDevice& dev, const Surface& src, LONG top) {
         // Source and destination are the same size, so nothing is scaled.
         RECTL d = InBand(kArea, top), s = {0, 0, kArea.right - kArea.left, kArea.bottom - kArea.top};
         // The halftone origin follows the page, like the brush origin.
         POINTL ht = {0, -top};
         EXPECT_TRUE(
             DrvStretchBlt(dev.so(), src.so(), nullptr, nullptr, nullptr, nullptr, &ht, &d, &s, nullptr, COLORONCOLOR));
       }},
      {"DrvPaint, grey",
       [](HookDevice& dev, const Surface&, LONG top) {
         WithBrush(dev, Grey(), [&](BRUSHOBJ* pbo) {
           RECTL d = InBand(kArea, top);
           CLIPOBJ* pco = eng::CreateClipFromRects(&d, 1);
           POINTL org = {0, -top};
           EXPECT_TRUE(DrvPaint(dev.so(), pco, pbo, &org, 0x0D0D));
           EngDeleteClip(pco);
         });
       }},
      {"DrvBitBlt pattern copy, grey",
       [](HookDevice& dev, const Surface&, LONG top) {
         WithBrush(dev, Grey(), [&](BRUSHOBJ* pbo) {
           RECTL d = InBand(kArea, top);
           POINTL org = {0, -top};
           EXPECT_TRUE(
               DrvBitBlt(dev.so(), nullptr, nullptr, nullptr, nullptr, &d, nullptr, nullptr, pbo, &org, 0xF0F0));
         });
       }},
      {"DrvBitBlt pattern copy, the driver's own brush",
       [](HookDevice& dev, const Surface&, LONG top) {
         // An application's 8 x 8 brush, which the driver realises itself.
         Surface pattern(BMF_1BPP, 8, 8);
         const BYTE rows[8] = {0x7E, 0xBF, 0xDF, 0xEF, 0xF0, 0xFB, 0xFD, 0xFE};
         for (int y = 0; y < 8; ++y) pattern.Row(y)[0] = rows[y];
         BrushSpec spec;
         spec.kind = BrushKind::Pattern;
         spec.pattern = pattern.hsurf();
         WithBrush(dev, spec, [&](BRUSHOBJ* pbo) {
           RECTL d = InBand(kArea, top);
           POINTL org = {0, -top};
           EXPECT_TRUE(
               DrvBitBlt(dev.so(), nullptr, nullptr, nullptr, nullptr, &d, nullptr, nullptr, pbo, &org, 0xF0F0));
           // A non-null pvRbrush shows the driver realised this brush itself.
           EXPECT_NE(pbo->pvRbrush, nullptr);
         });
       }},
      {"DrvFillPath, grey",
       [](HookDevice& dev, const Surface&, LONG top) {
         WithBrush(dev, Grey(), [&](BRUSHOBJ* pbo) {
           eng::PathBuilder pb;
           pb.Rectangle(InBand(kArea, top));
           PATHOBJ* ppo = pb.Build();
           POINTL org = {0, -top};
           EXPECT_TRUE(DrvFillPath(dev.so(), ppo, nullptr, pbo, &org, 0x0D0D, FP_ALTERNATEMODE));
           eng::DeletePath(ppo);
         });
       }},
      {"DrvFillPath, hatched",
       [](HookDevice& dev, const Surface&, LONG top) {
         WithBrush(dev, Hatch(), [&](BRUSHOBJ* pbo) {
           eng::PathBuilder pb;
           pb.Rectangle(InBand(kArea, top));
           PATHOBJ* ppo = pb.Build();
           POINTL org = {0, -top};
           EXPECT_TRUE(DrvFillPath(dev.so(), ppo, nullptr, pbo, &org, 0x0D0D, FP_ALTERNATEMODE));
           eng::DeletePath(ppo);
         });
       }},
  };
  Surface source(BMF_24BPP, kArea.right - kArea.left, kArea.bottom - kArea.top);
  // Mid grey in all three channels, so every drawing has to halftone it.
  for (LONG y = 0; y < source.h(); ++y) std::memset(source.Row(y), 0x80, static_cast<size_t>(source.w()) * 3);

  for (const Drawing& d : drawings) {
    SCOPED_TRACE(d.what);
    PdevOptions whole;
    whole.bandW = kPageW;
    whole.bandH = kPageH;
    // A single band covering the whole page is the reference result.
    HookDevice onePiece(whole);
    d.draw(onePiece, source, 0);

    // Bands of 37 rows: neither the halftone cell of 16 nor a 32-row pattern fits them.
    PdevOptions banded = whole;
    banded.bandH = 37;
    HookDevice bands(banded);
    // -1 marks pixels no band wrote, which would count as differing.
    std::vector<int> page(kPageW * kPageH, -1);
    // Bands start at rows 0, 37 and 74; the last keeps only rows 74 to 99.
    for (LONG top = 0; top < kPageH; top += banded.bandH) {
      // Each band starts white, so it holds only this drawing's output.
      bands.band().Fill(0xFF);
      // Tells the driver which page row the band starts on, so that screens stay aligned to the
      // page.
      bands.pdev()->BandOriginY = top;
      d.draw(bands, source, top);
      for (LONG y = top; y < std::min(top + banded.bandH, kPageH); ++y)
        for (LONG x = 0; x < kPageW; ++x) page[y * kPageW + x] = bands.band().Bit(x, y - top);
    }
    int differing = 0, black = 0;
    for (LONG y = 0; y < kPageH; ++y)
      for (LONG x = 0; x < kPageW; ++x) {
        differing += page[y * kPageW + x] != onePiece.band().Bit(x, y);
        black += onePiece.band().Bit(x, y) == 0;
      }
    // Some minimum of black shows that the drawing printed something, so that two blank pages
    // cannot pass as equal.
    EXPECT_GT(black, 500);  // something was drawn
    EXPECT_EQ(differing, 0);
  }
}

}  // namespace
