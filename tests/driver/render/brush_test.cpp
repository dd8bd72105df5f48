// The driver's brush realisation: hatches, application patterns by resolution, the recognised
// dither brushes and two-colour brushes halftoned through the grey screens.
#include <winplat/gdi/engine_objects.h>

#include <algorithm>
#include <cstddef>
#include <functional>

#include "render/brush.h"
#include "hooks_fixture.h"

namespace {

using namespace hookstest;
namespace eng = winplat::engine;

// Colour values keep red in the low byte, so kRed is pure red; the halftone tests below expect it
// to come out as grey 76.
constexpr ULONG kBlack = 0x000000, kWhite = 0xFFFFFF, kRed = 0x0000FF;

// Reads one pixel of the realised bitmap, with rows Width/8 bytes long and the most significant
// bit leftmost. For example, with Width 32, pixel (9, 1) is byte 1*4+1 = 5, bit 7-1 = 6. This
// assumes Width is a multiple of 8 and rows carry no padding.
int RealizedBit(const REALIZED_BRUSH* rb, ULONG x, ULONG y) {
  return (rb->Bits[y * (rb->Width / 8) + x / 8] >> (7 - x % 8)) & 1;
}

// An 8 x h one-bit pattern with its colours, realised through DrvRealizeBrush.
class Realization {
 public:
  // The default hatch, one past HS_DIAGCROSS, is not a hatch style, so the brush is realised from
  // its pattern. The palette maps pattern bit 0 to color0 and bit 1 to color1. The brush is
  // created on the band surface, and ok_ keeps DrvRealizeBrush's answer, so a refused realisation
  // shows up as ok() false rather than a crash.
  Realization(HookDevice& dev, std::vector<BYTE> rows, ULONG color0 = kBlack, ULONG color1 = kWhite,
              ULONG hatch = HS_DIAGCROSS + 1, LONG height = 8)
      : pattern_(BMF_1BPP, 8, height) {
    // Rows repeat when height exceeds rows.size(), so {0} yields an all-zero pattern; rows must
    // not be empty, because the modulo would divide by zero.
    for (LONG y = 0; y < height; ++y) pattern_.Row(y)[0] = rows[static_cast<size_t>(y) % rows.size()];
    ULONG colors[2] = {color0, color1};
    xlate_ = eng::CreateXlate(eng::MakePalette(PAL_INDEXED, 2, colors, 0, 0, 0), eng::DefaultPalette(BMF_1BPP));
    BrushSpec spec;
    spec.kind = BrushKind::Pattern;
    spec.pattern = pattern_.hsurf();
    brush_ = eng::CreateBrush(spec, dev.band().so());
    ok_ = DrvRealizeBrush(brush_, dev.so(), pattern_.so(), nullptr, xlate_, hatch);
  }
  // The realisation lives in the brush's pvRbrush, so rb() must not be used once this object is
  // gone.
  ~Realization() {
    eng::DeleteBrush(brush_);
    eng::DeleteXlate(xlate_);
  }
  BOOL ok() const { return ok_; }
  // Null when the driver refused the realisation; ExpectPixels asserts against that.
  const REALIZED_BRUSH* rb() const { return static_cast<const REALIZED_BRUSH*>(brush_->pvRbrush); }
  Surface& pattern() { return pattern_; }

 private:
  Surface pattern_;
  XLATEOBJ* xlate_ = nullptr;
  BRUSHOBJ* brush_ = nullptr;
  BOOL ok_ = FALSE;
};

// Compares a realised brush with the expected pixel function (1 = white).
void ExpectPixels(const REALIZED_BRUSH* rb, ULONG size, const std::function<int(ULONG, ULONG)>& expected) {
  ASSERT_NE(rb, nullptr);
  ASSERT_EQ(rb->Width, size);
  ASSERT_EQ(rb->Height, size);
  int wrong = 0;
  for (ULONG y = 0; y < size; ++y)
    for (ULONG x = 0; x < size; ++x)
      if (RealizedBit(rb, x, y) != expected(x, y) && ++wrong <= 5) ADD_FAILURE() << "pixel " << x << "," << y;
  EXPECT_EQ(wrong, 0);
}

// Pixel of an 8 x 8 pattern with coordinates wrapped by 8; callers divide page coordinates by the
// magnification before calling it.
int PatternPixel(const std::vector<BYTE>& rows, ULONG x, ULONG y) { return (rows[y % 8] >> (7 - x % 8)) & 1; }

// Alternating bits on alternating rows give a one-pixel checkerboard.
const std::vector<BYTE> kChecker = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};

