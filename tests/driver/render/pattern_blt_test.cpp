// The pattern fills against a per-pixel reference built from the ternary raster-operation
// definition: bit (P << 2 | S << 1 | D) of the ROP3 is the result.
#include <winplat/gdi/engine_objects.h>

#include <memory>
#include <random>

#include "hooks_fixture.h"
#include "render/mono_strips.h"
#include "render/pattern_blt.h"

namespace {

using namespace hookstest;
namespace eng = winplat::engine;

// Twelve ROP4 codes, each with equal high and low bytes, whose result depends only on pattern and
// destination: the bits for S = 0 and S = 1 match. The reference can therefore pass 0 for the
// source.
const ROP4 kTableRops[] = {0xF0F0, 0x0F0F, 0xFAFA, 0xAFAF, 0x5F5F, 0xF5F5,
                           0x5A5A, 0xA5A5, 0x0505, 0x5050, 0xA0A0, 0x0A0A};

// The result lies in [0, b) even for negative a: FloorMod(-33, 32) = ((-1) + 32) % 32 = 31, where
// a plain % would give -1.
LONG FloorMod(LONG a, LONG b) { return ((a % b) + b) % b; }

// Rows are size / 8 bytes with no padding, so 32 gives 4 × 32 = 128 bytes and 96 gives 12 × 96 =
// 1152. The memset zeroes every field not set here.
std::unique_ptr<REALIZED_BRUSH> RandomBrush(ULONG size, std::mt19937& rng) {
  auto rb = std::make_unique<REALIZED_BRUSH>();
  std::memset(rb.get(), 0, sizeof(REALIZED_BRUSH));
  rb->Kind = 2;
  rb->Width = rb->Height = size;
  for (ULONG i = 0; i < size / 8 * size; ++i) rb->Bits[i] = static_cast<BYTE>(rng());
  return rb;
}

int BrushBit(const REALIZED_BRUSH* rb, LONG x, LONG y) {
  // Same row stride and most-significant-bit-first order as the brush bits written by RandomBrush.
  return (rb->Bits[y * (rb->Width / 8) + x / 8] >> (7 - x % 8)) & 1;
}

// The fill's meaning: pixel (x, y) takes the pattern's pixel (x + origin) modulo its size,
// whatever rectangle it lies in and wherever its 32-pixel word starts.
int PatternPixel(const REALIZED_BRUSH* rb, POINTL org, LONG x, LONG y) {
  // With origin {-33, -40} and a 32-pixel brush, pixel (0, 0) reads brush pixel (31, 24), since
  // FloorMod(-40, 32) = 24.
  return BrushBit(rb, FloorMod(x + org.x, static_cast<LONG>(rb->Width)),
                  FloorMod(y + org.y, static_cast<LONG>(rb->Height)));
}

// Picks one bit of the ROP3 by the three inputs. With 0x5A, p = 1, d = 0 selects bit 4, which is
// 1, the same as P xor D.
int Ternary(BYTE rop3, int p, int s, int d) { return (rop3 >> (p << 2 | s << 1 | d)) & 1; }

// Checks every pixel of the band, not just the target. A pixel outside the target's intersection
// with every clip rectangle must be unchanged. Overlapping rectangles compute the same value from
// d, so their order does not matter. Only the first three mismatches are reported one by one, and
// the total count is checked at the end.
void ExpectReference(const Surface& before, const Surface& after, const REALIZED_BRUSH* rb, POINTL org, ROP4 rop4,
                     const RECTL& target, const std::vector<RECTL>& rects) {
  int wrong = 0;
  for (LONG y = 0; y < after.h(); ++y)
    for (LONG x = 0; x < after.w(); ++x) {
      int d = before.Bit(x, y), expected = d;
      for (const RECTL& c : rects) {
        RECTL r = {std::max(c.left, target.left), std::max(c.top, target.top), std::min(c.right, target.right),
                   std::min(c.bottom, target.bottom)};
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom)
          expected = Ternary(static_cast<BYTE>(rop4), PatternPixel(rb, org, x, y), 0, d);
      }
      if (after.Bit(x, y) != expected && ++wrong <= 3)
        ADD_FAILURE() << "pixel " << x << "," << y << " rop " << std::hex << rop4 << std::dec << " target "
                      << target.left << ".." << target.right << " origin " << org.x << "," << org.y;
    }
  EXPECT_EQ(wrong, 0);
}

