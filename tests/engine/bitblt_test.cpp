// EngBitBlt against a per-pixel reference written from the definition of the ternary raster
// operations: result bit = bit (P*4 + S*2 + D) of the operation; where a mask is given its
// 1 pixels take the low byte of the ROP4 and its 0 pixels the high byte.
#include "engine_test_util.h"

#include <winplat/gdi/engine_objects.h>

using namespace enginetest;
using winplat::engine::BrushKind;
using winplat::engine::BrushSpec;

namespace {

uint32_t RefRop(uint8_t rop, uint32_t p, uint32_t s, uint32_t d) {
  uint32_t r = 0;
  for (int i = 0; i < 8; ++i) {
    if (!(rop & (1 << i))) continue;
    uint32_t term = ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    r |= term;
  }
  return r;
}

bool InRects(const std::vector<RECTL>& rects, LONG x, LONG y) {
  for (const RECTL& r : rects)
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
  return false;
}

struct Scenario {
  ULONG format;
  uint32_t valueMask;
};

class RopSweep : public testing::TestWithParam<Scenario> {};

TEST_P(RopSweep, AllRop3WithAndWithoutMaskMatchReference) {
  const Scenario sc = GetParam();
  std::mt19937 rng(1234 + sc.format);
  TestSurface dst(sc.format, 61, 37), src(sc.format, 53, 29), mask(BMF_1BPP, 47, 31), pat(sc.format, 8, 8);
  pat.Randomize(rng);
  BrushSpec spec;
  spec.kind = BrushKind::Pattern;
  spec.pattern = pat.hsurf();
  if (sc.format == BMF_1BPP) {
    ULONG two[2] = {0x000000, 0xFFFFFF};
    spec.patternPalette = winplat::engine::MakePalette(PAL_INDEXED, 2, two, 0, 0, 0);
  }
  BRUSHOBJ* bo = winplat::engine::CreateBrush(spec, dst.so());
  auto rnd = [&](int lo, int hi) { return int(rng() % unsigned(hi - lo + 1)) + lo; };

  for (int masked = 0; masked < 2; ++masked) {
    for (int rop = 0; rop < 256; ++rop) {
      SCOPED_TRACE(testing::Message() << "rop " << rop << " masked " << masked);
      dst.Randomize(rng);
      src.Randomize(rng);
      mask.Randomize(rng);
      std::vector<uint32_t> before = dst.Pixels();
      RECTL trg{rnd(-8, 50), rnd(-8, 30), 0, 0};
      trg.right = trg.left + rnd(1, 40);
      trg.bottom = trg.top + rnd(1, 30);
      POINTL sp{rnd(-6, 40), rnd(-6, 20)}, mp{rnd(-6, 30), rnd(-6, 20)}, org{rnd(-20, 20), rnd(-20, 20)};
      uint8_t bg = masked ? uint8_t(rng()) : uint8_t(rop);
      ROP4 rop4 = (ROP4(bg) << 8) | ROP4(rop);

      std::vector<RECTL> clipRects;
      CLIPOBJ* co = nullptr;
      int clipKind = rnd(0, 2);
      if (clipKind > 0) {
        int n = clipKind == 1 ? 1 : 3;
        for (int i = 0; i < n; ++i) {
          RECTL r{rnd(-5, 55), rnd(-5, 30), 0, 0};
          r.right = r.left + rnd(1, 30);
          r.bottom = r.top + rnd(1, 20);
          clipRects.push_back(r);
        }
        co = winplat::engine::CreateClipFromRects(clipRects.data(), clipRects.size());
      }
      ASSERT_TRUE(EngBitBlt(dst.so(), src.so(), masked ? mask.so() : nullptr, co, nullptr, &trg, &sp, &mp, bo, &org,
                            rop4));
      if (co) EngDeleteClip(co);

      bool usesS = ROP3_USES_SOURCE(rop) || ROP3_USES_SOURCE(bg);
      int bad = 0;
      for (LONG y = 0; y < dst.h(); ++y) {
        for (LONG x = 0; x < dst.w(); ++x) {
          uint32_t d = before[y * dst.w() + x];
          uint32_t want = d;
          LONG sx = sp.x + x - trg.left, sy = sp.y + y - trg.top;
          LONG mx = mp.x + x - trg.left, my = mp.y + y - trg.top;
          bool inside = x >= trg.left && x < trg.right && y >= trg.top && y < trg.bottom &&
                        (clipRects.empty() || InRects(clipRects, x, y));
          if (usesS) inside = inside && sx >= 0 && sy >= 0 && sx < src.w() && sy < src.h();
          if (masked && bg != rop) inside = inside && mx >= 0 && my >= 0 && mx < mask.w() && my < mask.h();
          if (inside) {
            uint32_t p = pat.Get(Mod(x - org.x, 8), Mod(y - org.y, 8));
            uint32_t s = usesS ? src.Get(sx, sy) : 0;
            uint8_t op = (!masked || mask.Get(mx, my)) ? uint8_t(rop) : bg;
            want = RefRop(op, p, s, d) & sc.valueMask;
          }
          if (dst.Get(x, y) != want && ++bad < 4)
            ADD_FAILURE() << "pixel " << x << "," << y << " got " << dst.Get(x, y) << " want " << want;
        }
      }
      if (bad) return;
    }
  }
  winplat::engine::DeleteBrush(bo);
}

INSTANTIATE_TEST_SUITE_P(Formats, RopSweep, testing::Values(Scenario{BMF_1BPP, 1}, Scenario{BMF_24BPP, 0xFFFFFF}),
                         [](const auto& info) { return info.param.format == BMF_1BPP ? "Mono" : "Rgb24"; });

TEST(BitBlt, OverlappingCopyWithinOneSurface) {
  struct Case {
    ULONG format;
    LONG dx, dy;
  } cases[] = {{BMF_1BPP, 3, 2}, {BMF_1BPP, -5, -1}, {BMF_1BPP, 9, 0}, {BMF_24BPP, 2, 3}, {BMF_24BPP, -1, -4},
               {BMF_8BPP, 0, 1}};
  std::mt19937 rng(7);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.format << " " << c.dx << "," << c.dy);
    TestSurface s(c.format, 40, 20);
    s.Randomize(rng);
    std::vector<uint32_t> before = s.Pixels();
    RECTL trg{5 + c.dx, 5 + c.dy, 30 + c.dx, 15 + c.dy};
    POINTL sp{5, 5};
    ASSERT_TRUE(EngCopyBits(s.so(), s.so(), nullptr, nullptr, &trg, &sp));
    for (LONG y = 0; y < 20; ++y)
      for (LONG x = 0; x < 40; ++x) {
        bool in = x >= trg.left && x < trg.right && y >= trg.top && y < trg.bottom;
        uint32_t want = in ? before[(y - c.dy) * 40 + (x - c.dx)] : before[y * 40 + x];
        ASSERT_EQ(s.Get(x, y), want) << x << "," << y;
      }
  }
}