// The default device is taken here as 600 dpi. Each hatch line stays one pixel wide, but the cell
// repeats every 16 pixels, so the lines land on 8 and 24 in the 32-pixel brush.
TEST(Hatches, CrossAt600DpiHasBlackRowsAndColumnsEightAndTwentyFour) {
  HookDevice dev;
  Realization r(dev, {0}, kBlack, kWhite, HS_CROSS);
  ASSERT_TRUE(r.ok());
  // Kind 2 is the value the driver stores for this hatch realisation.
  EXPECT_EQ(r.rb()->Kind, 2u);
  EXPECT_EQ(r.rb()->HatchIndex, static_cast<DWORD>(HS_CROSS));
  ExpectPixels(r.rb(), 32, [](ULONG x, ULONG y) { return !(x == 8 || x == 24 || y == 8 || y == 24); });
}

// At 300 dpi the hatch cell is not magnified, so every style repeats four times across the 32 x 32
// brush.
TEST(Hatches, EachStyleAt300DpiRepeatsItsEightByEightCell) {
  struct Case {
    ULONG hatch;
    std::function<bool(ULONG, ULONG)> black;  // within the 8 x 8 cell
  };
  const Case cases[] = {
      {HS_HORIZONTAL, [](ULONG, ULONG r) { return r == 4; }},
      {HS_VERTICAL, [](ULONG c, ULONG) { return c == 4; }},
      {HS_FDIAGONAL, [](ULONG c, ULONG r) { return c == r; }},
      {HS_BDIAGONAL, [](ULONG c, ULONG r) { return c == 7 - r; }},
      {HS_CROSS, [](ULONG c, ULONG r) { return r == 4 || c == 4; }},
      {HS_DIAGCROSS, [](ULONG c, ULONG r) { return c == r || c == 7 - r; }},
  };
  PdevOptions o;
  o.resolutionId = RESOLUTION_300;
  HookDevice dev(o);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hatch);
    Realization r(dev, {0}, kBlack, kWhite, c.hatch);
    ASSERT_TRUE(r.ok());
    ExpectPixels(r.rb(), 32, [&](ULONG x, ULONG y) { return !c.black(x % 8, y % 8); });
  }
}

// Each pattern pixel becomes a scale x scale block. 360 and 1200 dpi both use 4, so the 32 x 32
// brush holds one pattern at those resolutions and four at 300 dpi.
TEST(Patterns, MagnifiedByResolution) {
  const std::vector<BYTE> rows = {0x81, 0x42, 0x24, 0x18, 0xF0, 0x0F, 0x3C, 0xC3};  // not a known dither
  struct Case {
    DWORD resolution;
    ULONG scale;  // pixels per pattern pixel
  };
  for (Case c : {Case{RESOLUTION_300, 1}, Case{RESOLUTION_600, 2}, Case{RESOLUTION_360, 4}, Case{RESOLUTION_1200, 4}}) {
    SCOPED_TRACE(c.resolution);
    PdevOptions o;
    o.resolutionId = c.resolution;
    HookDevice dev(o);
    Realization r(dev, rows);
    ASSERT_TRUE(r.ok());
    // At 600 dpi, for example, brush pixel (5, 3) shows pattern pixel (2, 1).
    ExpectPixels(r.rb(), 32, [&](ULONG x, ULONG y) { return PatternPixel(rows, x / c.scale, y / c.scale); });
    EXPECT_EQ(r.rb()->PatternWidth, 8u);
    EXPECT_EQ(r.rb()->PatternHeight, 8u);
    // Only the first row byte of the kept copy is compared with the source pattern.
    EXPECT_EQ(std::memcmp(r.rb()->PatternCopy, r.pattern().Row(0), 1), 0);
  }
}