class PatternBltTest : public ::testing::Test {
 protected:
  // The band is exactly kWidth × kHeight, so the whole band is checked. before_ is a separate
  // bitmap not tied to the device and holds the untouched copy.
  PatternBltTest() : dev_(Options()), before_(BMF_1BPP, kWidth, kHeight) {}
  static PdevOptions Options() {
    PdevOptions o;
    o.bandW = kWidth;
    o.bandH = kHeight;
    return o;
  }
  // Writes the same random bytes to the band and to before_. 224 pixels make 28 bytes, exactly
  // seven 32-bit words, so no row has padding and every byte is randomised.
  void Randomize() {
    for (LONG y = 0; y < kHeight; ++y)
      for (LONG i = 0; i < kWidth / 8; ++i) dev_.band().Row(y)[i] = before_.Row(y)[i] = static_cast<BYTE>(rng_());
  }
  BOOL Fill(CLIPOBJ* pco, RECTL target, POINTL org, ROP4 rop4, const REALIZED_BRUSH* rb) {
    // The device surface lets the fill find the PDEV and its band. Only the clip, target, origin,
    // ROP4 and brush vary between calls.
    return PatternBlt(dev_.so(), nullptr, nullptr, pco, nullptr, &target, nullptr, nullptr, nullptr, &org, rop4, rb);
  }

  // 224 pixels is seven 32-bit words. The fixed seed makes every run draw the same bytes, so a
  // failure can be reproduced.
  static constexpr LONG kWidth = 224, kHeight = 6;
  std::mt19937 rng_{4711};
  HookDevice dev_;
  Surface before_;
};

// Lefts 0 to 63 cover every bit position in two consecutive words, and widths 1 to 100 cover spans
// inside one word and across up to four. Top and bottom rows lie outside the target, so they must
// survive.
TEST_F(PatternBltTest, EveryLeftEdgeAndWidthMatchesTheReference) {
  const POINTL origins[] = {{0, 0}, {32, 5}, {64, 31}, {7, 3}, {95, 95}, {-33, -40}, {31, 1}};
  for (ULONG size : {32u, 96u}) {
    auto rb = RandomBrush(size, rng_);
    for (LONG left = 0; left < 64; ++left)
      for (LONG width = 1; width <= 100; ++width) {
        // pick spreads the operations and origins over the cases. For left 1 and width 2, pick =
        // 103, which selects kTableRops[103 % 12 = 7] = 0xA5A5 and origins[(103 / 7) % 7 = 0] =
        // {0, 0}.
        const size_t pick = static_cast<size_t>(left * 101 + width);
        const ROP4 rop4 = kTableRops[pick % std::size(kTableRops)];
        const POINTL org = origins[(pick / 7) % std::size(origins)];
        const RECTL target = {left, 1, left + width, 5};
        Randomize();
        ASSERT_TRUE(Fill(nullptr, target, org, rop4, rb.get()));
        ExpectReference(before_, dev_.band(), rb.get(), org, rop4, target, {target});
        // Stops at the first failing case so that one error does not flood the output.
        if (HasFailure()) return;
      }
  }
}

TEST_F(PatternBltTest, EveryOperationAndOriginOnWordEdges) {
  // The edges sit on, just before and just after 32-bit word boundaries; {31, 2, 33, 3} straddles
  // one, and {63, 0, 64, 6} is a word's last pixel alone.
  const RECTL targets[] = {{0, 0, 32, 6},   {5, 0, 40, 6},    {31, 2, 33, 3},
                           {0, 0, 22, 6},   {40, 1, 200, 5},  {63, 0, 64, 6}};
  for (ULONG size : {32u, 96u}) {
    auto rb = RandomBrush(size, rng_);
    for (ROP4 rop4 : kTableRops)
      for (const RECTL& target : targets)
        for (POINTL org : {POINTL{0, 0}, POINTL{64, 17}, POINTL{13, 95}}) {
          Randomize();
          ASSERT_TRUE(Fill(nullptr, target, org, rop4, rb.get()));
          ExpectReference(before_, dev_.band(), rb.get(), org, rop4, target, {target});
        }
  }
}