TEST(BitBlt, TranslatesColoursBetweenFormats) {
  TestSurface src(BMF_24BPP, 4, 1), dst(BMF_1BPP, 4, 1);
  uint32_t colours[4] = {0x000000, 0xFFFFFF, 0x202020, 0xE0E0E0};
  for (int i = 0; i < 4; ++i) src.Set(i, 0, colours[i]);
  XLATEOBJ* xo = winplat::engine::CreateXlate(winplat::engine::DefaultPalette(BMF_24BPP),
                                              winplat::engine::DefaultPalette(BMF_1BPP));
  RECTL r{0, 0, 4, 1};
  POINTL sp{0, 0};
  ASSERT_TRUE(EngCopyBits(dst.so(), src.so(), nullptr, xo, &r, &sp));
  EXPECT_EQ(dst.Get(0, 0), 0u);
  EXPECT_EQ(dst.Get(1, 0), 1u);
  EXPECT_EQ(dst.Get(2, 0), 0u);
  EXPECT_EQ(dst.Get(3, 0), 1u);
  winplat::engine::DeleteXlate(xo);
}

TEST(BitBlt, MissingSourceOrBrushFails) {
  TestSurface dst(BMF_8BPP, 8, 8);
  RECTL r{0, 0, 8, 8};
  EXPECT_FALSE(EngBitBlt(dst.so(), nullptr, nullptr, nullptr, nullptr, &r, nullptr, nullptr, nullptr, nullptr, 0xCCCC));
  EXPECT_FALSE(EngBitBlt(dst.so(), nullptr, nullptr, nullptr, nullptr, &r, nullptr, nullptr, nullptr, nullptr, 0xF0F0));
  EXPECT_FALSE(EngBitBlt(dst.so(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0));
  EXPECT_EQ(dst.Count(0), 64u);
}

}  // namespace