TEST(Patterns, KnownDithersAt1200DpiTakeTheDiagonalReplacements) {
  struct Case {
    std::vector<BYTE> rows;
    std::function<bool(int, int)> black;
  };
  // True within one pixel of the diagonal through (line, 0), wrapping every 32. Adding 32 before
  // the second modulo keeps C++'s negative remainders in range. For c=3 and line=4, (c-line) gives
  // 31, but (line-c) gives 1, so the pixel is on the line.
  auto onLine = [](int c, int line) { return ((c - line) % 32 + 32) % 32 <= 1 || ((line - c) % 32 + 32) % 32 <= 1; };
  const Case cases[] = {
      {{0x77, 0xBB, 0xDD, 0xEE, 0x77, 0xBB, 0xDD, 0xEE}, [&](int c, int r) { return onLine(c, r); }},
      {{0xEE, 0xDD, 0xBB, 0x77, 0x77, 0xBB, 0xDD, 0xEE}, [&](int c, int r) { return onLine(c, 31 - r); }},
      {{0x7E, 0xAD, 0xDA, 0xE7, 0xE7, 0xDA, 0xAD, 0x7E},
       [&](int c, int r) { return onLine(c, r) || onLine(c, 31 - r); }},
  };
  PdevOptions o;
  o.resolutionId = RESOLUTION_1200;
  HookDevice dev(o);
  for (const Case& c : cases) {
    Realization r(dev, c.rows);
    ASSERT_TRUE(r.ok());
    ExpectPixels(r.rb(), 32, [&](ULONG x, ULONG y) { return !c.black(int(x), int(y)); });
  }
}

// Pure black on white needs no halftoning: the pattern is only magnified by 2.
TEST(TwoColourBrushes, BlackOnWhiteIsUsedUnchanged) {
  HookDevice dev;
  Realization r(dev, kChecker, kBlack, kWhite);
  ASSERT_TRUE(r.ok());
  ExpectPixels(r.rb(), 32, [](ULONG x, ULONG y) { return PatternPixel(kChecker, x / 2, y / 2); });
}

TEST(TwoColourBrushes, RedOnWhiteIsHalftonedWithGreys76And255) {
  HookDevice dev;
  Realization r(dev, kChecker, kRed, kWhite);
  ASSERT_TRUE(r.ok());
  // The pattern's 1 bits are white (grey 255); its 0 bits show grey 76.
  ExpectPixels(r.rb(), 32, [](ULONG x, ULONG y) {
    // A pixel prints white when its grey reaches the screen threshold at that position; the screen
    // tile repeats every 16 pixels.
    return PatternPixel(kChecker, x / 2, y / 2) ? 1 : int(76 >= BrushThreshold16[y % 16][x % 16]);
  });
}

TEST(TwoColourBrushes, At1200DpiAnOrdinaryBrushBecomes96By96) {
  PdevOptions o;
  o.resolutionId = RESOLUTION_1200;
  HookDevice dev(o);
  // 96 is the least common multiple of the 32-pixel magnified pattern and the 24-pixel screen, so
  // the brush tiles seamlessly.
  Realization r(dev, kChecker, kRed, 0x808080);  // greys 76 and 128
  ASSERT_TRUE(r.ok());
  ExpectPixels(r.rb(), 96, [](ULONG x, ULONG y) {
    BYTE grey = PatternPixel(kChecker, (x % 32) / 4, (y % 32) / 4) ? 128 : 76;
    return int(grey >= BrushThreshold24[y % 24][x % 24]);
  });
}

// The four sparse dither patterns scale both of the brush's greys by tenths/10 before halftoning,
// and at 1200 dpi they still use the 16-pixel screen.
TEST(TwoColourBrushes, SparseDitherClassesDarkenBothGreys) {
  struct Case {
    std::vector<BYTE> rows;
    ULONG tenths;
    DWORD resolution;
    ULONG scale;
  };
  const std::vector<BYTE> class256 = {0x7F, 0xFF, 0xF7, 0xFF, 0x7F, 0xFF, 0xF7, 0xFF};
  const Case cases[] = {
      {{0x7F, 0xFF, 0xFF, 0xFF, 0xF7, 0xFF, 0xFF, 0xFF}, 4, RESOLUTION_600, 2},
      {class256, 5, RESOLUTION_600, 2},
      {{0x77, 0xFF, 0xDD, 0xFF, 0x77, 0xFF, 0xDD, 0xFF}, 6, RESOLUTION_600, 2},
      {{0x77, 0xDD, 0x77, 0xDD, 0x77, 0xDD, 0x77, 0xDD}, 7, RESOLUTION_600, 2},
      // At 1200 dpi these classes stay 32 x 32.
      {class256, 5, RESOLUTION_1200, 4},
  };
  const ULONG grey200 = 0xC8C8C8, grey150 = 0x969696;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tenths);
    PdevOptions o;
    o.resolutionId = c.resolution;
    HookDevice dev(o);
    Realization r(dev, c.rows, grey200, grey150);
    ASSERT_TRUE(r.ok());
    // Greys scaled down and truncated.
    const BYTE g0 = static_cast<BYTE>(200 * c.tenths / 10), g1 = static_cast<BYTE>(150 * c.tenths / 10);
    ExpectPixels(r.rb(), 32, [&](ULONG x, ULONG y) {
      BYTE grey = PatternPixel(c.rows, x / c.scale, y / c.scale) ? g1 : g0;
      return int(grey >= BrushThreshold16[y % 16][x % 16]);
    });
  }
}