TEST_F(PatternBltTest, ClipRectanglesLimitTheFill) {
  auto rb = RandomBrush(32, rng_);
  const RECTL target = {10, 1, 150, 5};
  struct Case {
    std::vector<RECTL> rects;
  };
  // Against target {10, 1, 150, 5}, the third case meets the target nowhere, so nothing may
  // change. In the fourth, {0, 0, 11, 2} leaves only pixel (10, 1), {149, 4, 151, 6} leaves only
  // (149, 4), and {33, 1, 34, 5} leaves a one-pixel column.
  const Case cases[] = {
      {{{0, 0, 60, 6}}},                                       // one rectangle (DC_RECT)
      {{{20, 0, 50, 3}, {70, 2, 120, 6}}},                     // complex
      {{{160, 0, 200, 6}, {0, 5, 224, 6}}},                    // wholly right of and below the target
      {{{0, 0, 11, 2}, {149, 4, 151, 6}, {33, 1, 34, 5}}},     // single pixels at the edges
  };
  for (const Case& c : cases) {
    CLIPOBJ* pco = eng::CreateClipFromRects(c.rects.data(), c.rects.size());
    Randomize();
    // 0x5A5A is pattern xor destination.
    ASSERT_TRUE(Fill(pco, target, POINTL{0, 0}, 0x5A5A, rb.get()));
    ExpectReference(before_, dev_.band(), rb.get(), POINTL{0, 0}, 0x5A5A, target, c.rects);
    EngDeleteClip(pco);
  }
}

TEST_F(PatternBltTest, InvertedPatternLeavesTheBrushAsItWas) {
  auto rb = RandomBrush(96, rng_);
  // Taken before the fill, so any inversion done for 0x0F0F can be shown not to be written back
  // into the caller's brush.
  const auto copy = std::make_unique<REALIZED_BRUSH>(*rb);
  Randomize();
  const RECTL target = {3, 0, 210, 6};
  ASSERT_TRUE(Fill(nullptr, target, POINTL{0, 0}, 0x0F0F, rb.get()));
  ExpectReference(before_, dev_.band(), rb.get(), POINTL{0, 0}, 0x0F0F, target, {target});
  // 96 × 12 bytes is the whole brush: 96 rows of 12 bytes.
  EXPECT_EQ(std::memcmp(copy->Bits, rb->Bits, 96 * 12), 0);
}

TEST_F(PatternBltTest, OperationsOutsideTheTableDrawNothing) {
  auto rb = RandomBrush(32, rng_);
  // These codes lie outside the table: a source copy, codes whose two bytes differ, all-zero and
  // all-one codes, and destination-only. The fill still reports success but leaves the band as it
  // was.
  for (ROP4 rop4 : {0xCCCCu, 0xB8B8u, 0x00F0u, 0xF0F1u, 0x0000u, 0xFFFFu, 0xAAAAu}) {
    Randomize();
    EXPECT_TRUE(Fill(nullptr, RECTL{0, 0, kWidth, kHeight}, POINTL{0, 0}, rop4, rb.get()));
    EXPECT_EQ(dev_.band().Pixels(), before_.Pixels()) << std::hex << rop4;
  }
}

TEST_F(PatternBltTest, TargetsOutsideTheBandAreCutToIt) {
  auto rb = RandomBrush(32, rng_);
  // Two targets overlap the band partly. {300, 0, 340, 6} lies wholly right of it, and {50, 4, 40,
  // 2} is inverted; both cut to an empty rectangle, so the reference expects no change.
  const RECTL targets[] = {{200, 2, 400, 9}, {-40, -3, 20, 2}, {300, 0, 340, 6}, {50, 4, 40, 2}};
  for (const RECTL& t : targets) {
    Randomize();
    EXPECT_TRUE(Fill(nullptr, t, POINTL{0, 0}, 0xF0F0, rb.get()));
    const RECTL inside = {std::max(t.left, LONG{0}), std::max(t.top, LONG{0}), std::min(t.right, kWidth),
                          std::min(t.bottom, kHeight)};
    ExpectReference(before_, dev_.band(), rb.get(), POINTL{0, 0}, 0xF0F0, inside, {inside});
  }
}

TEST_F(PatternBltTest, RefusesAForeignPdevOrBrush) {
  auto rb = RandomBrush(32, rng_);
  RECTL t = {0, 0, 10, 1};
  POINTL org = {0, 0};
  // A zeroed SURFOBJ does not lead to this test's PDEV, so the fill must fail.
  SURFOBJ foreign{};
  EXPECT_FALSE(PatternBlt(&foreign, nullptr, nullptr, nullptr, nullptr, &t, nullptr, nullptr, nullptr, &org, 0xF0F0,
                          rb.get()));
  // Widths 32 and 96 are accepted in the other tests; 0, 8, 64 and 128 must be refused.
  for (ULONG w : {0u, 8u, 64u, 128u}) {
    rb->Width = w;
    EXPECT_FALSE(Fill(nullptr, t, org, 0xF0F0, rb.get())) << w;
  }
  EXPECT_FALSE(Fill(nullptr, t, org, 0xF0F0, nullptr));
}

