// Text: the font table, glyph rendering at several sizes and angles, and EngTextOut.
#include "engine_test_util.h"
#include "rvpng/png_writer.h"

#include <winplat/gdi/engine_font.h>

#include <cstdlib>
#include <filesystem>

using namespace enginetest;
using winplat::engine::TextRequest;

namespace {

constexpr MIX kCopy = (R2_COPYPEN << 8) | R2_COPYPEN;

std::filesystem::path OutputDir() {
  const char* b = std::getenv("RV_BUILD_DIR");
  auto dir = std::filesystem::path(b ? b : testing::TempDir()) / "test-output" / "engine";
  std::filesystem::create_directories(dir);
  return dir;
}

void SavePng(const TestSurface& s, const std::string& name) {
  const size_t stride = (static_cast<size_t>(s.w()) + 7) / 8;
  std::vector<uint8_t> rows;
  for (LONG y = 0; y < s.h(); ++y) rows.insert(rows.end(), s.Row(y), s.Row(y) + stride);
  std::string error;
  // Engine bitmaps keep white as 1.
  rvpng::MonoImage image{uint32_t(s.w()), uint32_t(s.h()), rows.data(), stride, false};
  EXPECT_TRUE(rvpng::Write((OutputDir() / name).string(), image, &error)) << error;
}

struct Brush {
  explicit Brush(SURFOBJ* target, ULONG rgb) {
    winplat::engine::BrushSpec spec;
    spec.color = rgb;
    bo = winplat::engine::CreateBrush(spec, target);
  }
  ~Brush() { winplat::engine::DeleteBrush(bo); }
  BRUSHOBJ* bo;
};

// Draws a string in black on a white 1-bit surface; returns its background box.
RECTL Draw(TestSurface& s, const std::u16string& face, LONG em, LONG esc, const std::u16string& text, POINTL at) {
  TextRequest r;
  r.face = face;
  r.emHeight = em;
  r.escapement = esc;
  r.text = text;
  r.origin = at;
  FONTOBJ* fo = nullptr;
  STROBJ* so = winplat::engine::CreateStringObject(r, &fo);
  EXPECT_NE(so, nullptr);
  if (!so) return RECTL{};
  Brush ink(s.so(), 0);
  EXPECT_TRUE(EngTextOut(s.so(), so, fo, nullptr, nullptr, nullptr, ink.bo, nullptr, nullptr, kCopy));
  RECTL box = so->rclBkGround;
  winplat::engine::DeleteStringObject(so);
  return box;
}

TEST(Fonts, FacesMapToInstalledFilesAndFallBack) {
  struct Case {
    std::u16string face;
    LONG weight;
    const char* file;
  } cases[] = {{u"Arial", 400, "LiberationSans-Regular.ttf"},  {u"arial", 700, "LiberationSans-Bold.ttf"},
               {u"Times New Roman", 400, "LiberationSerif-Regular.ttf"}, {u"Courier New", 400, "LiberationMono-Regular.ttf"},
               {u"MS Shell Dlg", 400, "LiberationSans-Regular.ttf"}, {u"\u5B8B\u4F53", 400, "uming.ttc"},
               {u"SimSun", 400, "uming.ttc"}, {u"\u65B0\u5B8B\u4F53", 400, "uming.ttc"}, {u"\u9ED1\u4F53", 400, "wqy-zenhei.ttc"},
               {u"HADRELFONT1", 700, "LiberationSans-Bold.ttf"},   {u"No Such Face", 400, "LiberationSans-Regular.ttf"}};
  for (const auto& c : cases) {
    winplat::engine::FontFile f;
    ASSERT_TRUE(winplat::engine::ResolveFont(c.face, c.weight, false, &f));
    EXPECT_EQ(std::filesystem::path(f.path).filename().string(), c.file);
    EXPECT_TRUE(std::filesystem::exists(f.path));
  }
  bool arial = false, simsun = false, printerFace = false;
  for (const auto& face : winplat::engine::FontFaces()) {
    arial |= face.name == u"Arial";
    simsun |= face.name == u"\u5B8B\u4F53" && face.charSet == RV_GB2312_CHARSET;
    printerFace |= face.name == u"HADRELFONT1";
  }
  EXPECT_TRUE(arial);
  EXPECT_TRUE(simsun);
  EXPECT_FALSE(printerFace);  // not installed, so not enumerated
}

TEST(Text, SizesAndAnglesInkOnlyInsideTheTextBox) {
  struct Case {
    std::u16string face;
    LONG em, esc;
  } cases[] = {{u"Arial", 12, 0},   {u"Arial", 24, 0},     {u"Times New Roman", 48, 0}, {u"Courier New", 30, 900},
               {u"Arial", 36, 450}, {u"Arial", 24, 1800}, {u"Times New Roman", 20, 2700}, {u"\u5B8B\u4F53", 32, 0}};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.em << " px at " << c.esc);
    TestSurface s(BMF_1BPP, 520, 520);
    s.Fill(1);
    std::u16string text = c.face[0] > 0x100 ? u"\u6253\u5370\u673A Hadrel" : u"Hadrel RV4400 gjpq 123";
    RECTL box = Draw(s, c.face, c.em, c.esc, text, POINTL{260, 260});
    size_t ink = 0;
    for (LONG y = 0; y < s.h(); ++y)
      for (LONG x = 0; x < s.w(); ++x) {
        if (s.Get(x, y)) continue;
        ++ink;
        ASSERT_TRUE(x >= box.left - 1 && x < box.right + 1 && y >= box.top - 1 && y < box.bottom + 1)
            << x << "," << y << " outside " << box.left << "," << box.top << "," << box.right << "," << box.bottom;
      }
    EXPECT_GT(ink, size_t(c.em * 8));
    SavePng(s, "text_" + std::to_string(n++) + "_" + std::to_string(c.em) + "px_" + std::to_string(c.esc / 10) + "deg.png");
  }
}

