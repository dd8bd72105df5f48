// Where the drawing hooks send their work: a recording engine takes the place of the Eng*
// calls and notes which call was made, on which surface and with which brush origin.
#include <winplat/gdi/engine_objects.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>

#include "render/brush.h"
#include "hooks_fixture.h"

namespace {

using namespace hookstest;
namespace eng = winplat::engine;

// One engine call as a recorder saw it. Each recorder fills only the fields its call carries; the
// rest keep these defaults.
struct Call {
  std::string name;
  SURFOBJ* target = nullptr;
  SURFOBJ* source = nullptr;
  SURFOBJ* mask = nullptr;
  std::optional<POINTL> origin;  // brush, halftone or dither origin
  ULONG mode = 0;
  ROP4 rop4 = 0;
  RECTL dest{}, src{};
  CLIPOBJ* clip = nullptr;
  // Holds a by-value copy of the fields, so a test can read the bounds and complexity the engine
  // was given whatever happens to that clip afterwards.
  std::optional<CLIPOBJ> clipFields;  // as the engine saw them during the call
};
// Global so the free-function recorders can reach it. Each test or case clears it before calling a
// hook.
std::vector<Call> g_calls;

// Returns the stored element so the recorder can add its own fields. The reference is used only
// before the next push_back, which may reallocate the vector.
Call& Record(const char* name, SURFOBJ* target, POINTL* origin, CLIPOBJ* pco) {
  Call c;
  c.name = name;
  c.target = target;
  if (origin) c.origin = *origin;
  c.clip = pco;
  if (pco) c.clipFields = *pco;
  g_calls.push_back(c);
  return g_calls.back();
}

// Every recorder reports success and draws nothing, so the band stays white whenever a hook hands
// its work to the engine.
BOOL APIENTRY RecBitBlt(SURFOBJ* t, SURFOBJ* s, SURFOBJ* m, CLIPOBJ* pco, XLATEOBJ*, RECTL* d, POINTL*, POINTL*,
                        BRUSHOBJ*, POINTL* o, ROP4 rop4) {
  Call& c = Record("EngBitBlt", t, o, pco);
  c.source = s, c.mask = m, c.rop4 = rop4;
  if (d) c.dest = *d;
  return TRUE;
}
BOOL APIENTRY RecCopyBits(SURFOBJ* t, SURFOBJ* s, CLIPOBJ* pco, XLATEOBJ*, RECTL* d, POINTL*) {
  Call& c = Record("EngCopyBits", t, nullptr, pco);
  c.source = s;
  if (d) c.dest = *d;
  return TRUE;
}
BOOL APIENTRY RecStretchBlt(SURFOBJ* t, SURFOBJ* s, SURFOBJ* m, CLIPOBJ* pco, XLATEOBJ*, COLORADJUSTMENT*, POINTL* o,
                            RECTL* d, RECTL* sr, POINTL*, ULONG mode) {
  Call& c = Record("EngStretchBlt", t, o, pco);
  c.source = s, c.mask = m, c.mode = mode;
  if (d) c.dest = *d;
  if (sr) c.src = *sr;
  return TRUE;
}
BOOL APIENTRY RecPlgBlt(SURFOBJ* t, SURFOBJ*, SURFOBJ*, CLIPOBJ* pco, XLATEOBJ*, COLORADJUSTMENT*, POINTL* o,
                        POINTFIX*, RECTL*, POINTL*, ULONG) {
  Record("EngPlgBlt", t, o, pco);
  return TRUE;
}
BOOL APIENTRY RecAlphaBlend(SURFOBJ* t, SURFOBJ*, CLIPOBJ* pco, XLATEOBJ*, RECTL*, RECTL*, BLENDOBJ*) {
  Record("EngAlphaBlend", t, nullptr, pco);
  return TRUE;
}
BOOL APIENTRY RecGradientFill(SURFOBJ* t, CLIPOBJ* pco, XLATEOBJ*, TRIVERTEX*, ULONG, PVOID, ULONG, RECTL*, POINTL* o,
                              ULONG) {
  Record("EngGradientFill", t, o, pco);
  return TRUE;
}
BOOL APIENTRY RecTransparentBlt(SURFOBJ* t, SURFOBJ*, CLIPOBJ* pco, XLATEOBJ*, RECTL*, RECTL*, ULONG, ULONG) {
  Record("EngTransparentBlt", t, nullptr, pco);
  return TRUE;
}
BOOL APIENTRY RecPaint(SURFOBJ* t, CLIPOBJ* pco, BRUSHOBJ*, POINTL* o, MIX) {
  Record("EngPaint", t, o, pco);
  return TRUE;
}
BOOL APIENTRY RecFillPath(SURFOBJ* t, PATHOBJ*, CLIPOBJ* pco, BRUSHOBJ*, POINTL* o, MIX, FLONG) {
  Record("EngFillPath", t, o, pco);
  return TRUE;
}
BOOL APIENTRY RecStrokePath(SURFOBJ* t, PATHOBJ*, CLIPOBJ* pco, XFORMOBJ*, BRUSHOBJ*, POINTL* o, LINEATTRS*, MIX) {
  Record("EngStrokePath", t, o, pco);
  return TRUE;
}
BOOL APIENTRY RecStrokeAndFillPath(SURFOBJ* t, PATHOBJ*, CLIPOBJ* pco, XFORMOBJ*, BRUSHOBJ*, LINEATTRS*, BRUSHOBJ*,
                                   POINTL* o, MIX, FLONG) {
  Record("EngStrokeAndFillPath", t, o, pco);
  return TRUE;
}
BOOL APIENTRY RecLineTo(SURFOBJ* t, CLIPOBJ* pco, BRUSHOBJ*, LONG, LONG, LONG, LONG, RECTL*, MIX) {
  Record("EngLineTo", t, nullptr, pco);
  return TRUE;
}
BOOL APIENTRY RecTextOut(SURFOBJ* t, STROBJ*, FONTOBJ*, CLIPOBJ* pco, RECTL*, RECTL*, BRUSHOBJ*, BRUSHOBJ*, POINTL* o,
                         MIX) {
  Record("EngTextOut", t, o, pco);
  return TRUE;
}

// Filled by position, so the recorders must follow DRAWING_ENGINE's field order. The fixture
// installs this table in g_Engine.
const DRAWING_ENGINE kRecorder = {
    RecBitBlt, RecCopyBits, RecStretchBlt, RecPlgBlt,     RecAlphaBlend,        RecGradientFill, RecTransparentBlt,
    RecPaint,  RecFillPath, RecStrokePath, RecStrokeAndFillPath, RecLineTo,     RecTextOut,
};

enum class Source { None, OneBit, Colour };
// Unrealisable is a patterned brush whose pvRbrush is null.
enum class Brush { Solid, Realised, Unrealisable };
enum class Where { Band, Watermark, Nowhere };

// The band starts 1000 rows down the page; the halftone cell is 16. GDI passes origins in
// band terms, which the hooks hand on; where there is none, the page's origin as seen from
// the band stands in, -(band mod 16).
constexpr LONG kBandTop = 1000;
const POINTL kCallerOrigin = {3, 5};
// -(1000 mod 16) = -8, since 1000 = 62 × 16 + 8. x stays 0 because BandOriginX is 0.
const POINTL kBandAlone = {0, -8};

class RoutingTest : public ::testing::Test {
 protected:
  // realised_ is zeroed, so its bits are all 0, which is black with the device's palette. The band
  // origin is set once here; the stroke-clip test overrides it per case.
  RoutingTest() : dev_(Options()), oneBit_(BMF_1BPP, 16, 16), colour_(BMF_24BPP, 16, 16), mask_(BMF_1BPP, 16, 16) {
    g_Engine = kRecorder;
    g_calls.clear();
    dev_.pdev()->BandOriginY = kBandTop;
    std::memset(&realised_, 0, sizeof(realised_));
    realised_.Kind = 2;
    realised_.Width = realised_.Height = 32;  // all black
  }
  static PdevOptions Options() {
    PdevOptions o;
    o.watermark = true;
    return o;
  }
  SURFOBJ* SourceOf(Source s) {
    return s == Source::None ? nullptr : s == Source::OneBit ? oneBit_.so() : colour_.so();
  }
  BRUSHOBJ* BrushOf(Brush b) {
    // Both brushes are rebuilt on each call. The patterned one has iSolidColor 0xFFFFFFFF, and its
    // pvRbrush points to realised_ only for Brush::Realised.
    solid_ = BRUSHOBJ{1, nullptr, 0};
    pattern_ = BRUSHOBJ{0xFFFFFFFF, b == Brush::Realised ? &realised_ : nullptr, 0};
    return b == Brush::Solid ? &solid_ : &pattern_;
  }
  // Tests call this only with Band or Watermark; a case expecting no engine call skips it.
  SURFOBJ* SurfaceOf(Where w) { return w == Where::Band ? dev_.band().so() : dev_.watermark()->so(); }
  // Counts 0 bits, which are black with the device's palette.
  size_t BlackOnBand() const {
    size_t n = 0;
    for (LONG y = 0; y < dev_.band().h(); ++y)
      for (LONG x = 0; x < dev_.band().w(); ++x) n += dev_.band().Bit(x, y) == 0;
    return n;
  }

