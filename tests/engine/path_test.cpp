// Paths: enumeration, fills against a per-pixel reference, strokes and GDI's line ends.
#include "engine_test_util.h"

#include <winplat/gdi/engine_objects.h>

#include <cmath>

using namespace enginetest;
using winplat::engine::BrushKind;
using winplat::engine::BrushSpec;
using winplat::engine::PathBuilder;

namespace {

constexpr MIX kCopy = (R2_COPYPEN << 8) | R2_COPYPEN;
constexpr MIX kXor = (R2_XORPEN << 8) | R2_XORPEN;

// A black solid brush for a white 1-bit surface.
struct Ink {
  explicit Ink(SURFOBJ* target, ULONG rgb = 0) {
    BrushSpec s;
    s.color = rgb;
    bo = winplat::engine::CreateBrush(s, target);
  }
  ~Ink() { winplat::engine::DeleteBrush(bo); }
  BRUSHOBJ* bo;
};

// Crossing-number test at the pixel's sample point (16x, 16y), with edges including their
// upper end and the crossing counted when it lies at or left of the point.
int Winding(const std::vector<POINTFIX>& poly, LONG x, LONG y, bool alternate) {
  int64_t X = int64_t(x) * 16, Y = int64_t(y) * 16;
  int w = 0, crossings = 0;
  for (size_t i = 0; i < poly.size(); ++i) {
    POINTFIX a = poly[i], b = poly[(i + 1) % poly.size()];
    if (a.y == b.y) continue;
    int dir = a.y < b.y ? 1 : -1;
    if (a.y > b.y) std::swap(a, b);
    if (Y < a.y || Y >= b.y) continue;
    // crossing x <= X  <=>  (X - ax) * dy >= (Y - ay) * dx
    if ((X - a.x) * (int64_t(b.y) - a.y) >= (Y - a.y) * (int64_t(b.x) - a.x)) {
      w += dir;
      ++crossings;
    }
  }
  return alternate ? (crossings & 1) : w;
}

TEST(Path, EnumerationRecordsAndBounds) {
  PathBuilder b;
  b.MoveTo(16, 32);
  b.LineTo(160, 32);
  b.BezierTo({160, 64}, {200, 96}, {17, 100});
  b.LineTo(16, 200);
  b.CloseFigure();
  b.MoveTo(-48, 0);
  b.LineTo(0, 0);
  PATHOBJ* po = b.Build();
  EXPECT_EQ(po->cCurves, 4u);
  EXPECT_TRUE(po->fl & PO_BEZIERS);
  EXPECT_FALSE(po->fl & PO_ALL_INTEGERS);
  struct Want {
    FLONG flags;
    ULONG count;
  } want[] = {{PD_BEGINSUBPATH | PD_RESETSTYLE, 2},
              {PD_BEZIERS, 3},
              {PD_ENDSUBPATH | PD_CLOSEFIGURE, 1},
              {PD_BEGINSUBPATH | PD_RESETSTYLE | PD_ENDSUBPATH, 2}};
  PATHOBJ_vEnumStart(po);
  PATHDATA pd;
  for (size_t i = 0; i < 4; ++i) {
    BOOL more = PATHOBJ_bEnum(po, &pd);
    EXPECT_EQ(more, i < 3) << i;
    EXPECT_EQ(pd.flags, want[i].flags) << i;
    EXPECT_EQ(pd.count, want[i].count) << i;
  }
  EXPECT_EQ(pd.pptfx[0].x, -48);
  RECTFX r;
  PATHOBJ_vGetBounds(po, &r);
  EXPECT_EQ(r.xLeft, -48);
  EXPECT_EQ(r.yTop, 0);
  EXPECT_EQ(r.xRight, 200);
  EXPECT_EQ(r.yBottom, 200);
  winplat::engine::DeletePath(po);
}

TEST(Fill, RandomPolygonsMatchReferenceInBothModes) {
  std::mt19937 rng(99);
  TestSurface s(BMF_1BPP, 83, 61);
  Ink ink(s.so());
  for (int iter = 0; iter < 300; ++iter) {
    bool winding = iter & 1;
    SCOPED_TRACE(testing::Message() << "iteration " << iter);
    s.Fill(1);
    std::vector<POINTFIX> poly(3 + rng() % 7);
    for (auto& p : poly) p = POINTFIX{FIX(rng() % (110 * 16)) - 12 * 16, FIX(rng() % (80 * 16)) - 10 * 16};
    if (iter % 5 == 0)  // integer vertices put sample points exactly on edges
      for (auto& p : poly) p.x &= ~15, p.y &= ~15;
    PathBuilder b;
    b.Polygon(poly.data(), poly.size());
    PATHOBJ* po = b.Build();
    std::vector<RECTL> clipRects;
    CLIPOBJ* co = nullptr;
    if (iter % 3 == 2) {
      clipRects = {{5, 5, 40, 30}, {30, 20, 70, 55}};
      co = winplat::engine::CreateClipFromRects(clipRects.data(), 2);
    }
    ASSERT_TRUE(EngFillPath(s.so(), po, co, ink.bo, nullptr, kCopy, winding ? FP_WINDINGMODE : FP_ALTERNATEMODE));
    winplat::engine::DeletePath(po);
    if (co) EngDeleteClip(co);
    for (LONG y = 0; y < s.h(); ++y)
      for (LONG x = 0; x < s.w(); ++x) {
        bool inClip = clipRects.empty();
        for (auto& r : clipRects) inClip |= x >= r.left && x < r.right && y >= r.top && y < r.bottom;
        bool inside = inClip && Winding(poly, x, y, !winding) != 0;
        ASSERT_EQ(s.Get(x, y), inside ? 0u : 1u) << x << "," << y;
      }
  }
}

TEST(Fill, BezierCircleCoversTheDisk) {
  TestSurface s(BMF_8BPP, 100, 100);
  Ink ink(s.so(), 0xFFFFFF);
  // Four Bezier quarters of a circle of radius 40 around (50, 50).
  const double k = 0.5522847498 * 40;
  auto F = [](double v) { return FIX(std::lround(v * 16)); };
  PathBuilder b;
  b.MoveTo(F(90), F(50));
  b.BezierTo({F(90), F(50 + k)}, {F(50 + k), F(90)}, {F(50), F(90)});
  b.BezierTo({F(50 - k), F(90)}, {F(10), F(50 + k)}, {F(10), F(50)});
  b.BezierTo({F(10), F(50 - k)}, {F(50 - k), F(10)}, {F(50), F(10)});
  b.BezierTo({F(50 + k), F(10)}, {F(90), F(50 - k)}, {F(90), F(50)});
  b.CloseFigure();
  PATHOBJ* po = b.Build();
  ASSERT_TRUE(EngFillPath(s.so(), po, nullptr, ink.bo, nullptr, kCopy, FP_ALTERNATEMODE));
  winplat::engine::DeletePath(po);
  size_t n = 0;
  for (LONG y = 0; y < 100; ++y)
    for (LONG x = 0; x < 100; ++x) {
      double d = std::hypot(x - 50, y - 50);
      bool on = s.Get(x, y) != 0;
      n += on;
      if (d < 39) {
EXPECT_TRUE(on) << x << "," << y;
}
      if (d > 41) {
EXPECT_FALSE(on) << x << "," << y;
}
    }
  EXPECT_NEAR(double(n), 3.14159 * 1600, 60);
}

struct LineCase {
  POINTL a, b;
  std::vector<POINTL> pixels;
};

TEST(Stroke, CosmeticLinesIncludeTheFirstAndExcludeTheLastPixel) {
  std::vector<LineCase> cases = {
      {{2, 3}, {7, 3}, {{2, 3}, {3, 3}, {4, 3}, {5, 3}, {6, 3}}},
      {{7, 3}, {2, 3}, {{7, 3}, {6, 3}, {5, 3}, {4, 3}, {3, 3}}},
      {{4, 1}, {4, 4}, {{4, 1}, {4, 2}, {4, 3}}},
      {{1, 1}, {5, 5}, {{1, 1}, {2, 2}, {3, 3}, {4, 4}}},
      {{5, 1}, {1, 5}, {{5, 1}, {4, 2}, {3, 3}, {2, 4}}},
      {{0, 0}, {4, 2}, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},  // a half step goes toward the start
      {{3, 3}, {3, 3}, {}},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a.x << "," << c.a.y << " -> " << c.b.x << "," << c.b.y);
    TestSurface s(BMF_8BPP, 10, 8);
    Ink ink(s.so(), 0xFFFFFF);
    ASSERT_TRUE(EngLineTo(s.so(), nullptr, ink.bo, c.a.x, c.a.y, c.b.x, c.b.y, nullptr, kCopy));
    EXPECT_EQ(s.Count(0), size_t(80) - c.pixels.size());
    for (POINTL p : c.pixels) EXPECT_NE(s.Get(p.x, p.y), 0u) << p.x << "," << p.y;
  }
}