TEST(Text, QuarterTurnEqualsTheTurnedBitmapWithinAPixel) {
  const LONG N = 300;
  TestSurface flat(BMF_1BPP, N, N), up(BMF_1BPP, N, N);
  flat.Fill(1);
  up.Fill(1);
  Draw(flat, u"Arial", 28, 0, u"Rotate me 90", POINTL{100, 150});
  Draw(up, u"Arial", 28, 900, u"Rotate me 90", POINTL{150, 200});
  // Turning counter-clockwise about the origins maps (dx, dy) to (dy, -dx).
  auto inkNear = [](const TestSurface& s, LONG x, LONG y) {
    for (LONG dy = -1; dy <= 1; ++dy)
      for (LONG dx = -1; dx <= 1; ++dx)
        if (x + dx >= 0 && y + dy >= 0 && x + dx < s.w() && y + dy < s.h() && !s.Get(x + dx, y + dy)) return true;
    return false;
  };
  size_t ink = 0;
  for (LONG y = 0; y < N; ++y)
    for (LONG x = 0; x < N; ++x) {
      if (!flat.Get(x, y)) {
        ++ink;
        LONG dx = x - 100, dy = y - 150;
        ASSERT_TRUE(inkNear(up, 150 + dy, 200 - dx)) << x << "," << y;
      }
      if (!up.Get(x, y)) {
        LONG dx = x - 150, dy = y - 200;
        ASSERT_TRUE(inkNear(flat, 100 - dy, 150 + dx)) << x << "," << y;
      }
    }
  EXPECT_GT(ink, 500u);
  SavePng(flat, "turn_0.png");
  SavePng(up, "turn_90.png");
}