// Here bit 0 is white and bit 1 black. If grey 255 were scaled like the others it would become 127
// and halftone, but the expected output keeps every 0 bit fully white.
TEST(TwoColourBrushes, WhiteStaysWhiteInASparseClass) {
  PdevOptions o;
  o.resolutionId = RESOLUTION_1200;
  HookDevice dev(o);
  // Class 256 with black and white entries in the wrong order: grey 255 is not darkened.
  const std::vector<BYTE> rows = {0x7F, 0xFF, 0xF7, 0xFF, 0x7F, 0xFF, 0xF7, 0xFF};
  Realization r(dev, rows, kWhite, kBlack);
  ASSERT_TRUE(r.ok());
  ExpectPixels(r.rb(), 32, [&](ULONG x, ULONG y) { return PatternPixel(rows, x / 4, y / 4) ? 0 : 1; });
}

// Each refusal comes from one changed input: no pattern, a 16-pixel-wide pattern, an 8bpp pattern,
// a mask, or the job flag. The final call with the same brush and pattern succeeds, showing the
// inputs were otherwise acceptable.
TEST(Realization, RefusesWhatGdiMustRealiseItself) {
  HookDevice dev;
  Surface wide(BMF_1BPP, 16, 8), deep(BMF_8BPP, 8, 8), mask(BMF_1BPP, 8, 8);
  BrushSpec spec;
  spec.kind = BrushKind::Pattern;
  spec.pattern = wide.hsurf();
  BRUSHOBJ* pbo = eng::CreateBrush(spec, dev.band().so());
  Surface ok(BMF_1BPP, 8, 8);
  EXPECT_FALSE(DrvRealizeBrush(pbo, dev.so(), nullptr, nullptr, nullptr, 7));
  EXPECT_FALSE(DrvRealizeBrush(pbo, dev.so(), wide.so(), nullptr, nullptr, 7));
  EXPECT_FALSE(DrvRealizeBrush(pbo, dev.so(), deep.so(), nullptr, nullptr, 7));
  EXPECT_FALSE(DrvRealizeBrush(pbo, dev.so(), ok.so(), mask.so(), nullptr, 7));
  // Clearing the flag again lets the next call isolate it as the sole cause of the refusal.
  dev.pdev()->JobFlags |= JOB_APP_BRUSHES;
  EXPECT_FALSE(DrvRealizeBrush(pbo, dev.so(), ok.so(), nullptr, nullptr, 7));
  dev.pdev()->JobFlags &= ~JOB_APP_BRUSHES;
  EXPECT_TRUE(DrvRealizeBrush(pbo, dev.so(), ok.so(), nullptr, nullptr, 7));
  SURFOBJ foreign{};
  // Cleared first, so the check sees only the code set by this call.
  SetLastError(0);
  EXPECT_FALSE(DrvRealizeBrush(pbo, &foreign, ok.so(), nullptr, nullptr, 7));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  eng::DeleteBrush(pbo);
}

// Any height other than 8 is refused, and pvRbrush must stay null so that no half-built
// realisation is left on the brush.
TEST(Realization, ShortAndTallPatternsAreLeftToGdi) {
  HookDevice dev;
  for (LONG h : {1, 2, 4, 7, 9, 16}) {
    SCOPED_TRACE(h);
    // A bitmap of exactly h rows: reading an eighth row would run past it.
    Surface pattern(BMF_1BPP, 8, h);
    BrushSpec spec;
    spec.kind = BrushKind::Pattern;
    spec.pattern = pattern.hsurf();
    BRUSHOBJ* pbo = eng::CreateBrush(spec, dev.band().so());
    EXPECT_FALSE(DrvRealizeBrush(pbo, dev.so(), pattern.so(), nullptr, nullptr, 7));
    EXPECT_EQ(pbo->pvRbrush, nullptr);
    eng::DeleteBrush(pbo);
  }
}