TEST(Stroke, ClosedFigureWithXorTouchesEveryPixelOnce) {
  TestSurface s(BMF_1BPP, 20, 20);
  s.Fill(0);
  Ink ink(s.so(), 0xFFFFFF);
  PathBuilder b;
  POINTFIX sq[4] = {{LTOFX(2), LTOFX(2)}, {LTOFX(12), LTOFX(2)}, {LTOFX(12), LTOFX(9)}, {LTOFX(2), LTOFX(9)}};
  b.Polygon(sq, 4);
  PATHOBJ* po = b.Build();
  ASSERT_TRUE(EngStrokePath(s.so(), po, nullptr, nullptr, ink.bo, nullptr, nullptr, kXor));
  winplat::engine::DeletePath(po);
  EXPECT_EQ(s.Count(1), size_t(2 * (10 + 7)));
  for (POINTL corner : {POINTL{2, 2}, POINTL{12, 2}, POINTL{12, 9}, POINTL{2, 9}}) EXPECT_EQ(s.Get(corner.x, corner.y), 1u);
}

TEST(Stroke, CosmeticStyles) {
  struct Case {
    FLONG fl;
    std::vector<LONG> style;
    std::string want;
  } cases[] = {
      {LA_ALTERNATE, {}, "X.X.X.X.X.X.X.X."},
      {LA_STYLED, {3, 2}, "XXX..XXX..XXX..X"},
      {LA_STYLED | LA_STARTGAP, {3, 2}, "...XX...XX...XX."},
      {LA_STYLED, {1}, "X.X.X.X.X.X.X.X."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.want);
    TestSurface s(BMF_8BPP, 16, 1);
    Ink ink(s.so(), 0xFFFFFF);
    std::vector<FLOAT_LONG> st;
    for (LONG v : c.style) st.push_back(FLOAT_LONG{.l = v});
    LINEATTRS la{};
    la.fl = c.fl;
    la.cstyle = static_cast<ULONG>(st.size());
    la.pstyle = st.data();
    PathBuilder b;
    b.MoveTo(0, 0);
    b.LineTo(LTOFX(16), 0);
    PATHOBJ* po = b.Build();
    ASSERT_TRUE(EngStrokePath(s.so(), po, nullptr, nullptr, ink.bo, nullptr, &la, kCopy));
    winplat::engine::DeletePath(po);
    std::string got;
    for (LONG x = 0; x < 16; ++x) got += s.Get(x, 0) ? 'X' : '.';
    EXPECT_EQ(got, c.want);
  }
}