// The background box moves with the origin by whole pixels whatever the turn: a band
// draws the same string at an origin moved by the band's position, and the box it paints
// must be the page's box moved likewise, also for origins a few pixels from the band's edge.
TEST(Text, TurnedBoxMovesWithItsOrigin) {
  auto box = [](LONG esc, POINTL at) {
    TextRequest r;
    r.face = u"Arial";
    r.emHeight = 33;
    r.escapement = esc;
    r.text = u"Band edge";
    r.origin = at;
    FONTOBJ* fo = nullptr;
    STROBJ* so = winplat::engine::CreateStringObject(r, &fo);
    EXPECT_NE(so, nullptr);
    if (!so) return RECTL{};
    const RECTL b = so->rclBkGround;
    winplat::engine::DeleteStringObject(so);
    return RECTL{b.left - at.x, b.top - at.y, b.right - at.x, b.bottom - at.y};
  };
  for (LONG esc : {0, 900, 1800, 2700, -900, 3600 + 1800, 450}) {
    const RECTL far = box(esc, POINTL{4000, 5000});
    int differing = 0;
    for (LONG d = -40; d <= 40; ++d)
      for (POINTL at : {POINTL{d, 5000}, POINTL{4000, d}, POINTL{d, d}}) {
        const RECTL b = box(esc, at);
        if ((b.left != far.left || b.top != far.top || b.right != far.right || b.bottom != far.bottom) &&
            ++differing <= 3)
          ADD_FAILURE() << "escapement " << esc << " at " << at.x << "," << at.y << ": " << b.left << ","
                        << b.top << "," << b.right << "," << b.bottom << " against " << far.left << ","
                        << far.top << "," << far.right << "," << far.bottom;
      }
  }
}

TEST(Text, OpaqueAndExtraRectanglesAndClip) {
  TestSurface s(BMF_1BPP, 200, 60);
  s.Fill(1);
  TextRequest r;
  r.face = u"Arial";
  r.emHeight = 30;
  r.text = u"Clip";
  r.origin = POINTL{10, 40};
  FONTOBJ* fo = nullptr;
  STROBJ* so = winplat::engine::CreateStringObject(r, &fo);
  ASSERT_NE(so, nullptr);
  // Glyph bits reach drivers either way: through the positions or by handle.
  PVOID data = nullptr;
  ASSERT_EQ(FONTOBJ_cGetGlyphs(fo, FO_GLYPHBITS, 1, &so->pgp[0].hg, &data), 1u);
  EXPECT_EQ(static_cast<GLYPHDATA*>(data)->gdf.pgb, so->pgp[0].pgdf->pgb);
  ULONG c = 0;
  GLYPHPOS* gp = nullptr;
  STROBJ_vEnumStart(so);
  EXPECT_FALSE(STROBJ_bEnum(so, &c, &gp));
  EXPECT_EQ(c, 4u);

  Brush black(s.so(), 0), white(s.so(), 0xFFFFFF);
  RECTL opaque{0, 0, 200, 60};
  RECTL extra[2] = {{10, 45, 80, 47}, {0, 0, 0, 0}};
  RECTL clipRect{0, 0, 40, 60};
  CLIPOBJ* co = winplat::engine::CreateClipFromRects(&clipRect, 1);
  // White text on a black opaque box, underlined, clipped at x = 40.
  ASSERT_TRUE(EngTextOut(s.so(), so, fo, co, extra, &opaque, white.bo, black.bo, nullptr, kCopy));
  for (LONG y = 0; y < 60; ++y)
    for (LONG x = 40; x < 200; ++x) ASSERT_EQ(s.Get(x, y), 1u) << x << "," << y;
  for (LONG x = 10; x < 40; ++x) EXPECT_EQ(s.Get(x, 46), 1u);
  EXPECT_EQ(s.Get(5, 5), 0u);
  size_t white_ = 0;
  for (LONG y = 0; y < 44; ++y)
    for (LONG x = 0; x < 40; ++x) white_ += s.Get(x, y);
  EXPECT_GT(white_, 40u);
  EngDeleteClip(co);
  winplat::engine::DeleteStringObject(so);
}

}  // namespace