TEST(Realization, BottomUpPatternsAreCopiedTopRowFirst) {
  HookDevice dev;
  const std::vector<BYTE> rows = {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80};
  // The width of 4 is the row length in bytes, which appears again as PatternRowBytes.
  HBITMAP hbm = EngCreateBitmap(SIZEL{8, 8}, 4, BMF_1BPP, 0, nullptr);  // bottom-up
  SURFOBJ* so = EngLockSurface(reinterpret_cast<HSURF>(hbm));
  ASSERT_LT(so->lDelta, 0);
  // pvScan0 addresses the top row, and the negative lDelta steps each following row downward in
  // memory.
  for (int y = 0; y < 8; ++y) static_cast<BYTE*>(so->pvScan0)[y * so->lDelta] = rows[y];
  BrushSpec spec;
  spec.kind = BrushKind::Pattern;
  spec.pattern = reinterpret_cast<HSURF>(hbm);
  BRUSHOBJ* pbo = eng::CreateBrush(spec, dev.band().so());
  ASSERT_TRUE(DrvRealizeBrush(pbo, dev.so(), so, nullptr, nullptr, 7));
  auto* rb = static_cast<const REALIZED_BRUSH*>(pbo->pvRbrush);
  EXPECT_EQ(rb->PatternRowBytes, 4u);
  // In the kept copy, rows are PatternRowBytes apart and top row first, whatever the source's
  // orientation.
  const BYTE* copy = reinterpret_cast<const BYTE*>(rb) + offsetof(REALIZED_BRUSH, PatternCopy);
  for (int y = 0; y < 8; ++y) EXPECT_EQ(copy[y * 4], rows[y]);
  ExpectPixels(rb, 32, [&](ULONG x, ULONG y) { return PatternPixel(rows, x / 2, y / 2); });
  eng::DeleteBrush(pbo);
  // The surface is unlocked before it is deleted.
  EngUnlockSurface(so);
  EngDeleteSurface(reinterpret_cast<HSURF>(hbm));
}

TEST(Realization, GdiAsksForTheDriversBrushThroughTheEngine) {
  HookDevice dev;
  BrushSpec spec;
  spec.kind = BrushKind::Hatch;
  spec.hatch = HS_HORIZONTAL;
  spec.color = kBlack;
  BRUSHOBJ* pbo = eng::CreateBrush(spec, dev.band().so());
  // No realisation exists yet, so the engine has to obtain one from the driver to answer this
  // call.
  auto* rb = static_cast<const REALIZED_BRUSH*>(BRUSHOBJ_pvGetRbrush(pbo));
  ASSERT_NE(rb, nullptr);
  // The horizontal hatch at 600 dpi gives one black row every 16, at row 8.
  ExpectPixels(rb, 32, [](ULONG, ULONG y) { return y % 16 != 8; });
  eng::DeleteBrush(pbo);
}

// Exactly the listed patterns get a class; anything else, even one bit away, gets 7.
TEST(DitherBrushes, IdentifiesEveryKnownRow) {
  struct Case {
    BYTE rows[8];
    ULONG expected;
  };
  const Case cases[] = {
      {{0x77, 0xBB, 0xDD, 0xEE, 0x77, 0xBB, 0xDD, 0xEE}, 0},   {{0x7F, 0xBF, 0xDF, 0xEF, 0xF7, 0xFB, 0xFD, 0xFE}, 0},
      {{0xEE, 0xDD, 0xBB, 0x77, 0x77, 0xBB, 0xDD, 0xEE}, 1},   {{0xF7, 0xFB, 0xFD, 0xFE, 0x7F, 0xBF, 0xDF, 0xEF}, 1},
      {{0x77, 0xAA, 0xDD, 0xAA, 0x77, 0xAA, 0xDD, 0xAA}, 2},   {{0x7E, 0xAD, 0xDA, 0xE7, 0xE7, 0xDA, 0xAD, 0x7E}, 2},
      {{0x7F, 0xFF, 0xFF, 0xFF, 0xF7, 0xFF, 0xFF, 0xFF}, 255}, {{0x7F, 0xFF, 0xF7, 0xFF, 0x7F, 0xFF, 0xF7, 0xFF}, 256},
      {{0x77, 0xFF, 0xDD, 0xFF, 0x77, 0xFF, 0xDD, 0xFF}, 257}, {{0x77, 0xDD, 0x77, 0xDD, 0x77, 0xDD, 0x77, 0xDD}, 258},
      // One bit away from a known row, and plain patterns.
      {{0x77, 0xBB, 0xDD, 0xEE, 0x77, 0xBB, 0xDD, 0xEF}, 7},   {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 7},
      {{0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}, 7},
  };
  // On failure, the first row byte identifies the case.
  for (const Case& c : cases) EXPECT_EQ(IdentifyDitherBrush(c.rows), c.expected) << int(c.rows[0]);
}