double SegmentDistance(double px, double py, double ax, double ay, double bx, double by) {
  double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? std::clamp(((px - ax) * dx + (py - ay) * dy) / len2, 0.0, 1.0) : 0;
  return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

TEST(Stroke, RoundWideLinesCoverPointsWithinHalfTheWidth) {
  std::mt19937 rng(5);
  TestSurface s(BMF_8BPP, 90, 70);
  Ink ink(s.so(), 0xFFFFFF);
  for (int iter = 0; iter < 40; ++iter) {
    SCOPED_TRACE(iter);
    s.Fill(0);
    std::vector<std::pair<double, double>> pts(2 + rng() % 4);
    PathBuilder b;
    for (size_t i = 0; i < pts.size(); ++i) {
      pts[i] = {double(rng() % 1300) / 16 + 5, double(rng() % 900) / 16 + 5};
      FIX x = FIX(std::lround(pts[i].first * 16)), y = FIX(std::lround(pts[i].second * 16));
      pts[i] = {x / 16.0, y / 16.0};
      if (i == 0) {
        b.MoveTo(x, y);
      } else {
        b.LineTo(x, y);
      }
    }
    PATHOBJ* po = b.Build();
    LINEATTRS la{};
    la.fl = LA_GEOMETRIC;
    la.iJoin = JOIN_ROUND;
    la.iEndCap = ENDCAP_ROUND;
    la.elWidth.e = float(2 + rng() % 12);
    ASSERT_TRUE(EngStrokePath(s.so(), po, nullptr, nullptr, ink.bo, nullptr, &la, kCopy));
    winplat::engine::DeletePath(po);
    double h = la.elWidth.e / 2;
    for (LONG y = 0; y < s.h(); ++y)
      for (LONG x = 0; x < s.w(); ++x) {
        double d = 1e9;
        for (size_t i = 0; i + 1 < pts.size(); ++i)
          d = std::min(d, SegmentDistance(x, y, pts[i].first, pts[i].second, pts[i + 1].first, pts[i + 1].second));
        bool on = s.Get(x, y) != 0;
        if (d < h - 0.35) {
ASSERT_TRUE(on) << x << "," << y << " d " << d << " h " << h;
}
        if (d > h + 0.05) {
ASSERT_FALSE(on) << x << "," << y << " d " << d << " h " << h;
}
      }
  }
}

TEST(Stroke, JoinsAndCapsShapeTheCorner) {
  // An L from (10,30) to (10,10) to (30,10), 6 pixels wide.
  struct Case {
    ULONG join, cap;
    POINTL in, out;
  } cases[] = {
      {JOIN_MITER, ENDCAP_BUTT, {7, 7}, {10, 32}},     // the miter fills the outer corner; butt ends flat
      {JOIN_BEVEL, ENDCAP_SQUARE, {9, 9}, {8, 8}},     // the bevel cuts the corner
      {JOIN_ROUND, ENDCAP_ROUND, {10, 32}, {7, 7}},    // round cap reaches past the end
      {JOIN_BEVEL, ENDCAP_SQUARE, {10, 32}, {10, 34}},  // square cap extends half the width
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.join << " " << c.cap);
    TestSurface s(BMF_8BPP, 40, 40);
    Ink ink(s.so(), 0xFFFFFF);
    PathBuilder b;
    b.MoveTo(LTOFX(10), LTOFX(30));
    b.LineTo(LTOFX(10), LTOFX(10));
    b.LineTo(LTOFX(30), LTOFX(10));
    PATHOBJ* po = b.Build();
    LINEATTRS la{};
    la.fl = LA_GEOMETRIC;
    la.iJoin = c.join;
    la.iEndCap = c.cap;
    la.elWidth.e = 6;
    la.eMiterLimit = 10;
    ASSERT_TRUE(EngStrokePath(s.so(), po, nullptr, nullptr, ink.bo, nullptr, &la, kCopy));
    winplat::engine::DeletePath(po);
    EXPECT_NE(s.Get(c.in.x, c.in.y), 0u);
    EXPECT_EQ(s.Get(c.out.x, c.out.y), 0u);
  }
}