TEST_F(PatternBltTest, ARepeatedClipIdReusesTheRectangleList) {
  auto rb = RandomBrush(32, rng_);
  const RECTL first[] = {{0, 0, 10, 6}, {20, 0, 30, 6}};
  const RECTL other[] = {{100, 0, 110, 6}, {130, 0, 140, 6}};
  const RECTL target = {0, 0, kWidth, kHeight};
  CLIPOBJ* a = eng::CreateClipFromRects(first, 2);
  CLIPOBJ* b = eng::CreateClipFromRects(other, 2);
  // The cache only comes into play for a complex clip with a nonzero id, so both are checked
  // before anything else.
  ASSERT_EQ(a->iDComplexity, DC_COMPLEX);
  ASSERT_NE(a->iUniq, 0u);

  Randomize();
  ASSERT_TRUE(Fill(a, target, POINTL{0, 0}, 0xF0F0, rb.get()));
  // The list belongs to the PDEV and stays there after the fill; the HookDevice destructor frees
  // it.
  const CLIP_RECT_LIST* cache = dev_.pdev()->ClipCache;
  ASSERT_NE(cache, nullptr);
  EXPECT_EQ(cache->ClipId, a->iUniq);
  EXPECT_EQ(cache->Count, 2u);

  // A clip that carries the same id is not enumerated again: the first clip's rectangles
  // are drawn.
  const ULONG ownId = b->iUniq;
  b->iUniq = a->iUniq;
  Randomize();
  ASSERT_TRUE(Fill(b, target, POINTL{0, 0}, 0xF0F0, rb.get()));
  // The same list pointer shows it was neither rebuilt nor replaced.
  EXPECT_EQ(dev_.pdev()->ClipCache, cache);
  ExpectReference(before_, dev_.band(), rb.get(), POINTL{0, 0}, 0xF0F0, target, {first[0], first[1]});

  // Its own id replaces the list.
  b->iUniq = ownId;
  Randomize();
  ASSERT_TRUE(Fill(b, target, POINTL{0, 0}, 0xF0F0, rb.get()));
  ASSERT_NE(dev_.pdev()->ClipCache, nullptr);
  EXPECT_EQ(dev_.pdev()->ClipCache->ClipId, ownId);
  ExpectReference(before_, dev_.band(), rb.get(), POINTL{0, 0}, 0xF0F0, target, {other[0], other[1]});

  // A clip without an id is used once and not kept.
  b->iUniq = 0;
  Randomize();
  ASSERT_TRUE(Fill(b, target, POINTL{0, 0}, 0xF0F0, rb.get()));
  // An id of 0 leaves no list behind: the one cached for ownId is gone too.
  EXPECT_EQ(dev_.pdev()->ClipCache, nullptr);
  ExpectReference(before_, dev_.band(), rb.get(), POINTL{0, 0}, 0xF0F0, target, {other[0], other[1]});
  EngDeleteClip(a);
  EngDeleteClip(b);
}

// Row strides are rounded up to whole 4-byte words: 33 one-bit pixels need 5 bytes and get 8, one
// 24-bit pixel needs 3 and gets 4. A width of 0, or one whose stride would overflow, gives 0.
TEST(BitmapStride, RoundsRowsToWholeWords) {
  struct Case {
    ULONG format;
    LONG width;
    ULONG stride;
  };
  const Case cases[] = {
      {BMF_1BPP, 1, 4},     {BMF_1BPP, 32, 4},   {BMF_1BPP, 33, 8},  {BMF_1BPP, 4800, 600}, {BMF_4BPP, 9, 8},
      {BMF_8BPP, 5, 8},     {BMF_16BPP, 3, 8},   {BMF_24BPP, 1, 4},  {BMF_24BPP, 4800, 14400},
      {BMF_32BPP, 3, 12},   {BMF_JPEG, 33, 8},   {BMF_1BPP, 0, 0},   {BMF_32BPP, 0x7FFFFFFF, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ComputeBitmapStride(c.format, c.width), c.stride) << c.format << " " << c.width;
}

}  // namespace