  // Public for the hook calls in the case tables.
 public:
  // Declared first, so it is destroyed last and puts back the engine table after dev_ and the
  // surfaces are gone.
  EngineTableGuard guard_;
  HookDevice dev_;
  Surface oneBit_, colour_, mask_;
  REALIZED_BRUSH realised_;
  BRUSHOBJ solid_{}, pattern_{};
};

void ExpectOrigin(const std::optional<POINTL>& got, const std::optional<POINTL>& want) {
  // ASSERT here returns only from this helper, so the test goes on to its next checks.
  ASSERT_EQ(got.has_value(), want.has_value());
  if (want) {
    EXPECT_EQ(got->x, want->x);
    EXPECT_EQ(got->y, want->y);
  }
}

TEST_F(RoutingTest, BitBlt) {
  struct Case {
    const char* what;
    Source source;
    ROP4 rop4;
    Brush brush;
    bool mask;
    bool watermark;
    bool noBanding;
    bool callerOrigin;
    // Expected: the engine calls in order (a leading "strip" marks a stretch into the
    // temporary one-bit bitmap), where the last one draws and with which origin;
    // Nowhere with no calls means the driver's own pattern fill drew on the band.
    std::vector<std::string> calls;
    Where where;
    std::optional<POINTL> origin;
    ULONG mode;
  };
  const std::optional<POINTL> none;
  // Realised brushes with table operations and no mask or source are drawn by the driver on the
  // band itself, even while the watermark is being drawn. Every other patterned or solid case goes
  // to EngBitBlt with the caller's origin. Colour copies go to EngStretchBlt in HALFTONE with the
  // band's own origin, even when the caller gave one. A colour source with a mask or another
  // operation is first halftoned into a strip.
  const Case cases[] = {
      {"pattern copy", Source::None, 0xF0F0, Brush::Realised, false, false, false, true, {}, Where::Nowhere, none, 0},
      {"pattern fill while the watermark is drawn", Source::None, 0xF0F0, Brush::Realised, false, true, false, true,
       {}, Where::Nowhere, none, 0},
      {"pattern xnor", Source::None, 0xA5A5, Brush::Realised, false, false, false, true, {}, Where::Nowhere, none, 0},
      {"pattern with a mask", Source::None, 0xF0F0, Brush::Realised, true, false, false, true, {"EngBitBlt"},
       Where::Band, kCallerOrigin, 0},
      {"solid brush", Source::None, 0xF0F0, Brush::Solid, false, false, false, true, {"EngBitBlt"}, Where::Band,
       kCallerOrigin, 0},
      {"solid brush on the watermark", Source::None, 0xF0F0, Brush::Solid, false, true, false, true, {"EngBitBlt"},
       Where::Watermark, kCallerOrigin, 0},
      {"brush the driver did not realise", Source::None, 0xF0F0, Brush::Unrealisable, false, false, false, true,
       {"EngBitBlt"}, Where::Band, kCallerOrigin, 0},
      {"operation without the pattern", Source::None, 0x5555, Brush::Realised, false, false, false, true,
       {"EngBitBlt"}, Where::Band, kCallerOrigin, 0},
      {"pattern and one-bit source", Source::OneBit, 0xB8B8, Brush::Realised, false, false, false, true,
       {"EngBitBlt"}, Where::Band, kCallerOrigin, 0},
      {"one-bit copy", Source::OneBit, 0xCCCC, Brush::Solid, false, true, false, false, {"EngBitBlt"},
       Where::Watermark, kBandAlone, 0},
      {"colour copy", Source::Colour, 0xCCCC, Brush::Solid, false, false, false, true, {"EngStretchBlt"},
       Where::Band, kBandAlone, HALFTONE},
      {"colour copy on the watermark", Source::Colour, 0xCCCC, Brush::Solid, false, true, false, true,
       {"EngStretchBlt"}, Where::Watermark, kBandAlone, HALFTONE},
      {"colour copy, mask operation without a mask", Source::Colour, 0xCCAA, Brush::Solid, false, false, false, true,
       {"EngStretchBlt"}, Where::Band, kBandAlone, HALFTONE},
      {"colour copy through a mask", Source::Colour, 0xCCAA, Brush::Solid, true, false, false, true,
       {"strip", "EngBitBlt"}, Where::Band, kCallerOrigin, 0},
      {"colour xor", Source::Colour, 0x6666, Brush::Solid, false, true, false, true, {"strip", "EngBitBlt"},
       Where::Watermark, kCallerOrigin, 0},
      {"one band: the caller's origin", Source::None, 0xF0F0, Brush::Solid, false, false, true, true, {"EngBitBlt"},
       Where::Band, kCallerOrigin, 0},
      {"one band, no origin", Source::None, 0xF0F0, Brush::Solid, false, false, true, false, {"EngBitBlt"},
       Where::Band, none, 0},
      {"one band, colour copy", Source::Colour, 0xCCCC, Brush::Solid, false, false, true, false, {"EngStretchBlt"},
       Where::Band, none, HALFTONE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_calls.clear();
    dev_.band().Fill(0xFF);
    dev_.pdev()->DrawingWatermark = c.watermark;
    // noBanding set means the page is one band; those cases expect the caller's origin, or none,
    // instead of the band's.
    dev_.pdev()->noBanding = c.noBanding;
    // 16 × 8 = 128 pixels, the count expected when the driver fills them with the all-black brush.
    RECTL target = {8, 4, 24, 12};
    POINTL src = {0, 0}, maskAt = {0, 0}, org = kCallerOrigin;
    EXPECT_TRUE(DrvBitBlt(dev_.so(), SourceOf(c.source), c.mask ? mask_.so() : nullptr, nullptr, nullptr, &target,
                          &src, &maskAt, BrushOf(c.brush), c.callerOrigin ? &org : nullptr, c.rop4));
    ASSERT_EQ(g_calls.size(), c.calls.size());
    if (c.calls.empty()) {
      EXPECT_EQ(BlackOnBand(), 16u * 8u);  // the realised brush is all black
      continue;
    }
    // A recorded engine call draws nothing, so a band that is still white shows the driver did not
    // also draw on it itself.
    EXPECT_EQ(BlackOnBand(), 0u);
    for (size_t i = 0; i < c.calls.size(); ++i) {
      if (c.calls[i] == "strip") {
        EXPECT_EQ(g_calls[i].name, "EngStretchBlt");
        EXPECT_EQ(g_calls[i].mode, static_cast<ULONG>(HALFTONE));
        EXPECT_EQ(g_calls[i + 1].source, g_calls[i].target);  // the engine combines the strip
        // The strip starts at the target's corner {8, 4}, so the page origin seen from it is x =
        // -8 and y = -((1000 + 4) mod 16) = -12.
        ExpectOrigin(g_calls[i].origin, POINTL{-8, -12});      // the strip's screen keeps to the page
      } else {
        EXPECT_EQ(g_calls[i].name, c.calls[i]);
      }
    }
    // The last call is the one that draws, so its surface and origin are what the case describes.
    const Call& last = g_calls.back();
    EXPECT_EQ(last.target, SurfaceOf(c.where));
    ExpectOrigin(last.origin, c.origin);
    if (c.mode) {
      EXPECT_EQ(last.mode, c.mode);
    }
    if (last.name == "EngBitBlt") {
      // The operation and mask pass to the engine unchanged.
      EXPECT_EQ(last.rop4, c.rop4);
      EXPECT_EQ(last.mask, c.mask ? mask_.so() : nullptr);
    }
  }
}

// Each hook must reach exactly one engine call. followsWatermark marks the hooks that move to the
// watermark surface while it is drawn; the others stay on the band. A colour DrvStretchBlt is
// switched to HALFTONE although COLORONCOLOR was asked, while a one-bit one keeps BLACKONWHITE.
// DrvLineTo has no origin parameter, so it is expected to pass none.
TEST_F(RoutingTest, OtherHooks) {
  struct Case {
    const char* what;
    std::function<BOOL(RoutingTest&, POINTL*)> call;
    const char* engineCall;
    bool followsWatermark;
    std::optional<POINTL> origin;  // none: the call passes none
    ULONG mode;
  };
  const std::optional<POINTL> none;
  const Case cases[] = {
      {"DrvPaint", [](RoutingTest& t, POINTL* o) { return DrvPaint(t.dev_.so(), nullptr, &t.solid_, o, 0x0D0D); },
       "EngPaint", true, kCallerOrigin, 0},
      {"DrvFillPath",
       [](RoutingTest& t, POINTL* o) {
         return DrvFillPath(t.dev_.so(), nullptr, nullptr, &t.solid_, o, 0x0D0D, FP_ALTERNATEMODE);
       },
       "EngFillPath", true, kCallerOrigin, 0},
      {"DrvStrokeAndFillPath",
       [](RoutingTest& t, POINTL* o) {
         return DrvStrokeAndFillPath(t.dev_.so(), nullptr, nullptr, nullptr, &t.solid_, nullptr, &t.solid_, o, 0x0D0D,
                                     FP_WINDINGMODE);
       },
       "EngStrokeAndFillPath", true, kCallerOrigin, 0},
      {"DrvStrokePath",
       [](RoutingTest& t, POINTL* o) {
         return DrvStrokePath(t.dev_.so(), nullptr, nullptr, nullptr, &t.solid_, o, nullptr, 0x0D0D);
       },
       "EngStrokePath", true, kCallerOrigin, 0},
      {"DrvLineTo",
       [](RoutingTest& t, POINTL*) { return DrvLineTo(t.dev_.so(), nullptr, &t.solid_, 0, 0, 5, 5, nullptr, 0x0D0D); },
       "EngLineTo", false, none, 0},
      {"DrvTextOut",
       [](RoutingTest& t, POINTL* o) {
         return DrvTextOut(t.dev_.so(), nullptr, nullptr, nullptr, nullptr, nullptr, &t.solid_, nullptr, o, 0x0D0D);
       },
       "EngTextOut", true, kCallerOrigin, 0},
      {"DrvCopyBits, one bit",
       [](RoutingTest& t, POINTL*) {
         RECTL d = {0, 0, 8, 8};
         POINTL s = {0, 0};
         return DrvCopyBits(t.dev_.so(), t.oneBit_.so(), nullptr, nullptr, &d, &s);
       },
       "EngCopyBits", true, none, 0},
      {"DrvCopyBits, colour",
       [](RoutingTest& t, POINTL*) {
         RECTL d = {0, 0, 8, 8};
         POINTL s = {0, 0};
         // A colour copy is turned into a halftoned stretch, which gets the band's own origin
         // because DrvCopyBits carries none.
         return DrvCopyBits(t.dev_.so(), t.colour_.so(), nullptr, nullptr, &d, &s);
       },
       "EngStretchBlt", true, kBandAlone, HALFTONE},
      {"DrvStretchBlt, colour",
       [](RoutingTest& t, POINTL* o) {
         RECTL d = {0, 0, 8, 8}, s = {0, 0, 16, 16};
         return DrvStretchBlt(t.dev_.so(), t.colour_.so(), nullptr, nullptr, nullptr, nullptr, o, &d, &s, nullptr,
                              COLORONCOLOR);
       },
       "EngStretchBlt", true, kCallerOrigin, HALFTONE},
      {"DrvStretchBlt, one bit",
       [](RoutingTest& t, POINTL* o) {
         RECTL d = {0, 0, 8, 8}, s = {0, 0, 16, 16};
         return DrvStretchBlt(t.dev_.so(), t.oneBit_.so(), nullptr, nullptr, nullptr, nullptr, o, &d, &s, nullptr,
                              BLACKONWHITE);
       },
       "EngStretchBlt", true, kCallerOrigin, BLACKONWHITE},
      {"DrvPlgBlt",
       [](RoutingTest& t, POINTL* o) {
         POINTFIX corners[3] = {};
         return DrvPlgBlt(t.dev_.so(), t.colour_.so(), nullptr, nullptr, nullptr, nullptr, o, corners, nullptr,
                          nullptr, HALFTONE);
       },
       "EngPlgBlt", false, kCallerOrigin, 0},
      {"DrvAlphaBlend",
       [](RoutingTest& t, POINTL*) {
         return DrvAlphaBlend(t.dev_.so(), t.colour_.so(), nullptr, nullptr, nullptr, nullptr, nullptr);
       },
       "EngAlphaBlend", false, none, 0},
      {"DrvGradientFill",
       [](RoutingTest& t, POINTL* o) {
         return DrvGradientFill(t.dev_.so(), nullptr, nullptr, nullptr, 0, nullptr, 0, nullptr, o,
                                GRADIENT_FILL_RECT_H);
       },
       "EngGradientFill", false, kCallerOrigin, 0},
      {"DrvTransparentBlt",
       [](RoutingTest& t, POINTL*) {
         return DrvTransparentBlt(t.dev_.so(), t.colour_.so(), nullptr, nullptr, nullptr, nullptr, 0, 0);
       },
       "EngTransparentBlt", false, none, 0},
  };
  for (const Case& c : cases)
    for (bool watermark : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (watermark ? " while drawing the watermark" : ""));
      g_calls.clear();
      dev_.pdev()->DrawingWatermark = watermark;
      POINTL org = kCallerOrigin;
      EXPECT_TRUE(c.call(*this, &org));
      ASSERT_EQ(g_calls.size(), 1u);
      EXPECT_EQ(g_calls[0].name, c.engineCall);
      EXPECT_EQ(g_calls[0].target, SurfaceOf(watermark && c.followsWatermark ? Where::Watermark : Where::Band));
      ExpectOrigin(g_calls[0].origin, c.origin);
      if (c.mode) {
        EXPECT_EQ(g_calls[0].mode, c.mode);
      }
    }
  // Mid grey is halftoned rather than given a solid colour, and glyphs are asked for as bitmaps.
  EXPECT_EQ(DrvDitherColor(reinterpret_cast<DHPDEV>(dev_.pdev()), DM_MONOCHROME, 0x808080, nullptr),
            static_cast<ULONG>(DCR_HALFTONE));
  EXPECT_EQ(DrvGetGlyphMode(reinterpret_cast<DHPDEV>(dev_.pdev()), nullptr), static_cast<ULONG>(FO_GLYPHBITS));
}

TEST_F(RoutingTest, ColourSourcesAreCutAtTheSourceBitmap) {
  struct Case {
    RECTL dest;
    POINTL at;
    RECTL expectDest, expectSrc;
  };
  // The source bitmap is 16 x 16.
  const Case cases[] = {
      {{10, 10, 30, 20}, {4, 2}, {10, 10, 22, 20}, {4, 2, 16, 12}},  // right only
      {{10, 10, 20, 30}, {2, 4}, {10, 10, 20, 22}, {2, 4, 12, 16}},  // bottom only
      {{0, 0, 40, 40}, {0, 0}, {0, 0, 16, 16}, {0, 0, 16, 16}},      // both
      {{5, 5, 15, 15}, {6, 6}, {5, 5, 15, 15}, {6, 6, 16, 16}},      // just inside
  };
  for (const Case& c : cases) {
    // DrvCopyBits and a source-copy DrvBitBlt must cut the same way.
    for (int hook = 0; hook < 2; ++hook) {
      g_calls.clear();
      RECTL d = c.dest;
      POINTL at = c.at;
      if (hook == 0)
        EXPECT_TRUE(DrvCopyBits(dev_.so(), colour_.so(), nullptr, nullptr, &d, &at));
      else
        EXPECT_TRUE(DrvBitBlt(dev_.so(), colour_.so(), nullptr, nullptr, nullptr, &d, &at, nullptr, nullptr, nullptr,
                              0xCCCC));
      ASSERT_EQ(g_calls.size(), 1u);
      const Call& s = g_calls[0];
      EXPECT_EQ(s.name, "EngStretchBlt");
      EXPECT_EQ(std::vector<LONG>({s.dest.left, s.dest.top, s.dest.right, s.dest.bottom}),
                std::vector<LONG>({c.expectDest.left, c.expectDest.top, c.expectDest.right, c.expectDest.bottom}));
      EXPECT_EQ(std::vector<LONG>({s.src.left, s.src.top, s.src.right, s.src.bottom}),
                std::vector<LONG>({c.expectSrc.left, c.expectSrc.top, c.expectSrc.right, c.expectSrc.bottom}));
    }
  }
}

TEST_F(RoutingTest, HooksFailForAForeignOrAbortedPdev) {
  SURFOBJ foreign{};
  FONTOBJ fo{};
  // The flags include simulated bold and double-byte so the text hook's change to them can be seen
  // after it fails.
  fo.flFontType = FO_TYPE_TRUETYPE | FO_SIM_BOLD | FO_DBCS_FONT | FO_SIM_ITALIC;
  RECTL r = {0, 0, 4, 4};
  POINTL p = {0, 0};
  auto all = [&](SURFOBJ* so) {
    std::vector<BOOL> results = {
        DrvPaint(so, nullptr, &solid_, nullptr, 0x0D0D),
        DrvFillPath(so, nullptr, nullptr, &solid_, nullptr, 0x0D0D, 0),
        DrvStrokePath(so, nullptr, nullptr, nullptr, &solid_, nullptr, nullptr, 0x0D0D),
        DrvStrokeAndFillPath(so, nullptr, nullptr, nullptr, &solid_, nullptr, &solid_, nullptr, 0x0D0D, 0),
        DrvLineTo(so, nullptr, &solid_, 0, 0, 1, 1, nullptr, 0x0D0D),
        DrvTextOut(so, nullptr, &fo, nullptr, nullptr, nullptr, &solid_, nullptr, nullptr, 0x0D0D),
        DrvCopyBits(so, oneBit_.so(), nullptr, nullptr, &r, &p),
        DrvBitBlt(so, colour_.so(), nullptr, nullptr, nullptr, &r, &p, nullptr, nullptr, nullptr, 0xCCCC),
        DrvStretchBlt(so, colour_.so(), nullptr, nullptr, nullptr, nullptr, nullptr, &r, &r, nullptr, HALFTONE),
        DrvPlgBlt(so, colour_.so(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0),
        DrvAlphaBlend(so, colour_.so(), nullptr, nullptr, &r, &r, nullptr),
        DrvGradientFill(so, nullptr, nullptr, nullptr, 0, nullptr, 0, nullptr, nullptr, 0),
        DrvTransparentBlt(so, colour_.so(), nullptr, nullptr, &r, &r, 0, 0),
    };
    return std::count(results.begin(), results.end(), FALSE);
  };
  // Cleared first so the invalid-handle code can only come from the hooks.
  SetLastError(0);
  EXPECT_EQ(all(&foreign), 13);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  // The text hook clears the simulated-bold and double-byte flags even when it fails.
  EXPECT_EQ(fo.flFontType, static_cast<FLONG>(FO_TYPE_TRUETYPE | FO_SIM_ITALIC));

  // An aborted device makes every hook fail and sets JOB_ABORTED in the PDEV.
  eng::SetDeviceAborted(dev_.hdev(), true);
  EXPECT_EQ(all(dev_.so()), 13);
  EXPECT_TRUE(dev_.pdev()->JobFlags & JOB_ABORTED);
  eng::SetDeviceAborted(dev_.hdev(), false);
  EXPECT_EQ(all(dev_.so()), 13);  // an aborted job stays aborted
  // No hook reached the engine in any of the 39 failing calls.
  EXPECT_TRUE(g_calls.empty());
}

// DrvStrokePath with a rectangular clip that the path's pixel bounds fill from its top-left
// corner: the stroke gets one more column or row, but never past the band, and a band's own
// edge, where it cuts the application's clip, is not a corner of that clip.
TEST_F(RoutingTest, StrokeClipWidening) {
  struct Case {
    const char* what;
    RECTL path;  // pixel corners of a rectangular path
    RECTL clip;
    bool complex;
    std::optional<RECTL> widened;  // none: the caller's clip
    POINTL bandOrigin = {0, 0};    // the band's place on the page
    // Device-wide (0, 0) keeps the whole 256 × 64 band surface, the fixture's default size.
    SIZEL bandSize = {0, 0};       // as reported to GDI; 0: the whole band surface
  };
  const std::optional<RECTL> callers;
  // Widening adds a column when the path's right edge meets the clip's and a row when the bottom
  // edges meet, but only if the top-left corners also match. A right edge at 256 or a bottom at 64
  // is the band's edge, so no column or row goes past it, and with both there nothing is widened.
  // A path at x 0 or y 0 of a band that starts further along the page meets a band cut, not the
  // clip's corner.
  const Case cases[] = {
      {"bounds equal the clip", {10, 20, 50, 60}, {10, 20, 50, 60}, false, RECTL{10, 20, 51, 61}},
      {"right edge only", {10, 20, 50, 60}, {10, 20, 50, 70}, false, RECTL{10, 20, 51, 70}},
      {"bottom edge only", {10, 20, 40, 60}, {10, 20, 50, 60}, false, RECTL{10, 20, 50, 61}},
      {"left differs", {10, 20, 50, 60}, {5, 20, 50, 60}, false, callers},
      {"top differs", {10, 20, 50, 60}, {10, 21, 50, 60}, false, callers},
      {"neither far edge", {10, 20, 40, 50}, {10, 20, 50, 60}, false, callers},
      {"negative corner counts as 0", {-5, -7, 50, 60}, {0, 0, 50, 60}, false, RECTL{0, 0, 51, 61}},
      {"at the band's right edge", {10, 20, 256, 60}, {10, 20, 256, 60}, false, RECTL{10, 20, 256, 61}},
      {"at the band's corner", {10, 20, 256, 64}, {10, 20, 256, 64}, false, callers},
      {"complex clip", {10, 20, 50, 60}, {10, 20, 50, 60}, true, callers},
      {"the path starts at a band's left cut", {0, 20, 121, 60}, {0, 20, 121, 60}, false, callers, {608, 0}},
      {"the path starts at a band's top cut", {10, 0, 50, 60}, {10, 0, 50, 60}, false, callers, {0, 640}},
      {"the path starts before a band's cut", {-8, -7, 50, 60}, {0, 0, 50, 60}, false, callers, {608, 640}},
      {"the clip's own corner inside a later band", {5, 20, 50, 60}, {5, 20, 50, 60}, false, RECTL{5, 20, 51, 61},
       {608, 640}},
      {"not past a short last band", {10, 20, 40, 60}, {10, 20, 40, 60}, false, RECTL{10, 20, 40, 61}, {0, 0},
       {40, 64}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_calls.clear();
    // Set for every case, so one case's band placement cannot leak into the next.
    dev_.pdev()->BandOriginX = c.bandOrigin.x;
    dev_.pdev()->BandOriginY = c.bandOrigin.y;
    dev_.pdev()->CurBandW = static_cast<ULONG>(c.bandSize.cx);
    dev_.pdev()->CurBandH = static_cast<ULONG>(c.bandSize.cy);
    eng::PathBuilder pb;
    pb.Rectangle(c.path);
    PATHOBJ* ppo = pb.Build();
    CLIPOBJ* pco;
    if (c.complex) {
      // Two strips with a gap make the clip complex; a complex clip is always passed on unchanged.
      const RECTL two[] = {{c.clip.left, c.clip.top, c.clip.right, c.clip.top + 5},
                           {c.clip.left, c.clip.top + 10, c.clip.right, c.clip.bottom}};
      pco = eng::CreateClipFromRects(two, 2);
    } else {
      pco = eng::CreateClipFromRects(&c.clip, 1);
    }
    ASSERT_EQ(pco->iDComplexity, c.complex ? DC_COMPLEX : DC_RECT);
    EXPECT_TRUE(DrvStrokePath(dev_.so(), ppo, pco, nullptr, &solid_, nullptr, nullptr, 0x0D0D));
    ASSERT_EQ(g_calls.size(), 1u);
    const Call& s = g_calls[0];
    // Without widening, the hook hands on the caller's own clip. With it, a different rectangular
    // clip carrying the widened bounds.
    if (!c.widened) {
      EXPECT_EQ(s.clip, pco);
    } else {
      EXPECT_NE(s.clip, pco);
      ASSERT_TRUE(s.clipFields);
      EXPECT_EQ(s.clipFields->iDComplexity, DC_RECT);
      const RECTL& b = s.clipFields->rclBounds;
      EXPECT_EQ(std::vector<LONG>({b.left, b.top, b.right, b.bottom}),
                std::vector<LONG>({c.widened->left, c.widened->top, c.widened->right, c.widened->bottom}));
    }
    // The clip and path are made per case and freed before the next.
    EngDeleteClip(pco);
    eng::DeletePath(ppo);
  }
}

}  // namespace