TEST(Safety, ShapesFarOutsideNeverWriteOutsideTheBitmap) {
  // The bitmap sits inside a larger buffer; the guard bytes around it must survive.
  const LONG w = 37, h = 23, stride = 8;
  std::vector<uint8_t> buffer(stride * h + 2 * 64, 0x5A);
  uint8_t* bits = buffer.data() + 64;
  std::fill(bits, bits + stride * h, 0xFF);
  TestSurface s(BMF_1BPP, w, h, true, stride, bits);
  Ink ink(s.so());
  const FIX far = FIX(1) << 30;
  std::vector<std::vector<POINTFIX>> polys = {
      {{-far, -far}, {far, -far}, {far, far}, {-far, far}},
      {{-far, 5 * 16}, {far, 7 * 16}, {far, 9 * 16}},
      {{far / 2, far / 2}, {far, far / 2}, {far, far}},
      {{-far, -far}, {far, far}, {-far, far}, {far, -far}},
  };
  RECTL clipRect{3, 3, 30, 20};
  CLIPOBJ* co = winplat::engine::CreateClipFromRects(&clipRect, 1);
  LINEATTRS wide{};
  wide.fl = LA_GEOMETRIC;
  wide.elWidth.e = 9;
  for (auto& poly : polys) {
    for (CLIPOBJ* clip : {static_cast<CLIPOBJ*>(nullptr), co}) {
      PathBuilder b;
      b.Polygon(poly.data(), poly.size());
      PATHOBJ* po = b.Build();
      EXPECT_TRUE(EngFillPath(s.so(), po, clip, ink.bo, nullptr, kXor, FP_WINDINGMODE));
      EXPECT_TRUE(EngStrokePath(s.so(), po, clip, nullptr, ink.bo, nullptr, nullptr, kXor));
      EXPECT_TRUE(EngStrokePath(s.so(), po, clip, nullptr, ink.bo, nullptr, &wide, kXor));
      winplat::engine::DeletePath(po);
    }
  }
  EXPECT_TRUE(EngLineTo(s.so(), co, ink.bo, -5000000, -3, 5000000, 40, nullptr, kCopy));
  EXPECT_FALSE(EngLineTo(s.so(), co, ink.bo, INT32_MIN, 0, INT32_MAX, 0, nullptr, kCopy));
  RECTL huge{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
  POINTL org{INT32_MIN, INT32_MAX};
  EXPECT_TRUE(EngBitBlt(s.so(), nullptr, nullptr, nullptr, nullptr, &huge, nullptr, nullptr, ink.bo, &org, 0x5A5A));
  EXPECT_TRUE(EngPaint(s.so(), co, ink.bo, &org, kXor));
  EngDeleteClip(co);
  for (size_t i = 0; i < 64; ++i) {
    ASSERT_EQ(buffer[i], 0x5A) << i;
    ASSERT_EQ(buffer[buffer.size() - 1 - i], 0x5A) << i;
  }
  // The padding bits right of pixel 36 in each row belong to nobody either.
  for (LONG y = 0; y < h; ++y) {
    EXPECT_EQ(bits[y * stride + 4] & 0x07, 0x07) << y;
    for (LONG b = 5; b < stride; ++b) EXPECT_EQ(bits[y * stride + b], 0xFF) << y;
  }
}

}  // namespace