// Fixed rows of each table, so any change to the screen data fails here.
TEST(GreyScreens, TellingRows) {
  const BYTE t16row0[16] = {28, 93, 221, 253, 245, 213, 85, 21, 27, 95, 223, 255, 247, 215, 87, 23};
  const BYTE t16row3[16] = {236, 172, 44, 13, 3, 35, 163, 227, 235, 171, 43, 15, 4, 36, 164, 228};
  const BYTE t24row0[24] = {8, 13, 42, 84, 197, 240, 254, 251, 236, 194, 81, 38,
                            9, 14, 43, 85, 198, 241, 255, 251, 237, 195, 81, 39};
  const BYTE t24row5[24] = {242, 245, 217, 174, 61, 20, 5, 2, 16, 58, 172, 214,
                            243, 246, 218, 175, 62, 21, 4, 1, 15, 58, 171, 213};
  EXPECT_EQ(std::memcmp(BrushThreshold16[0], t16row0, 16), 0);
  EXPECT_EQ(std::memcmp(BrushThreshold16[3], t16row3, 16), 0);
  EXPECT_EQ(std::memcmp(BrushThreshold24[0], t24row0, 24), 0);
  EXPECT_EQ(std::memcmp(BrushThreshold24[5], t24row5, 24), 0);
}

TEST(GreyScreens, ClusteredDotStructure) {
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const int v = BrushThreshold16[y][x];
      // The minimum threshold of 1 keeps grey 0 entirely black, since 0 >= 1 is false.
      ASSERT_GE(v, 1);
      // The four 8 x 8 quadrants agree within 3, and each holds two dots half a cell apart.
      EXPECT_LE(std::abs(v - BrushThreshold16[(y + 8) % 16][x]), 3);
      EXPECT_LE(std::abs(v - BrushThreshold16[y][(x + 8) % 16]), 3);
      // qy and qx are the quadrant's origin, and the half-cell step wraps inside it: for y=6, qy=0
      // and (6+4)%8 = 2.
      const int qy = y / 8 * 8, qx = x / 8 * 8;
      EXPECT_LE(std::abs(v - BrushThreshold16[qy + (y + 4) % 8][qx + (x + 4) % 8]), 5);
    }
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 24; ++x) {
      const int v = BrushThreshold24[y][x];
      ASSERT_GE(v, 1);
      EXPECT_LE(std::abs(v - BrushThreshold24[(y + 12) % 24][x]), 1);
      EXPECT_LE(std::abs(v - BrushThreshold24[y][(x + 12) % 24]), 1);
      // The 24 table's top-left quarter repeats exactly in the bottom-right quarter.
      if (y < 12 && x < 12) {
        EXPECT_EQ(v, BrushThreshold24[y + 12][x + 12]);
      }
    }
}

TEST(GreyScreens, RunFromBlackToWhite) {
  // 128 bytes are 32 rows of 4 bytes, and 1152 bytes are 96 rows of 12 bytes.
  BYTE small[128], large[1152];
  HalftoneGray32(0, small);
  HalftoneGray96(0, large);
  // Grey 0 sets no bits and grey 255 sets every bit, which matches thresholds between 1 and 255.
  EXPECT_EQ(std::count(small, small + 128, 0x00), 128);
  EXPECT_EQ(std::count(large, large + 1152, 0x00), 1152);
  HalftoneGray32(255, small);
  HalftoneGray96(255, large);
  EXPECT_EQ(std::count(small, small + 128, 0xFF), 128);
  EXPECT_EQ(std::count(large, large + 1152, 0xFF), 1152);
}

}  // namespace
